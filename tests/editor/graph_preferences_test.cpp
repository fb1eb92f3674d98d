// The graph's remembered state, a file of its own beside the display scale's:
// what it reads, what it refuses, and that the scale's one-line file stays
// as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plugin/editor/DisplayScale.h"

namespace {

using namespace quillmere::prefs;
namespace fs = std::filesystem;

TEST(GraphPreferences, TheFirstLineSaysShownOrHiddenAndTheSecondTheSpan) {
  GraphPreferences p;
  EXPECT_TRUE(ParseGraphPreferences("shown\n10\n", p));
  EXPECT_TRUE(p.shown);
  EXPECT_EQ(p.seconds, 10.0);
  EXPECT_TRUE(ParseGraphPreferences("  Hidden \r\n2.5", p));
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(p.seconds, 2.5);
  // A span that is no positive finite number leaves the span.
  for (const char* text : {"shown\n", "shown\nnan\n", "shown\n-5\n", "shown\n5 s\n", "shown\n1e999\n"}) {
    GraphPreferences q{false, 5.0};
    EXPECT_TRUE(ParseGraphPreferences(text, q)) << text;
    EXPECT_TRUE(q.shown) << text;
    EXPECT_EQ(q.seconds, 5.0) << text;
  }
  // Anything else is refused, the caller's left alone.
  for (const char* text : {"", "\n", "open\n5\n", "shown please\n", "1\n5\n"}) {
    GraphPreferences q{true, 2.5};
    EXPECT_FALSE(ParseGraphPreferences(text, q)) << text;
    EXPECT_TRUE(q.shown);
    EXPECT_EQ(q.seconds, 2.5);
  }
}

TEST(GraphPreferences, SavedBesideTheScaleWhichKeepsItsOneLine) {
  const fs::path home = fs::temp_directory_path() / ("vantor-graph-prefs-" + std::to_string(::getpid()));
  fs::remove_all(home);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  ASSERT_TRUE(SaveDisplayScale("vantor", 1.5f));
  ASSERT_TRUE(SaveGraphPreferences("vantor", {true, 10.0}));
  EXPECT_EQ(GetGraphPreferencesPath("vantor"), (home / "Quillmere Audio/Preferences/vantor-graph.txt").string());
  GraphPreferences loaded;
  ASSERT_TRUE(LoadGraphPreferences("vantor", loaded));
  EXPECT_TRUE(loaded.shown);
  EXPECT_EQ(loaded.seconds, 10.0);
  std::ifstream scale(home / "Quillmere Audio/Preferences/vantor-display-scale.txt");
  const std::string text((std::istreambuf_iterator<char>(scale)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "1.5000\n");
  float read = 0.f;
  EXPECT_TRUE(LoadDisplayScale("vantor", read));
  EXPECT_EQ(read, 1.5f);
  fs::remove_all(home);
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
