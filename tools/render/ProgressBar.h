// A one-line progress bar on stderr, drawn only when stderr is a terminal.
#pragma once

#include <string>

namespace quillmere::render {

class ProgressBar {
public:
  // Disabled bars draw nothing; an enabled one still stays silent without a terminal.
  ProgressBar(std::string label, bool enabled);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void update(double fraction);
  // Clears the line so that later output starts on a clean line.
  void finish();

private:
  std::string label_;
  bool active_;
  int lastPermille_ = -1;
};

}  // namespace quillmere::render
