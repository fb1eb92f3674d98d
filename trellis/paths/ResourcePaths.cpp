// Directory rules and guarded join for resource lookup. Everything here is
// lexical except the final status query, which follows symbolic links.
#include "trellis/paths/ResourcePaths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace trellis::linux_paths {

namespace {

std::string AsDirectory(const fs::path& dir) {
  // Normalizes the path, then ensures it ends in one slash: "a/./b" becomes "a/b/", and an empty
  // path becomes "/".
  std::string text = dir.lexically_normal().string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string CLAPResourcePathFromModule(const std::string& modulePath) {
  const fs::path module(modulePath);
  // fs::path::extension() already treats a leading dot (".clap") as no extension.
  if (module.extension() != ".clap") return {};
  // The stem drops only the final extension: "/p/Foo.clap" gives "/p/Foo.resources/".
  const std::string dirName = module.stem().string() + ".resources";
  return AsDirectory(module.parent_path() / dirName);
}

std::string LV2ResourcePathFromModule(const std::string& modulePath) {
  const fs::path module = fs::path(modulePath).lexically_normal();
  if (module.extension() != ".so" || module.stem().empty()) return {};
  const fs::path bundle = module.parent_path();
  // Both levels are checked: "/x/A.lv2/A.so" passes, while "/x/A/A.so" and "/x/A.lv2/.so" are
  // refused.
  if (bundle.extension() != ".lv2" || bundle.stem().empty()) return {};
  return AsDirectory(bundle / (module.stem().string() + ".resources"));
}

std::string VST3ResourcePathFromModule(const std::string& modulePath) {
  const fs::path archDir = fs::path(modulePath).parent_path();
  const std::string archName = archDir.filename().string();
  // The length test requires a name in front of the suffix: "x86_64-linux" passes, and "-linux"
  // alone is refused.
  if (archName.size() <= 6 || !EndsWith(archName, "-linux")) return {};
  const fs::path contentsDir = archDir.parent_path();
  if (contentsDir.filename() != "Contents") return {};
  if (contentsDir.parent_path().extension() != ".vst3") return {};
  return AsDirectory(contentsDir / "Resources");
}

std::string FindResource(const std::string& directory, const std::string& relativeName) {
  if (relativeName.empty()) return {};
  const fs::path name(relativeName);
  if (name.has_root_directory()) return {};
  const fs::path normalName = name.lexically_normal();
  // The check runs after normalizing, so "a/../b" becomes "b" and passes, while "a/../../b"
  // becomes "../b" and is refused.
  for (const auto& component : normalName) {
    if (component == "..") return {};
  }
  const fs::path joined = (fs::path(directory) / normalName).lexically_normal();
  std::error_code error;
  const fs::file_status status = fs::status(joined, error);
  // Status errors, directories and missing entries all give an empty result.
  if (error || !fs::is_regular_file(status)) return {};
  return joined.string();
}

}  // namespace trellis::linux_paths
