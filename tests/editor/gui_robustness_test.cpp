// The editor in a real window when its surroundings are broken: a copy of the
// module beside a damaged or missing resource folder, and a preference file
// that cannot be read or written. The editor must open at its size, keep
// working and close without touching anything it cannot use. Skipped without
// an X display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "host/Events.h"
#include "plugin/ParameterTable.h"
#include "tests/editor/GuiTestFixture.h"

namespace editortest {
namespace {

using namespace quillmere;

// Copies of the module stay on disk until the process ends: a copy whose file
// disappeared could hand its inode to the next copy, and the dynamic loader
// would take the still loaded old module for it.
const fs::path& ScratchRoot() {
  struct Root {
    fs::path path = fs::temp_directory_path() / ("vantor-gui-robust-" + std::to_string(::getpid()));
    ~Root() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static const Root root;
  return root.path;
}

std::string BigEndian32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string PngChunk(const char* type, const std::string& data) {
  const std::string typed = std::string(type, 4) + data;
  return BigEndian32(uint32_t(data.size())) + typed + BigEndian32(Crc32(typed));
}

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// A well-formed PNG header claiming an RGBA image of w x h pixels, followed by
// a few bytes of image data that do not decompress to it.
std::string PngClaiming(uint32_t w, uint32_t h) {
  const std::string header = BigEndian32(w) + BigEndian32(h) + std::string("\x08\x06\x00\x00\x00", 5);
  return kPngSignature + PngChunk("IHDR", header) + PngChunk("IDAT", std::string("\x78\x9c\x63\x60\x00\x00", 6)) +
         PngChunk("IEND", "");
}

std::string Garbage(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void Truncate(const fs::path& path, size_t size) { WriteAll(path, ReadAll(path).substr(0, size)); }

// A decodable PNG of one pixel where a film strip of many frames is expected.
void WriteOnePixelPng(const fs::path& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

// Overwrites everything from the character map to the name table with noise:
// the header tables still parse, the glyphs are nonsense.
void ScrambleGlyphs(const fs::path& font) {
  std::string bytes = ReadAll(font);
  const size_t from = 13876, to = std::min<size_t>(225236, bytes.size());
  if (from < to) bytes.replace(from, to - from, Garbage(to - from, 7));
  WriteAll(font, bytes);
}

// Every file, directory and size below `root`, to tell whether anything changed.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::string entry = fs::relative(it->path(), root).string();
    if (it->is_directory()) {
      entry += '/';
    } else if (it->is_regular_file()) {
      entry += ' ';
      entry += std::to_string(it->file_size());
    } else {
      entry += " (special)";
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

class GuiRobustnessTest : public GuiTest {
 protected:
  void TearDown() override {
    GuiTest::TearDown();
    plugin.reset();
    module.reset();
  }
  // The next instance comes from a copy of the module in `directory`, beside
  // whatever resource folder the caller put there.
  void LoadModuleCopy(const fs::path& directory) {
    fs::copy_file(VANTOR_MODULE_PATH, directory / "Vantor.clap");
    std::string error;
    module = clapHost::Module::load((directory / "Vantor.clap").string(), &error);
    ASSERT_TRUE(module) << error;
  }
  // The Threshold slider's strip, where its handle moves.
  std::vector<unsigned long> ThresholdStrip() { return Pixels(430, 20, 170, 1); }
  void CornerDragTo125Percent() {
    MoveTo(690, 240);
    Button(true);
    for (int step = 1; step <= 6; ++step) MoveTo(690 + step * 30, 240 + step * 10);  // ends at 1.26 x
    Button(false);
  }
};

TEST_F(GuiRobustnessTest, DamagedOrMissingResourcesLeaveAWorkingEditor) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  struct Case {
    const char* name;
    std::function<void(const fs::path& resources)> damage;  // null: no resource folder at all
    // A file the editor opens with is unusable: it shows the notice about
    // its artwork. Otherwise the editor is whole at 100 % and draws what it
    // can at 200 %.
    bool notice;
  };
  const Case cases[] = {
      {"garbage bitmaps and an empty font",
       [](const fs::path& r) {
         WriteAll(r / "knob.png", Garbage(4096, 1));
         WriteAll(r / "button.png", kPngSignature);
         WriteOnePixelPng(r / "numberstack.png");
         fs::remove(r / "ratiostack.png");
         fs::create_directory(r / "ratiostack.png");  // the lookup moves on to the @3x file
         WriteAll(r / "topVU.png", PngClaiming(1000000, 1000000));
         WriteAll(r / "botVU.png", PngClaiming(30000, 30000));
         WriteAll(r / "Roboto-Regular.ttf", "");
       },
       true},
      {"truncated bitmaps and scrambled glyphs",
       [](const fs::path& r) {
         Truncate(r / "vantor_bg2.png", 20000);
         WriteAll(r / "outgr.png", "");
         ScrambleGlyphs(r / "Roboto-Regular.ttf");
       },
       true},
      {"damaged only at twice the size",
       [](const fs::path& r) {
         WriteAll(r / "vantor_bg2@2x.png", Garbage(4096, 2));
         Truncate(r / "knob@2x.png", 100);
         WriteAll(r / "topVU@2x.png", PngClaiming(32768, 1));
       },
       false},
      {"no resource folder", nullptr, true},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    static int copies = 0;  // a fresh directory for every copy, also when the test repeats
    const fs::path directory = ScratchRoot() / ("copy-" + std::to_string(++copies));
    fs::create_directories(directory);
    fs::remove_all(prefsDir);  // the previous editor closed at 200 %
    if (c.damage) {
      fs::copy(VANTOR_RESOURCES_DIR, directory / "Vantor.resources");
      c.damage(directory / "Vantor.resources");
    }
    ASSERT_NO_FATAL_FAILURE(LoadModuleCopy(directory));
    const size_t logged = host.logMessages().size();
    ASSERT_NO_FATAL_FAILURE(CreatePlugin());
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    EXPECT_EQ(ChildSize(), std::make_pair(700, 249));
    EXPECT_TRUE(Eventually([&] { return BackgroundShown(); }));
    const auto messages = host.logMessages();
    const bool told = messages.size() > logged &&
                      messages.back().text.find((directory / "Vantor.resources").string()) != std::string::npos;
    // The copy's own resource folder is the one in use, and it is named.
    EXPECT_EQ(told, c.notice);

    // A host change is taken, and moves the slider when there is one.
    const auto stripBefore = ThresholdStrip();
    clapHost::InputEvents in;
    in.paramValue(0, kThreshold, 0.0);
    plugin->paramsFlush(&in, nullptr);
    EXPECT_EQ(plugin->paramValue(kThreshold).value_or(-1.0), 0.0);
    if (!c.notice) {
      EXPECT_TRUE(Eventually([&] { return ThresholdStrip() != stripBefore; }));
      // Parallel, centred at (366, 223), still takes the wheel.
      Wheel(366, 223, 3);
      EXPECT_TRUE(Eventually([&] { return std::fabs(plugin->paramValue(kParallel).value_or(-1.0) - 0.03) < 1e-6; }));
    } else {
      Wheel(366, 223, 3);  // over the notice: the editor keeps running
    }
    Click(640, 40);  // the Sidechain switch, if it is there

    // Twice the size loads the @2x files, some of which are damaged too.
    EXPECT_TRUE(gui->set_size(plugin->clap(), 1400, 498));
    EXPECT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(1400, 498); }));
    EXPECT_TRUE(gui->hide(plugin->clap()));
    EXPECT_EQ(Child(), 0u);
    EXPECT_TRUE(gui->show(plugin->clap()));
    EXPECT_EQ(ChildSize(), std::make_pair(1400, 498));
    gui->destroy(plugin->clap());
    EXPECT_EQ(Child(), 0u);
    plugin.reset();
  }
  gui = nullptr;
}

// CI runs as root, so permission bits cannot make a directory unwritable: the
// preference path is blocked by a regular file or a directory instead.
TEST_F(GuiRobustnessTest, AnUnusablePreferenceFileLeavesTheScaleAt100Percent) {
  if (!OpenParent()) GTEST_SKIP() << "no X display";
  const fs::path root = prefsDir / "robustness";
  const std::string preferences = "Quillmere Audio/Preferences";
  const std::string file = preferences + "/vantor-display-scale.txt";
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> prepare;  // returns the configuration directory
    bool writable;
  };
  const Case cases[] = {
      {"configuration directory below a regular file",
       [](const fs::path& dir) {
         WriteAll(dir / "plain-file", "not a directory\n");
         return dir / "plain-file" / "config";
       },
       false},
      {"preference file is a directory",
       [&](const fs::path& dir) {
         fs::create_directories(dir / file);
         return dir;
       },
       false},
      // Opening a pipe waits for a writer (or a reader): the host would hang.
      {"preference file is a named pipe",
       [&](const fs::path& dir) {
         fs::create_directories(dir / preferences);
         EXPECT_EQ(mkfifo((dir / file).c_str(), 0644), 0);
         return dir;
       },
       false},
      {"preference file holds binary garbage",
       [&](const fs::path& dir) {
         fs::create_directories(dir / preferences);
         WriteAll(dir / file, std::string("\x00", 1) + Garbage(4096, 3));
         return dir;
       },
       true},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root / std::to_string(&c - cases);
    fs::create_directories(dir);
    const fs::path config = c.prepare(dir);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const auto before = Tree(dir);

    ASSERT_NO_FATAL_FAILURE(CreatePlugin());
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    EXPECT_EQ(ChildSize(), std::make_pair(700, 249)) << "nothing usable was read";
    ASSERT_TRUE(Eventually([&] { return BackgroundShown(); }));
    CornerDragTo125Percent();
    EXPECT_TRUE(Eventually([&] { return ChildSize() == std::make_pair(875, 311); }))
        << ChildSize().first << " x " << ChildSize().second;
    gui->destroy(plugin->clap());
    plugin.reset();

    if (c.writable) {
      EXPECT_EQ(ReadAll(config / file), "1.2500\n");
    } else {
      EXPECT_EQ(Tree(dir), before) << "nothing was written";
    }
    // The next editor opens at the scale that could be kept.
    ASSERT_NO_FATAL_FAILURE(CreatePlugin());
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    EXPECT_EQ(ChildSize(), c.writable ? std::make_pair(875, 311) : std::make_pair(700, 249));
    EXPECT_TRUE(Eventually([&] { return BackgroundShown(); }));
    gui->destroy(plugin->clap());
    plugin.reset();
  }
  gui = nullptr;
}

}  // namespace
}  // namespace editortest
