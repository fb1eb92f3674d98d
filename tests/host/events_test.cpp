// Event lists: time order of the input list, copies on both sides, refused pushes.
#include "host/Events.h"

#include <gtest/gtest.h>

namespace {

// Valid only when h heads a complete clap_event_param_value_t; the header is reinterpreted as that
// whole event.
const clap_event_param_value_t& asValue(const clap_event_header_t* h) {
  return *reinterpret_cast<const clap_event_param_value_t*>(h);
}

TEST(InputEvents, KeepsTimeOrderAndInsertionOrderForEqualTimes) {
  clapHost::InputEvents in;
  // (time, param id) in the order pushed; ids 1..5 tag the events.
  in.paramValue(64, 1, 0.1);
  in.paramValue(0, 2, 0.2);
  in.paramValue(64, 3, 0.3);
  in.gesture(10, 4, true);
  in.paramValue(0, 5, 0.5);

  const clap_input_events_t* list = in.clap();
  ASSERT_EQ(list->size(list), 5u);
  // Events are ordered by time alone and ties keep push order, so the two time-0 events come out
  // as ids 2 then 5, the gesture at 10 follows, and the two at 64 come out as ids 1 then 3.
  const uint32_t expectedTimes[] = {0, 0, 10, 64, 64};
  const clap_id expectedIds[] = {2, 5, 4, 1, 3};
  for (uint32_t i = 0; i < 5; ++i) {
    const clap_event_header_t* h = list->get(list, i);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->time, expectedTimes[i]) << "index " << i;
    // A gesture event has a different layout from a value event, so its param_id is read through
    // its own struct type.
    const clap_id id = h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN
                           ? reinterpret_cast<const clap_event_param_gesture_t*>(h)->param_id
                           : asValue(h).param_id;
    EXPECT_EQ(id, expectedIds[i]) << "index " << i;
  }
  // An index past the end yields null instead of failing.
  EXPECT_EQ(list->get(list, 5), nullptr);
}

TEST(InputEvents, StoresACopyOfTheWholeEventWithCoreHeader) {
  clapHost::InputEvents in;
  clap_event_param_value_t source{};
  // The header fields are size, time 3, space, type and flags; the size covers the whole event, so
  // the push copies more than the header.
  source.header = {sizeof(source), 3, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  source.param_id = 7;
  source.value = 0.25;
  in.push(source.header);
  source.value = 0.75;  // the list must not alias the caller's event

  const auto& stored = asValue(in.at(0));
  EXPECT_EQ(stored.header.size, sizeof(clap_event_param_value_t));
  EXPECT_EQ(stored.param_id, 7u);
  EXPECT_DOUBLE_EQ(stored.value, 0.25);
  // The stored copy must sit at an address aligned for the full event type, or reading it through
  // asValue would be undefined.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(in.at(0)) % alignof(clap_event_param_value_t), 0u);

  // Time 0 sorts ahead of the earlier event at time 3, so at(0) now returns this helper-built
  // event.
  in.paramValue(0, 1, 0.5);
  const auto& helper = asValue(in.at(0));
  EXPECT_EQ(helper.header.space_id, CLAP_CORE_EVENT_SPACE_ID);
  EXPECT_EQ(helper.header.type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(helper.note_id, -1);  // global, not per note
  EXPECT_EQ(helper.key, -1);
}

TEST(OutputEvents, CopiesPushedEventsAndRefusesBeyondTheLimit) {
  clapHost::OutputEvents out;
  // With a limit of 2, the first two pushes are accepted and the third is refused and counted, so
  // size stays 2 while refusedCount reaches 1.
  out.setAcceptLimit(2);
  const clap_output_events_t* list = out.clap();

  clap_event_param_gesture_t gesture{};
  gesture.header = {sizeof(gesture), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0};
  gesture.param_id = 4;
  EXPECT_TRUE(list->try_push(list, &gesture.header));
  gesture.param_id = 9;  // mutate after the push: the stored copy keeps 4
  clap_event_param_value_t value{};
  value.header = {sizeof(value), 5, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  value.value = 1.0;
  EXPECT_TRUE(list->try_push(list, &value.header));
  EXPECT_FALSE(list->try_push(list, &value.header));

  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(out.refusedCount(), 1u);
  // as returns the entry only when it has the requested type; index 0 holds the gesture, so asking
  // for a value event there gives null.
  const auto* g = out.as<clap_event_param_gesture_t>(0, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->param_id, 4u);
  EXPECT_EQ(out.as<clap_event_param_value_t>(0, CLAP_EVENT_PARAM_VALUE), nullptr);
  // Only one value event is stored, because the second push of it was refused.
  EXPECT_EQ(out.ofType(CLAP_EVENT_PARAM_VALUE).size(), 1u);

  // With the limit lowered to zero, any further push is refused.
  out.setAcceptLimit(0);
  EXPECT_FALSE(list->try_push(list, &value.header));
}

}  // namespace

namespace {

TEST(Transport, PositionsInFixedPointAndBarsFollowTheTimeSignature) {
  struct Case {
    double tempoBpm, songPosBeats;
    uint16_t num, denom;
    double expectedSeconds, expectedBarStartBeats;
    int32_t expectedBar;
  };
  // In 4/4 a bar is 4 beats, so beat 5 at 120 bpm is 5 × 60 / 120 = 2.5 s into bar 1, which starts
  // at beat 4; in 6/8 a bar spans 6 × 4 / 8 = 3 quarter beats, so beat 7 lies in bar 2 starting at
  // beat 6; in 3/4 beat 0.5 is still in bar 0.
  const Case cases[] = {
      {120.0, 5.0, 4, 4, 2.5, 4.0, 1},
      {90.0, 7.0, 6, 8, 7.0 * 60.0 / 90.0, 6.0, 2},  // 6/8: three quarter beats per bar
      {60.0, 0.5, 3, 4, 0.5, 0.0, 0},
  };
  for (const auto& c : cases) {
    const clap_event_transport_t t = clapHost::makeTransport(c.tempoBpm, true, c.songPosBeats, c.num, c.denom);
    EXPECT_EQ(t.header.type, CLAP_EVENT_TRANSPORT);
    EXPECT_TRUE(t.flags & CLAP_TRANSPORT_IS_PLAYING);
    // Positions are fixed-point integers, so dividing by the factors recovers beats and seconds;
    // seconds get a tolerance because 7 × 60 / 90 is not exact.
    EXPECT_DOUBLE_EQ(static_cast<double>(t.song_pos_beats) / CLAP_BEATTIME_FACTOR, c.songPosBeats);
    EXPECT_NEAR(static_cast<double>(t.song_pos_seconds) / CLAP_SECTIME_FACTOR, c.expectedSeconds, 1e-9)
        << c.num << "/" << c.denom;
    EXPECT_DOUBLE_EQ(static_cast<double>(t.bar_start) / CLAP_BEATTIME_FACTOR, c.expectedBarStartBeats)
        << c.num << "/" << c.denom;
    EXPECT_EQ(t.bar_number, c.expectedBar) << c.num << "/" << c.denom;
  }
}

}  // namespace
