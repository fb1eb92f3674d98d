// Meter messages: the record's wire layout, the ring's 64-message limit, the
// drain to the editor delegate, and the sample-collecting buffer sender.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "trellis/IBufferSender.h"

namespace trellis {
namespace {

using MeterData = ISenderData<2, 128>;
using MeterSender = ISender<2, 64, 128>;

struct Received {
  int ctrlTag;
  int msgTag;
  int dataSize;
  MeterData data;
};

struct FakeDelegate {
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data) {
    Received r{ctrlTag, msgTag, dataSize, {}};
    std::memcpy(&r.data, data, sizeof(MeterData));
    received.push_back(r);
  }
  std::vector<Received> received;
};

TEST(SenderData, MeterRecordKeepsItsWireLayoutAndDefaults) {
  // The meters read the record as bytes: tag, channel count, offset, floats.
  EXPECT_EQ(sizeof(MeterData), 1036u);
  EXPECT_EQ(offsetof(MeterData, ctrlTag), 0u);
  EXPECT_EQ(offsetof(MeterData, nChans), 4u);
  EXPECT_EQ(offsetof(MeterData, chanOffset), 8u);
  EXPECT_EQ(offsetof(MeterData, vals), 12u);

  const MeterData defaults;
  EXPECT_EQ(defaults.ctrlTag, -1);
  EXPECT_EQ(defaults.nChans, 2);
  EXPECT_EQ(defaults.chanOffset, 0);
  EXPECT_EQ(defaults.vals[1][127], 0.0f);
}

TEST(SenderMeter, FullRingKeepsTheFirst64AndOneDrainDeliversThemInOrder) {
  MeterSender sender;
  // Odd records are written in place, as the meter feed does; even ones copied.
  for (int i = 0; i < 70; ++i) {
    MeterData message(i % 2, 1 + i % 2, 0);
    message.Fill(static_cast<float>(i));
    const bool pushed = i % 2 ? sender.PushLevel(i % 2, 1 + i % 2, static_cast<float>(i)) : sender.PushData(message);
    EXPECT_EQ(pushed, i < 64) << i;
  }
  EXPECT_EQ(sender.ElementsAvailable(), 64u);

  FakeDelegate delegate;
  sender.TransmitData(delegate);
  ASSERT_EQ(delegate.received.size(), 64u);
  for (int i = 0; i < 64; ++i) {
    const Received& r = delegate.received[i];
    EXPECT_EQ(r.ctrlTag, i % 2);
    EXPECT_EQ(r.msgTag, 0);
    EXPECT_EQ(r.dataSize, 1036);
    EXPECT_EQ(r.data.nChans, 1 + i % 2);
    EXPECT_EQ(r.data.vals[0][0], static_cast<float>(i));
    EXPECT_EQ(r.data.vals[1][127], static_cast<float>(i));
  }

  // Drained: the next tick sends nothing, and the ring accepts fresh messages.
  sender.TransmitData(delegate);
  EXPECT_EQ(delegate.received.size(), 64u);
  EXPECT_TRUE(sender.PushData(MeterData(0, 2, 0)));
  // A level written in place leaves nothing of the record its slot held.
  EXPECT_TRUE(sender.PushLevel(1, 2, 0.25f));
  sender.TransmitData(delegate);
  ASSERT_EQ(delegate.received.size(), 66u);
  const Received& level = delegate.received.back();
  EXPECT_EQ(level.ctrlTag, 1);
  EXPECT_EQ(level.data.nChans, 2);
  EXPECT_EQ(level.data.chanOffset, 0);
  EXPECT_EQ(level.data.vals[0][0], 0.25f);
  EXPECT_EQ(level.data.vals[1][127], 0.25f);
}

TEST(SenderMeter, PrepareDataForUIReshapesEachRecordBeforeItIsSent) {
  struct HalvingSender : MeterSender {
    void PrepareDataForUI(Data& data) override { data.vals[0][0] *= 0.5f; }
  } sender;
  MeterData message(1, 2, 0);
  message.Fill(0.8f);
  sender.PushData(message);

  FakeDelegate delegate;
  sender.TransmitData(delegate);
  ASSERT_EQ(delegate.received.size(), 1u);
  EXPECT_EQ(delegate.received[0].data.vals[0][0], 0.4f);
  EXPECT_EQ(delegate.received[0].data.vals[0][1], 0.8f);
}

TEST(SenderBuffer, CollectsSamplesAcrossBlocksIntoFullRecords) {
  IBufferSender<2, 8, 4> sender;
  // Blocks of 3 and 6 frames: records complete inside the second block, and
  // the ninth frame waits for a later block.
  std::vector<double> left(9), right(9);
  for (int i = 0; i < 9; ++i) {
    left[i] = i;
    right[i] = -i;
  }
  double* first[] = {left.data(), right.data()};
  double* second[] = {left.data() + 3, right.data() + 3};
  sender.ProcessBlock(first, 3, 7);
  EXPECT_EQ(sender.ElementsAvailable(), 0u);
  sender.ProcessBlock(second, 6, 7);
  EXPECT_EQ(sender.ElementsAvailable(), 2u);

  struct Delegate {
    void SendControlMsgFromDelegate(int ctrlTag, int, int dataSize, const void* data) {
      EXPECT_EQ(ctrlTag, 7);
      EXPECT_EQ(dataSize, static_cast<int>(sizeof(ISenderData<2, 4>)));
      records.push_back(*static_cast<const ISenderData<2, 4>*>(data));
    }
    std::vector<ISenderData<2, 4>> records;
  } delegate;
  sender.TransmitData(delegate);
  ASSERT_EQ(delegate.records.size(), 2u);
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(delegate.records[r].nChans, 2);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(delegate.records[r].vals[0][i], float(4 * r + i));
      EXPECT_EQ(delegate.records[r].vals[1][i], -float(4 * r + i));
    }
  }
}

}  // namespace
}  // namespace trellis
