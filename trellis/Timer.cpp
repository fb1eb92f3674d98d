// The Linux timer: one std::thread per timer, sleeping on a condition
// variable until an absolute deadline on the steady clock.
#include "trellis/Timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace trellis {

class LinuxTimerWorker {
 public:
  LinuxTimerWorker(std::function<void()> callback, uint32_t periodMs)
      : mState(std::make_shared<State>(std::move(callback), static_cast<int64_t>(periodMs))) {
    // Held while mThread is assigned: a callback that stops its own timer
    // reads mThread in Stop, possibly before this assignment has finished.
    std::lock_guard stopLock(mStopMutex);
    // The thread holds its own reference, so the state outlives this object
    // when a callback stops and its owner destroys the timer meanwhile.
    mThread = std::thread([state = mState] { Run(*state); });
    mWorkerId.store(mThread.get_id(), std::memory_order_release);
  }

  ~LinuxTimerWorker() { Stop(); }

  void SetInterval(uint32_t intervalMs) {
    if (std::this_thread::get_id() == mWorkerId.load(std::memory_order_acquire)) {
      // From inside the callback: the state lives while this thread runs, and
      // the stop mutex may be held by a thread that is joining this one.
      SetPeriod(*mState, intervalMs);
      return;
    }
    std::lock_guard stopLock(mStopMutex);
    if (!mStopped) SetPeriod(*mState, intervalMs);
  }

  LinuxTimerWorker(const LinuxTimerWorker&) = delete;
  LinuxTimerWorker& operator=(const LinuxTimerWorker&) = delete;

  void Stop() {
    std::unique_lock stopLock(mStopMutex, std::defer_lock);
    if (std::this_thread::get_id() == mWorkerId.load(std::memory_order_acquire)) {
      // From inside the callback. Another thread may hold the stop mutex while
      // it joins this very thread; waiting for the mutex would deadlock. Set
      // the flag and let that thread finish the job.
      if (!stopLock.try_lock()) {
        if (State* state = mState.get()) RequestStop(*state);
        return;
      }
    } else {
      stopLock.lock();
    }
    if (mStopped) return;
    mStopped = true;
    std::shared_ptr<State> state = mState;
    RequestStop(*state);
    if (mThread.joinable()) {
      // A callback stopping its own timer cannot join itself; the thread sees
      // the flag after the callback returns and ends on its own.
      if (mThread.get_id() == std::this_thread::get_id()) {
        mThread.detach();
      } else {
        mThread.join();
      }
    }
    mState.reset();
  }

 private:
  struct State {
    State(std::function<void()> cb, int64_t ms) : callback(std::move(cb)), periodMs(ms) {}
    std::function<void()> callback;
    int64_t periodMs;
    std::mutex mutex;
    std::condition_variable wakeUp;
    bool stop = false;
  };

  static void SetPeriod(State& state, uint32_t periodMs) {
    {
      std::lock_guard stateLock(state.mutex);
      state.periodMs = static_cast<int64_t>(periodMs);
    }
    state.wakeUp.notify_all();
  }

  static void RequestStop(State& state) {
    {
      std::lock_guard stateLock(state.mutex);
      state.stop = true;
    }
    state.wakeUp.notify_all();
  }

  static void Run(State& state) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(state.mutex);
    while (!state.stop) {
      const auto waitStart = Clock::now();
      // The deadline is worked out again after every wake-up: a spurious one
      // leaves it where it was, and SetInterval moves it.
      for (;;) {
        const auto deadline = waitStart + std::chrono::milliseconds(state.periodMs);
        if (state.stop || Clock::now() >= deadline) break;
        state.wakeUp.wait_until(lock, deadline);
      }
      if (state.stop) break;
      lock.unlock();
      state.callback();
      lock.lock();
    }
  }

  std::shared_ptr<State> mState;
  std::thread mThread;
  std::mutex mStopMutex;
  bool mStopped = false;
  // Lets Stop recognise a call from the callback without touching mThread.
  std::atomic<std::thread::id> mWorkerId{};
};

class Timer_impl final : public Timer {
 public:
  Timer_impl(ITimerFunction callback, uint32_t intervalMs)
      : mCallback(std::move(callback)), mWorker([this] { mCallback(*this); }, intervalMs) {}

  ~Timer_impl() override { mWorker.Stop(); }

  void Stop() override { mWorker.Stop(); }

  void SetInterval(uint32_t intervalMs) override { mWorker.SetInterval(intervalMs); }

 private:
  // Declared before the worker: the worker (and its thread) must be gone
  // before the callback it calls is destroyed.
  ITimerFunction mCallback;
  LinuxTimerWorker mWorker;
};

std::unique_ptr<Timer> Timer::Create(ITimerFunction callback, uint32_t intervalMs) {
  try {
    return std::make_unique<Timer_impl>(std::move(callback), intervalMs);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace trellis
