// posix_spawn with stdout and stderr sent to files, then read back.
#include "tests/render/RenderToolRunner.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <dirent.h>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so variables a test sets with setenv, such as XDG_DATA_HOME, reach the
// tool.
extern char** environ;

namespace renderTest {

namespace {

// A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Output goes to files read back after waitpid, so a chatty child never blocks on a full pipe;
// capture deletes both files when the function returns.
ToolResult runRenderTool(const std::vector<std::string>& arguments) {
  ScratchDirectory capture;
  const std::string outPath = capture.file("stdout"), errPath = capture.file("stderr");

  std::vector<std::string> argv = {VANTOR_RENDER_PATH, "--plugin", VANTOR_MODULE_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // Pointers into argv stay valid because argv is not changed again before the spawn.
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Applied in the child before the tool starts, replacing its stdout and stderr with truncated
  // files.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ToolResult result;
  // posix_spawn does not search PATH and returns an error number rather than setting errno.
  const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by signal 9 gives 137, as shells report it.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = slurp(outPath);
  result.err = slurp(errPath);
  return result;
}

// ASSERT_NE returns from this function on failure; the frame count comes from the first channel.
void writeWav(const std::string& path, const Audio& audio, int sndfileSubtype) {
  SF_INFO info{};
  info.channels = static_cast<int>(audio.channels.size());
  info.samplerate = audio.sampleRate;
  info.format = SF_FORMAT_WAV | sndfileSubtype;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<double> interleaved;
  // Interleaved: for stereo, index 2i holds frame i's left sample and 2i+1 its right.
  for (std::size_t i = 0; i < audio.frames(); ++i)
    for (const auto& channel : audio.channels) interleaved.push_back(channel[i]);
  sf_writef_double(file, interleaved.data(), static_cast<sf_count_t>(audio.frames()));
  sf_close(file);
}

// On failure: a non-fatal test failure and an Audio with no channels.
Audio readAudio(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  Audio audio;
  if (!file) {
    ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
    return audio;
  }
  audio.sampleRate = info.samplerate;
  std::vector<double> interleaved(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_double(file, interleaved.data(), info.frames);
  sf_close(file);
  audio.channels.assign(static_cast<std::size_t>(info.channels), std::vector<double>(static_cast<std::size_t>(info.frames)));
  // With two channels, frame 3 of channel 1 sits at index 3*2+1 = 7.
  for (std::size_t i = 0; i < static_cast<std::size_t>(info.frames); ++i)
    for (std::size_t c = 0; c < audio.channels.size(); ++c) audio.channels[c][i] = interleaved[i * audio.channels.size() + c];
  return audio;
}

ScratchDirectory::ScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vantor-render-test-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable nul-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = buffer.data();
}

ScratchDirectory::~ScratchDirectory() {
  // Only top-level entries are removed; a subdirectory holding files stops rmdir, so the demo test
  // clears its own.
  for (const auto& name : entries()) std::remove(file(name).c_str());
  ::chmod(path_.c_str(), 0700);
  ::rmdir(path_.c_str());
}

// readdir order is unspecified, so callers sort before comparing.
std::vector<std::string> ScratchDirectory::entries() const {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(path_.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

}  // namespace renderTest
