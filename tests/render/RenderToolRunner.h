// Runs the built vantor-render in a child process and captures what it prints, and
// reads and writes the small audio files the tests use.
#pragma once

#include <string>
#include <vector>

namespace renderTest {

struct ToolResult {
  int exitCode = -1;
  std::string out, err;
};

// Always passes the build's plug-in with --plugin, so an installed copy never interferes.
ToolResult runRenderTool(const std::vector<std::string>& arguments);

struct Audio {
  int sampleRate = 48000;
  std::vector<std::vector<double>> channels;
  std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

void writeWav(const std::string& path, const Audio& audio, int sndfileSubtype);
Audio readAudio(const std::string& path);

// A fresh directory under the system's temporary directory, removed with its files.
class ScratchDirectory {
public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  std::vector<std::string> entries() const;  // names, including hidden temporary files

private:
  std::string path_;
};

}  // namespace renderTest
