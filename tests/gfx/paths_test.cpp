// Resource lookup: directory rules, the guarded join, density variants, and the
// whole lookup from inside a module loaded through dlopen and symbolic links.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/gfx/TempDir.h"
#include "trellis/paths/DensityVariants.h"
#include "trellis/paths/ResourceLookup.h"
#include "trellis/paths/ResourcePaths.h"

namespace fs = std::filesystem;
using namespace trellis;

TEST(ResourceDirectoryRules, DeriveTheDirectoryFromTheModulePath) {
  struct Case {
    const char* modulePath;
    const char* clapDir;
    const char* vst3Dir;
  };
  // A lower-case ".clap" with a non-empty stem becomes "<stem>.resources/" beside the normalised
  // module path. The VST3 directory needs exactly "<name>.vst3/Contents/<arch>-linux/" with a
  // non-empty arch, and it gives "Contents/Resources/".
  const Case cases[] = {
      {"/home/u/.clap/Vantor.clap", "/home/u/.clap/Vantor.resources/", ""},
      {"/home/u//.clap/./Vantor.clap", "/home/u/.clap/Vantor.resources/", ""},
      {"/opt/a.b/My.Plug.clap", "/opt/a.b/My.Plug.resources/", ""},
      {"/usr/lib/Vantor.so", "", ""},
      {"/usr/lib/Vantor.CLAP", "", ""},
      {"/usr/lib/.clap", "", ""},
      {"/p/X.vst3/Contents/x86_64-linux/X.clap", "/p/X.vst3/Contents/x86_64-linux/X.resources/",
       "/p/X.vst3/Contents/Resources/"},
      {"/p/X.vst3/Contents/-linux/X.clap", "/p/X.vst3/Contents/-linux/X.resources/", ""},
      {"/p/X.vst3/contents/x86_64-linux/X.clap", "/p/X.vst3/contents/x86_64-linux/X.resources/", ""},
      {"/p/X.vst/Contents/x86_64-linux/X.so", "", ""},
      {"/p/X.vst3/Contents/x86_64-linuxx/X.so", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linux_paths::CLAPResourcePathFromModule(c.modulePath), c.clapDir) << c.modulePath;
    EXPECT_EQ(linux_paths::VST3ResourcePathFromModule(c.modulePath), c.vst3Dir) << c.modulePath;
  }
}

// The LV2 module sits in its bundle folder; its artwork beside it.
TEST(ResourcePaths, LV2BundleModuleFindsTheFolderBesideIt) {
  // The module must end in ".so" and sit directly in a folder ending ".lv2" with a non-empty stem.
  // Anything else gives an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/lib/lv2/Vantor.lv2/Vantor.so", "/usr/lib/lv2/Vantor.lv2/Vantor.resources/"},
      {"/home/u/.lv2//Vantor.lv2/./Vantor.so", "/home/u/.lv2/Vantor.lv2/Vantor.resources/"},
      {"/usr/lib/Vantor.so", ""},
      {"/usr/lib/lv2/Vantor.lv2/Vantor.clap", ""},
      {"/usr/lib/lv2/Vantor.lv2/sub/Vantor.so", ""},
      {"/usr/lib/lv2/.lv2/Vantor.so", ""},
  };
  for (const auto& [module, dir] : cases) EXPECT_EQ(linux_paths::LV2ResourcePathFromModule(module), dir) << module;
}

TEST(FindResource, JoinsOnlyInsideTheDirectoryAndOnlyRegularFiles) {
  gfxtest::TempDir tmp;
  const fs::path dir = tmp.MakeDir("res");
  tmp.Write("res/smallknob.png", "png");
  tmp.Write("res/img/knob.png", "png");
  tmp.Write("outside.png", "png");
  tmp.MakeDir("res/folder.png");
  fs::create_symlink(dir / "smallknob.png", dir / "link.png");
  fs::create_symlink(dir / "gone.png", dir / "dangling.png");
  // FindResource is given the directory with a trailing slash.
  const std::string d = dir.string() + "/";

  struct Case {
    const char* name;
    const char* expectedRelative;  // nullptr: refused
  };
  // Names are normalised before the check, so "img/../smallknob.png" resolves inside the
  // directory. A result must stay under the directory and be a regular file once symbolic links
  // are followed. For that reason "link.png" passes while a dangling link, a directory and a
  // missing file are refused.
  const Case cases[] = {
      {"smallknob.png", "smallknob.png"},
      {"img/knob.png", "img/knob.png"},
      {"img/../smallknob.png", "smallknob.png"},
      {"./img//knob.png", "img/knob.png"},
      {"link.png", "link.png"},
      {"../outside.png", nullptr},
      {"img/../../outside.png", nullptr},
      {"", nullptr},
      {"missing.png", nullptr},
      {"folder.png", nullptr},
      {"dangling.png", nullptr},
      {"img", nullptr},
  };
  for (const Case& c : cases) {
    // The expected result is the normalised absolute path. A refusal gives an empty string.
    const std::string expected = c.expectedRelative ? (dir / c.expectedRelative).string() : "";
    EXPECT_EQ(linux_paths::FindResource(d, c.name), expected) << "name '" << c.name << "'";
  }
  // An absolute name is refused even when the file exists.
  EXPECT_EQ(linux_paths::FindResource(d, (dir / "smallknob.png").string()), "");
}

TEST(DensityVariants, NamesAndSearchOrder) {
  // Scale 1 keeps the name. Otherwise "@Nx" goes before the last extension in the final path
  // component, or at the end if that component has none. A dot in a directory name is ignored, and
  // a leading dot counts as an extension, so ".png" becomes "@2x.png".
  EXPECT_EQ(DensityVariantName("smallknob.png", 1), "smallknob.png");
  EXPECT_EQ(DensityVariantName("smallknob.png", 2), "smallknob@2x.png");
  EXPECT_EQ(DensityVariantName("knob", 3), "knob@3x");
  EXPECT_EQ(DensityVariantName("img.v2/knob", 2), "img.v2/knob@2x");
  EXPECT_EQ(DensityVariantName("img\\a.b.png", 2), "img\\a.b@2x.png");
  EXPECT_EQ(DensityVariantName(".png", 2), "@2x.png");

  // The target comes first, then 3, 2 and 1 with the target left out. For example, target 2 gives
  // {2, 3, 1} and target 5 gives {5, 3, 2, 1}.
  const std::vector<std::vector<int>> expected = {
      {1, 3, 2}, {2, 3, 1}, {3, 2, 1}, {4, 3, 2, 1}, {5, 3, 2, 1}};
  for (int target = 1; target <= 5; ++target) {
    EXPECT_EQ(DensitySearchOrder(target), expected[size_t(target - 1)]) << "target " << target;
  }
}

// Loads a copy of the probe module under a chosen file name, possibly through a link.
class ProbeModule {
 public:
  explicit ProbeModule(const fs::path& path) {
    // RTLD_LOCAL keeps each copy's symbols apart, and RTLD_NOW resolves them all at load so a
    // failure shows up here.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) {
      locate_ = reinterpret_cast<LocateFn>(dlsym(handle_, "probe_locate"));
      resourceDir_ = reinterpret_cast<DirFn>(dlsym(handle_, "probe_resource_dir"));
    }
  }
  ~ProbeModule() {
    if (handle_) dlclose(handle_);
  }
  // Both symbols must be found. Locate and ResourceDir call them without checking.
  bool Loaded() const { return locate_ && resourceDir_; }
  int Locate(const std::string& name, std::string& found) const {
    // The zeroed buffer leaves an empty string if the module writes nothing. The module truncates
    // its output to the size passed.
    char buffer[4096] = {};
    const int kind = locate_(name.c_str(), buffer, sizeof buffer);
    found = buffer;
    return kind;
  }
  std::string ResourceDir() const {
    char buffer[4096] = {};
    resourceDir_(buffer, sizeof buffer);
    return buffer;
  }

 private:
  using LocateFn = int (*)(const char*, char*, int);
  using DirFn = void (*)(char*, int);
  void* handle_ = nullptr;
  LocateFn locate_ = nullptr;
  DirFn resourceDir_ = nullptr;
};

// The tests change the working directory, and relative lookups depend on it. TearDown restores it
// before `tmp_` is destroyed, so later tests do not start inside a deleted folder.
class ResourceLookupInModule : public ::testing::Test {
 protected:
  void SetUp() override { savedCwd_ = fs::current_path(); }
  void TearDown() override { fs::current_path(savedCwd_); }
  fs::path savedCwd_;
  gfxtest::TempDir tmp_;
};

TEST_F(ResourceLookupInModule, ClapModuleThroughASymlinkUsesResourcesBesideTheTarget) {
  const fs::path installed = tmp_.MakeDir("install");
  fs::copy_file(PROBE_MODULE_FILE, installed / "Vantor.clap");
  tmp_.Write("install/Vantor.resources/smallknob.png", "png");
  tmp_.MakeDir("install/Vantor.resources/knob.png");
  const fs::path links = tmp_.MakeDir("links");
  tmp_.Write("links/Vantor.resources/smallknob.png", "wrong");
  // The link's folder holds a decoy "wrong" resource. The lookup must follow the link to the
  // installed copy.
  fs::create_symlink(installed / "Vantor.clap", links / "Vantor.clap");

  ProbeModule module(links / "Vantor.clap");
  ASSERT_TRUE(module.Loaded()) << dlerror();
  EXPECT_EQ(module.ResourceDir(), (installed / "Vantor.resources").string() + "/");

  std::string found;
  EXPECT_EQ(module.Locate("smallknob.png", found), kAbsolutePath);
  EXPECT_EQ(found, (installed / "Vantor.resources/smallknob.png").string());
  // A directory named like the resource is not a resource.
  fs::current_path(tmp_.Root());
  // The resource directory holds only a folder named knob.png, and the working directory has no
  // such file, so nothing is found.
  EXPECT_EQ(module.Locate("knob.png", found), kNotFound);
  EXPECT_EQ(found, "");
  EXPECT_EQ(module.Locate("", found), kNotFound);
}

TEST_F(ResourceLookupInModule, WithoutAResourceDirectoryOnlyExistingPathsAreFound) {
  const fs::path lib = tmp_.MakeDir("lib");
  fs::copy_file(PROBE_MODULE_FILE, lib / "Vantor.so");
  tmp_.Write("lib/Vantor.resources/smallknob.png", "png");
  tmp_.Write("outside.png", "png");
  const fs::path work = tmp_.MakeDir("work");
  tmp_.Write("work/local.png", "png");

  ProbeModule module(lib / "Vantor.so");
  ASSERT_TRUE(module.Loaded()) << dlerror();
  // A plain ".so" outside an LV2 bundle has no resource directory.
  EXPECT_EQ(module.ResourceDir(), "");

  fs::current_path(work);
  std::string found;
  // Without a resource directory the file beside the module is not found, while a file in the
  // working directory is.
  EXPECT_EQ(module.Locate("smallknob.png", found), kNotFound);
  EXPECT_EQ(module.Locate("local.png", found), kAbsolutePath);
  EXPECT_EQ(found, (work / "local.png").string());
  // Refused inside a resource directory, but fine as a path of its own.
  EXPECT_EQ(module.Locate("../outside.png", found), kAbsolutePath);
  EXPECT_EQ(found, (tmp_.Root() / "outside.png").string());
  const std::string unnormalised = (work / ".." / "work" / "local.png").string();
  // An absolute path is returned in normalised form.
  EXPECT_EQ(module.Locate(unnormalised, found), kAbsolutePath);
  EXPECT_EQ(found, (work / "local.png").string());
}

TEST_F(ResourceLookupInModule, Vst3BundleLayoutTakesPrecedence) {
  const fs::path arch = tmp_.MakeDir("X.vst3/Contents/x86_64-linux");
  fs::copy_file(PROBE_MODULE_FILE, arch / "X.clap");
  tmp_.Write("X.vst3/Contents/Resources/knob.png", "png");
  // The module is also a ".clap" and has a decoy beside it. The VST3 Contents/Resources folder
  // must win.
  tmp_.Write("X.vst3/Contents/x86_64-linux/X.resources/knob.png", "wrong");

  ProbeModule module(arch / "X.clap");
  ASSERT_TRUE(module.Loaded()) << dlerror();
  std::string found;
  EXPECT_EQ(module.Locate("knob.png", found), kAbsolutePath);
  EXPECT_EQ(found, (tmp_.Root() / "X.vst3/Contents/Resources/knob.png").string());
}
