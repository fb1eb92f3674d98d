// Thread-safe call log of the test host.
#include "host/CallLog.h"

namespace clapHost {

void CallLog::record(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> CallLog::lines() const {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock, so the caller can read it while other threads keep
  // recording.
  return lines_;
}

std::size_t CallLog::count(std::string_view line) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& l : lines_) {
    const std::string_view s(l);
    // A prefix counts only when a space follows it, so "params.rescan" matches "params.rescan 1"
    // but not a longer word such as "params.rescan_x".
    if (s == line || (s.size() > line.size() && s.substr(0, line.size()) == line && s[line.size()] == ' '))
      ++n;
  }
  return n;
}

void CallLog::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace clapHost
