// The periodic timer's lifecycle: repeated calls, the guarantees of Stop
// from another thread, from its own callback, twice, and right after Create,
// and changes of its interval.
// Waits poll with generous limits; nothing here measures speed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "trellis/Timer.h"

namespace trellis {
namespace {

using namespace std::chrono_literals;

// Polls until done() or five seconds pass; returns done().
template <typename Predicate>
bool WaitFor(Predicate done) {
  const auto limit = std::chrono::steady_clock::now() + 5s;
  while (!done() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
  return done();
}

TEST(TimerStop, DestroyingRightAfterCreateNeverCallsBack) {
  std::atomic<int> calls{0};
  for (int i = 0; i < 20; ++i) {
    auto timer = Timer::Create([&](Timer&) { ++calls; }, 200);
    ASSERT_NE(timer, nullptr);
  }
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(calls.load(), 0);
}

TEST(TimerStop, CallsRepeatedlyUntilStoppedAndNeverAfterStopReturns) {
  std::atomic<int> calls{0};
  auto timer = Timer::Create([&](Timer&) { ++calls; }, 1);
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(WaitFor([&] { return calls.load() >= 3; }));

  timer->Stop();
  const int callsAtStop = calls.load();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(calls.load(), callsAtStop);

  timer->Stop();  // a second Stop and the destructor's do nothing more
  timer.reset();
  EXPECT_EQ(calls.load(), callsAtStop);
}

TEST(TimerStop, StopFromAnotherThreadWaitsForTheCallbackInProgress) {
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  auto timer = Timer::Create(
      [&](Timer&) {
        started = true;
        std::this_thread::sleep_for(50ms);
        finished = true;
      },
      1);
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(WaitFor([&] { return started.load(); }));
  timer->Stop();
  EXPECT_TRUE(finished.load());
}

TEST(TimerStop, CallbackThatStopsItsOwnTimerIsNotCalledAgainAndDoesNotBlock) {
  std::atomic<int> calls{0};
  std::atomic<bool> stopReturned{false};
  auto timer = Timer::Create(
      [&](Timer& self) {
        ++calls;
        self.Stop();  // would deadlock if Stop joined its own thread
        self.Stop();
        stopReturned = true;
      },
      1);
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(WaitFor([&] { return stopReturned.load(); }));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(calls.load(), 1);
  timer.reset();  // the detached thread keeps its own state alive
  EXPECT_EQ(calls.load(), 1);
}

// The owner stops the timer while the callback, at the same moment, stops it
// too: the owner's Stop waits for the callback, so the callback's Stop must not
// wait for the owner.
TEST(TimerStop, CallbackStoppingItselfWhileTheOwnerStopsItDoesNotDeadlock) {
  std::atomic<bool> entered{false};
  std::atomic<bool> callbackDone{false};
  std::atomic<int> calls{0};
  auto timer = Timer::Create(
      [&](Timer& self) {
        ++calls;
        entered = true;
        std::this_thread::sleep_for(50ms);  // the owner is inside Stop by now
        self.Stop();
        callbackDone = true;
      },
      1);
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(WaitFor([&] { return entered.load(); }));
  timer->Stop();
  EXPECT_TRUE(callbackDone.load());
  EXPECT_EQ(calls.load(), 1);
}

TEST(TimerInterval, AShorterIntervalEndsTheWaitInProgressAndALongerOneHoldsTheNextCall) {
  std::atomic<int> calls{0};
  auto timer = Timer::Create([&](Timer&) { ++calls; }, 60000);
  ASSERT_NE(timer, nullptr);
  std::this_thread::sleep_for(20ms);
  timer->SetInterval(1);
  ASSERT_TRUE(WaitFor([&] { return calls.load() >= 2; }));

  timer->SetInterval(60000);
  const int settled = calls.load() + 1;  // a call under way may still count
  std::this_thread::sleep_for(200ms);
  EXPECT_LE(calls.load(), settled);

  // From inside the callback as well.
  auto self = Timer::Create([&](Timer& t) {
    if (++calls > 0) t.SetInterval(60000);
  }, 1);
  ASSERT_NE(self, nullptr);
  const int before = calls.load();
  ASSERT_TRUE(WaitFor([&] { return calls.load() > before; }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(calls.load(), before + 1);
  self->Stop();
  timer->Stop();
  timer->SetInterval(1);  // ignored once stopped
}

}  // namespace
}  // namespace trellis
