// A periodic callback on a private worker thread. The period is a fixed delay
// measured from the end of one call to the start of the next, on the
// monotonic clock, so slow callbacks never pile up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace trellis {

class Timer {
 public:
  using ITimerFunction = std::function<void(Timer&)>;

  // Starts the worker before returning; the first call comes one period later.
  // Returns null when the system cannot start another thread, so owners can
  // run without their timer instead of letting an exception reach the host.
  static std::unique_ptr<Timer> Create(ITimerFunction callback, uint32_t intervalMs);

  // Joins the worker (through Stop) unless called from the callback itself.
  virtual ~Timer() = default;

  // Any thread, the callback's own included. The wait in progress and every
  // later one last intervalMs from the end of the last call: a shorter
  // interval can make the next call come at once. Ignored after Stop.
  virtual void SetInterval(uint32_t intervalMs) = 0;

  // Any thread. After Stop returns no further call of the callback begins; a
  // call in progress on another thread is waited for. Called from inside the
  // callback it does not wait. Idempotent.
  virtual void Stop() = 0;

 protected:
  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
};

}  // namespace trellis
