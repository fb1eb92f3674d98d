// Meter and scope data from the audio thread to the editor. The audio side
// pushes fixed-size records into a lock-free ring; the idle timer drains the
// ring and hands each record to the editor delegate by control tag.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "trellis/ISpscQueue.h"

namespace trellis {

// One message: which control receives it, how many channels are filled, the
// first channel's index, then MAXBUF floats per channel. Plain data, no
// padding, so the receiver can read it as raw bytes at fixed offsets.
template <int MAXNC = 1, int MAXBUF = 128>
struct ISenderData {
  static constexpr int kNoTag = -1;

  int ctrlTag = kNoTag;
  int nChans = MAXNC;
  int chanOffset = 0;
  std::array<std::array<float, MAXBUF>, MAXNC> vals{};

  ISenderData() = default;
  ISenderData(int tag, int channels, int offset) : ctrlTag(tag), nChans(channels), chanOffset(offset) {}

  // Sets every value of every channel, the meter feed's message shape.
  void Fill(float value) noexcept {
    for (auto& channel : vals) channel.fill(value);
  }
};

// The queue plus its drain. Exactly one pushing thread and one draining thread.
template <int MAXNC = 1, int QUEUE_SIZE = 64, int MAXBUF = 128>
class ISender {
 public:
  using Data = ISenderData<MAXNC, MAXBUF>;
  static constexpr int kQueueSize = QUEUE_SIZE;

  ISender() = default;
  virtual ~ISender() = default;
  ISender(const ISender&) = delete;
  ISender& operator=(const ISender&) = delete;

  // Audio thread. Wait-free; the record is dropped when the ring is full.
  bool PushData(const Data& data) noexcept { return mQueue.Push(data); }

  // Audio thread. A record of one level on every value of `nChans` channels,
  // written straight into the ring. Wait-free; dropped when the ring is full.
  bool PushLevel(int ctrlTag, int nChans, float level) noexcept {
    return mQueue.PushWith([&](Data& slot) {
      slot.ctrlTag = ctrlTag;
      slot.nChans = nChans;
      slot.chanOffset = 0;
      slot.Fill(level);
    });
  }

  // Idle-timer thread. Delivers every waiting record in order through
  // delegate.SendControlMsgFromDelegate(ctrlTag, msgTag 0, size, data). Any
  // type with that member works: the editor delegate, or a test double.
  template <typename Delegate>
  void TransmitData(Delegate& delegate) {
    while (mQueue.ElementsAvailable() > 0) {
      mPopped = Data{};
      if (!mQueue.Pop(mPopped)) break;
      PrepareDataForUI(mPopped);
      delegate.SendControlMsgFromDelegate(mPopped.ctrlTag, 0, static_cast<int>(sizeof(Data)), &mPopped);
    }
  }

  // Idle-timer thread: a last chance to reshape a record before it is sent.
  virtual void PrepareDataForUI(Data& /*data*/) {}

  std::size_t ElementsAvailable() const noexcept { return mQueue.ElementsAvailable(); }

 private:
  ISpscQueue<Data, QUEUE_SIZE> mQueue;
  // Kept as a member: at 1 kB per record, the drain should not need the stack.
  Data mPopped;
};

// A sender that collects a signal sample by sample and pushes one record each
// time MAXBUF frames have accumulated, for displays that want the waveform
// rather than one level per block.
template <int MAXNC = 1, int QUEUE_SIZE = 64, int MAXBUF = 128>
class IBufferSender : public ISender<MAXNC, QUEUE_SIZE, MAXBUF> {
 public:
  using Data = typename ISender<MAXNC, QUEUE_SIZE, MAXBUF>::Data;

  // Audio thread. Copies channels [chanOffset, chanOffset + nChans) of inputs;
  // nChans is clipped to MAXNC. Never allocates.
  void ProcessBlock(double** inputs, int nFrames, int ctrlTag, int nChans = MAXNC, int chanOffset = 0) noexcept {
    const int channels = std::clamp(nChans, 0, MAXNC);
    for (int frame = 0; frame < nFrames; ++frame) {
      for (int channel = 0; channel < channels; ++channel) {
        mBuffer.vals[channel][mFill] = static_cast<float>(inputs[chanOffset + channel][frame]);
      }
      if (++mFill == MAXBUF) {
        mBuffer.ctrlTag = ctrlTag;
        mBuffer.nChans = channels;
        mBuffer.chanOffset = chanOffset;
        this->PushData(mBuffer);
        mFill = 0;
      }
    }
  }

 private:
  Data mBuffer;
  int mFill = 0;
};

// The meter message must keep its wire size: the meters read it at fixed offsets.
static_assert(sizeof(ISenderData<2, 128>) == 1036);

}  // namespace trellis
