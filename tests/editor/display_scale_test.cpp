// The display-scale preference file and the editor scale read from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "plugin/editor/DisplayScale.h"
#include "plugin/editor/EditorLayout.h"

namespace editortest {
namespace {

namespace fs = std::filesystem;
using namespace quillmere;

// Points XDG_CONFIG_HOME (and HOME) at a fresh directory for one test.
class DisplayScaleTest : public ::testing::Test {
 protected:
  // Each test gets its own directory, named by process id and test name, so runs and tests never
  // share a file. Leftovers from an earlier run are removed first. Both variables are saved before
  // any change so TearDown can put them back; only XDG_CONFIG_HOME is set here.
  void SetUp() override {
    root = fs::temp_directory_path() / ("vantor-prefs-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    Save("XDG_CONFIG_HOME", savedXdg);
    Save("HOME", savedHome);
    setenv("XDG_CONFIG_HOME", (root / "cfg").c_str(), 1);
  }
  // A variable that was unset at SetUp is unset again, not left holding the test's value.
  void TearDown() override {
    Restore("XDG_CONFIG_HOME", savedXdg);
    Restore("HOME", savedHome);
    fs::remove_all(root);
  }
  // The slot stays empty when the variable is unset, and Restore reads that as "unset it".
  static void Save(const char* name, std::optional<std::string>& slot) {
    if (const char* v = std::getenv(name)) slot = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) setenv(name, slot->c_str(), 1); else unsetenv(name);
  }
  // The file where the "vantor" scale is expected under the test's XDG_CONFIG_HOME; the path tests
  // compare against it.
  fs::path PrefsFile() const { return root / "cfg/Quillmere Audio/Preferences/vantor-display-scale.txt"; }
  void WriteFile(const std::string& contents) const {
    fs::create_directories(PrefsFile().parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the next load reads it.
    std::ofstream(PrefsFile()) << contents;
  }

  fs::path root;
  std::optional<std::string> savedXdg, savedHome;
};

TEST_F(DisplayScaleTest, PathFollowsXdgThenHomeAndSanitisesTheIdentifier) {
  EXPECT_EQ(prefs::GetDisplayScalePath("vantor"), PrefsFile().string());
  // Each of '/', ':' and '*' becomes '_', so "a/b:c*" gives "a_b_c_".
  EXPECT_EQ(prefs::GetDisplayScalePath("a/b:c*"), (root / "cfg/Quillmere Audio/Preferences/a_b_c_-display-scale.txt").string());
  EXPECT_EQ(prefs::GetDisplayScalePath(""), "");
  // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to HOME plus ".config".
  setenv("XDG_CONFIG_HOME", "", 1);
  setenv("HOME", root.c_str(), 1);
  EXPECT_EQ(prefs::GetPreferencesDirectory(), root.string() + "/.config/Quillmere Audio/Preferences/");
}

TEST_F(DisplayScaleTest, ReadsOnlyAPositiveFiniteNumberOnTheFirstLine) {
  struct Case {
    const char* contents;
    std::optional<float> scale;
  } cases[] = {{" 1.5 \n", 1.5f}, {"1.25", 1.25f}, {"1.5x\n", std::nullopt}, {"0\n", std::nullopt},
               {"-2\n", std::nullopt}, {"nan\n", std::nullopt}, {"\n1.5\n", std::nullopt}, {"1e99\n", std::nullopt}};
  for (const Case& c : cases) {
    WriteFile(c.contents);
    // Starting at -1 means a refused read must leave the value as it was, which value_or(-1)
    // expects.
    float scale = -1.f;
    const bool read = prefs::LoadDisplayScale("vantor", scale);
    EXPECT_EQ(read, c.scale.has_value()) << '"' << c.contents << '"';
    EXPECT_EQ(scale, c.scale.value_or(-1.f)) << '"' << c.contents << '"';
  }
  fs::remove(PrefsFile());
  float untouched = 3.f;
  EXPECT_FALSE(prefs::LoadDisplayScale("vantor", untouched));
  EXPECT_EQ(untouched, 3.f);
}

TEST_F(DisplayScaleTest, SavingCreatesTheDirectoriesAndWritesFourDecimals) {
  // A second line already in the file checks that saving replaces the whole file, not just its
  // first line.
  WriteFile("2.0000\nold trailing line\n");
  ASSERT_TRUE(prefs::SaveDisplayScale("vantor", 1.25f));
  std::stringstream contents;
  contents << std::ifstream(PrefsFile()).rdbuf();
  EXPECT_EQ(contents.str(), "1.2500\n");

  // With the whole config tree gone, saving must create every directory again.
  fs::remove_all(root / "cfg");
  EXPECT_TRUE(prefs::SaveDisplayScale("vantor", 1.5f));
  EXPECT_TRUE(fs::exists(PrefsFile()));
  EXPECT_FALSE(prefs::SaveDisplayScale("vantor", 0.f));
  EXPECT_FALSE(prefs::SaveDisplayScale("vantor", std::nanf("")));
}

TEST_F(DisplayScaleTest, WithoutAnyHomeNothingIsReadOrWritten) {
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  // The password database may still know this user; only without it is the path empty.
  if (!prefs::GetPreferencesDirectory().empty()) GTEST_SKIP() << "the password database has a home directory";
  float scale = 1.f;
  EXPECT_FALSE(prefs::LoadDisplayScale("vantor", scale));
  EXPECT_FALSE(prefs::SaveDisplayScale("vantor", 1.f));
}

TEST_F(DisplayScaleTest, TheEditorOpensAtTheStoredScaleClampedToItsLimits) {
  // With no file, the scale is 1. Stored values are clamped to the range 0.5 to 4, and a value
  // that cannot be read also gives 1.
  EXPECT_EQ(editor::LoadEditorDrawScale(), 1.f);
  struct Case {
    const char* stored;
    float scale;
  } cases[] = {{"7.0\n", 4.f}, {"0.2\n", 0.5f}, {"1.75\n", 1.75f}, {"garbage\n", 1.f}};
  for (const Case& c : cases) {
    WriteFile(c.stored);
    EXPECT_EQ(editor::LoadEditorDrawScale(), c.scale) << c.stored;
  }
}

}  // namespace
}  // namespace editortest
