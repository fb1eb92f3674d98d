// A thread-safe record of the host calls a plug-in makes, as readable lines
// ("request_restart", "params.rescan 1", "log: warning text"), for tests to query.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace clapHost {

class CallLog {
public:
  // Any thread (the plug-in may call the host from its audio or timer threads).
  void record(std::string line);

  std::vector<std::string> lines() const;
  // Number of lines equal to `line`, or starting with `line` followed by a space.
  std::size_t count(std::string_view line) const;
  bool contains(std::string_view line) const { return count(line) > 0; }
  void clear();

private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace clapHost
