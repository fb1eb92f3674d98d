// User presets: NAME.vantorpreset files in the user's data folder, offered by
// preset discovery as a second location of kind file and loaded by path
// through clap.preset-load/2. Every test points XDG_DATA_HOME at a scratch
// folder of its own.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "host/PresetDiscovery.h"
#include "plugin/presets/UserPresetFolder.h"
#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

namespace fs = std::filesystem;

// The file of a preset named `name` holding `state` (96 bytes), written out
// by hand from the documented layout rather than by the encoder under test.
std::vector<uint8_t> PresetFileBytes(const std::string& name, const std::vector<uint8_t>& state,
                                     uint16_t version = 1) {
  const std::string header = std::string("VTPR") + char(version & 0xFF) + char(version >> 8) +
                             char(name.size() & 0xFF) + char(name.size() >> 8) + name + char(12) + char(0);
  std::vector<uint8_t> bytes(header.size() + state.size());
  std::copy(header.begin(), header.end(), bytes.begin());
  std::copy(state.begin(), state.end(), bytes.begin() + std::ptrdiff_t(header.size()));
  return bytes;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class UserPresetsTest : public VantorTest {
 protected:
  void SetUp() override {
    scratch = fs::temp_directory_path() / ("vantor-user-presets-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    folder = scratch / "Quillmere Audio" / "Vantor" / "Presets";
    VantorTest::SetUp();
  }
  void TearDown() override {
    VantorTest::TearDown();
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(scratch);
  }
  bool LoadFile(const fs::path& path) {
    const auto* ext = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
    return ext->from_location(plugin->clap(), CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.c_str(), nullptr);
  }
  // The state of kCustom as the plug-in keeps it (stepped and clamped).
  std::vector<uint8_t> CustomState() {
    EXPECT_TRUE(plugin->loadState(StateOf(kCustom)));
    return plugin->saveState().value_or(std::vector<uint8_t>{});
  }

  fs::path scratch, folder;
};

TEST_F(UserPresetsTest, SavedFileHasTheDocumentedBytesAndReloadsInAFreshInstance) {
  CreateInstance();
  const std::vector<uint8_t> state = CustomState();
  ASSERT_EQ(state.size(), 96u);
  std::vector<double> values(12);
  std::memcpy(values.data(), state.data(), 96);

  quillmere::presets::UserPreset preset{"Bus glue \xC3\xA9t\xC3\xA9 / 2", {}};
  std::copy(values.begin(), values.end(), preset.values.begin());
  std::string error;
  const auto path = quillmere::presets::WriteUserPresetFile(folder, preset, &error);
  ASSERT_TRUE(path) << error;
  // The file name loses the slash; the stored name keeps every character.
  EXPECT_EQ(*path, folder / "Bus glue \xC3\xA9t\xC3\xA9 _ 2.vantorpreset");
  EXPECT_EQ(ReadFile(*path), PresetFileBytes(preset.name, state));
  // Written through a temporary file that does not stay behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  plugin.reset();
  CreateInstance();
  ASSERT_NE(plugin->saveState(), state);
  host.calls().clear();
  ASSERT_TRUE(LoadFile(*path));
  EXPECT_EQ(plugin->saveState(), state);
  EXPECT_TRUE(host.calls().contains("preset-load.loaded 0 " + path->string() + " (null)"));
  EXPECT_TRUE(host.calls().contains("params.rescan " + std::to_string(CLAP_PARAM_RESCAN_VALUES)));
}

TEST_F(UserPresetsTest, DiscoveryCrawlsTheFactoryAndTheUserLocation) {
  CreateInstance();
  const std::vector<uint8_t> state = CustomState();
  fs::create_directories(folder);
  WriteFile(folder / "Kick.vantorpreset", PresetFileBytes("Kick", state));
  WriteFile(folder / "renamed on disk.vantorpreset", PresetFileBytes("Lead vocal", state));
  WriteFile(folder / "broken.vantorpreset", {'V', 'T', 'P', 'R'});
  WriteFile(folder / "notes.txt", {'h', 'i'});

  clapHost::PresetIndexer indexer;
  std::string error;
  auto provider = clapHost::PresetProvider::create(module, indexer, kPluginId, &error);
  ASSERT_TRUE(provider) << error;
  ASSERT_EQ(indexer.filetypes.size(), 1u);
  EXPECT_EQ(indexer.filetypes[0].fileExtension, "vantorpreset");
  ASSERT_EQ(indexer.locations.size(), 2u);
  EXPECT_EQ(indexer.locations[1].kind, uint32_t(CLAP_PRESET_DISCOVERY_LOCATION_FILE));
  EXPECT_EQ(indexer.locations[1].flags, uint32_t(CLAP_PRESET_DISCOVERY_IS_USER_CONTENT));
  ASSERT_TRUE(indexer.locations[1].location);
  EXPECT_EQ(fs::path(*indexer.locations[1].location), folder);

  // Crawl as a host does: the plug-in location as a whole, the file location
  // file by file with the declared extension.
  clapHost::MetadataCollector factory;
  ASSERT_TRUE(provider->getMetadata(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, factory));
  EXPECT_EQ(factory.presets.size(), 95u);

  clapHost::MetadataCollector user;
  int refused = 0;
  for (const auto& entry : fs::directory_iterator(*indexer.locations[1].location)) {
    if (entry.path().extension() != "." + indexer.filetypes[0].fileExtension) continue;
    if (!provider->getMetadata(CLAP_PRESET_DISCOVERY_LOCATION_FILE, entry.path().c_str(), user)) ++refused;
  }
  EXPECT_EQ(refused, 1);
  ASSERT_EQ(user.presets.size(), 2u);
  std::vector<std::string> names;
  for (const auto& preset : user.presets) {
    names.push_back(preset.name.value_or(""));
    EXPECT_FALSE(preset.loadKey);
    EXPECT_EQ(preset.flags.value_or(0), uint32_t(CLAP_PRESET_DISCOVERY_IS_USER_CONTENT));
    ASSERT_EQ(preset.pluginIds.size(), 1u);
    EXPECT_EQ(preset.pluginIds[0], (std::pair<std::string, std::string>{"clap", kPluginId}));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Kick", "Lead vocal"}));
  EXPECT_EQ(user.errors.size(), 1u);
}

// A home where nobody has saved a preset yet: the provider makes the folder
// and declares it, so a host that stats each declared location finds it and
// later sees the first saved preset. Where the folder cannot be made, only
// the factory location is declared, and discovery still succeeds.
TEST_F(UserPresetsTest, DiscoveryOnAHomeWithoutTheUserFolder) {
  CreateInstance();
  const std::vector<uint8_t> state = CustomState();
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  struct Case {
    const char* home;
    bool folderUsable;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"fresh home", true, [] {}},
      {"a file where the vendor folder goes", false,
       [&] { WriteFile(scratch / "Quillmere Audio", {'x'}); }},
      {"a file where the preset folder goes", false,
       [&] {
         fs::create_directories(folder.parent_path());
         WriteFile(folder, {'x'});
       }},
      {"no absolute home at all", false,
       [] {
         setenv("XDG_DATA_HOME", "relative/data", 1);
         setenv("HOME", "relative/home", 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home);
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    c.prepare();

    clapHost::PresetIndexer indexer;
    std::string error;
    auto provider = clapHost::PresetProvider::create(module, indexer, kPluginId, &error);
    if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
    ASSERT_TRUE(provider) << error;
    ASSERT_GE(indexer.locations.size(), 1u);
    EXPECT_EQ(indexer.locations[0].kind, uint32_t(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN));
    clapHost::MetadataCollector factory;
    EXPECT_TRUE(provider->getMetadata(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, factory));
    EXPECT_EQ(factory.presets.size(), 95u);
    // Every declared file location is there to be stat'ed.
    for (const auto& location : indexer.locations) {
      if (location.kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE) {
        ASSERT_TRUE(location.location);
        EXPECT_TRUE(fs::is_directory(*location.location)) << *location.location;
      }
    }
    if (!c.folderUsable) {
      EXPECT_EQ(indexer.locations.size(), 1u);
      EXPECT_TRUE(indexer.filetypes.empty());
      continue;
    }
    ASSERT_EQ(indexer.locations.size(), 2u);
    EXPECT_EQ(fs::path(*indexer.locations[1].location), folder);
    EXPECT_TRUE(fs::is_empty(folder));
    // The first preset saved after the scan is found in the declared folder.
    WriteFile(folder / "First.vantorpreset", PresetFileBytes("First", state));
    clapHost::MetadataCollector user;
    EXPECT_TRUE(provider->getMetadata(CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                      (folder / "First.vantorpreset").c_str(), user));
    ASSERT_EQ(user.presets.size(), 1u);
    EXPECT_EQ(user.presets[0].name.value_or(""), "First");
    EXPECT_TRUE(user.errors.empty());
  }
}

TEST_F(UserPresetsTest, DamagedFilesAreListedAsUnreadableAndNeverLoaded) {
  CreateInstance();
  const std::vector<uint8_t> state = CustomState();
  ASSERT_TRUE(plugin->loadState(StateOf({-10, 0, 0, 100, 100, 0, 0, 10, 0, 0, 1, 1})));
  const auto before = plugin->saveState();
  fs::create_directories(folder);

  const std::vector<uint8_t> valid = PresetFileBytes("Valid", state);
  auto withByte = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = valid;
    b[at] = value;
    return b;
  };
  std::vector<uint8_t> nan = valid;
  std::fill(nan.end() - 8, nan.end(), 0xFF);
  std::vector<uint8_t> trailing = valid;
  trailing.push_back(0);

  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"truncated", std::vector<uint8_t>(valid.begin(), valid.end() - 1)},
      {"header only", std::vector<uint8_t>(valid.begin(), valid.begin() + 8)},
      {"wrong magic", withByte(0, 'X')},
      {"future version", PresetFileBytes("Valid", state, 2)},
      {"eleven values", withByte(8 + 5, 11)},
      {"name length past the end", withByte(6, 0xFF)},
      {"not UTF-8 name", PresetFileBytes("Va\xFF\xFE", state)},
      {"control character in name", PresetFileBytes("Va\x07lid", state)},
      {"not a number", nan},
      {"trailing byte", trailing},
      {"foreign", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
  };
  for (const Case& c : cases) WriteFile(folder / (std::string(c.file) + ".vantorpreset"), c.bytes);
  // A huge file (sparse, 1 GiB) must be refused without being read whole.
  WriteFile(folder / "huge.vantorpreset", valid);
  fs::resize_file(folder / "huge.vantorpreset", uintmax_t(1) << 30);
  fs::create_directories(folder / "directory.vantorpreset");
  // Opening a named pipe for reading would wait for a writer forever.
  ASSERT_EQ(::mkfifo((folder / "pipe.vantorpreset").c_str(), 0600), 0);

  const auto listed = quillmere::presets::ListUserPresets(folder);
  ASSERT_EQ(listed.size(), std::size(cases) + 3);
  clapHost::PresetIndexer indexer;
  auto provider = clapHost::PresetProvider::create(module, indexer, kPluginId);
  ASSERT_TRUE(provider);
  for (const auto& entry : listed) {
    SCOPED_TRACE(entry.path.filename().string());
    EXPECT_FALSE(entry.readable);
    clapHost::MetadataCollector collector;
    EXPECT_FALSE(provider->getMetadata(CLAP_PRESET_DISCOVERY_LOCATION_FILE, entry.path.c_str(), collector));
    EXPECT_TRUE(collector.presets.empty());
    host.calls().clear();
    EXPECT_FALSE(LoadFile(entry.path));
    EXPECT_TRUE(host.calls().contains("preset-load.on_error 0 " + entry.path.string() +
                                      " (null) 0 Unreadable preset file"));
    EXPECT_EQ(plugin->saveState(), before);
  }
  EXPECT_FALSE(LoadFile(folder / "missing.vantorpreset"));
  EXPECT_EQ(plugin->saveState(), before);

  // The intact file beside them still loads.
  WriteFile(folder / "valid.vantorpreset", valid);
  EXPECT_TRUE(LoadFile(folder / "valid.vantorpreset"));
  EXPECT_EQ(plugin->saveState(), state);
}

TEST(UserPresetFolder, FollowsXdgDataHomeAndSanitisesFileNames) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const std::string saved = savedXdg ? savedXdg : "";
  setenv("XDG_DATA_HOME", "/data/here", 1);
  EXPECT_EQ(quillmere::presets::UserPresetFolder(), fs::path("/data/here/Quillmere Audio/Vantor/Presets"));
  // A relative XDG_DATA_HOME is ignored, as the base directory rules say.
  setenv("XDG_DATA_HOME", "relative/dir", 1);
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    EXPECT_EQ(quillmere::presets::UserPresetFolder(), fs::path(home) / ".local/share/Quillmere Audio/Vantor/Presets");
  else
    EXPECT_TRUE(quillmere::presets::UserPresetFolder().empty());
  if (savedXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");

  const std::pair<std::string, std::string> names[] = {
      {"Kick", "Kick.vantorpreset"},
      {"../../etc/passwd", "_.._etc_passwd.vantorpreset"},
      {".hidden", "hidden.vantorpreset"},
      {"...", "Preset.vantorpreset"},
      {"", "Preset.vantorpreset"},
      {"tab\there\n", "tab here.vantorpreset"},  // control characters read as spaces
      {"back\\slash", "back_slash.vantorpreset"},
      {"Gro\xC3\x9F \xE2\x99\xAA", "Gro\xC3\x9F \xE2\x99\xAA.vantorpreset"},
      {"bad \xFF byte", "bad ? byte.vantorpreset"},
      {std::string(300, 'a'), std::string(200, 'a') + ".vantorpreset"},
      // Cut at a character boundary: 199 bytes of 'a' and no half of the two-byte 'é'.
      {std::string(199, 'a') + "\xC3\xA9", std::string(199, 'a') + ".vantorpreset"},
  };
  for (const auto& [name, file] : names) EXPECT_EQ(quillmere::presets::FileNameForPreset(name), file) << name;
}

}  // namespace
}  // namespace vantorTest
