// The preset-discovery factory and its provider. The presets are read from a
// temporary instance built only for that purpose.
#include "trellis/clap/PresetProvider.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "trellis/clap/Entry.h"
#include "trellis/clap/IClapPlugin.h"

namespace trellis {

namespace {

// Built once on first call, so the factory's descriptor table and every provider's desc point at
// the same object.
const clap_preset_discovery_provider_descriptor& ProviderDescriptor() {
  static const clap_preset_discovery_provider_descriptor desc = {
      CLAP_VERSION_INIT, kPluginIdentity.id, kPluginIdentity.presetProviderName, kPluginIdentity.vendor};
  return desc;
}

// The stand-in host a preset-scan instance sees: it offers nothing.
const clap_host& PresetScanHost() {
  // Static so the host pointer handed to the scan instance stays valid for the whole program;
  // host_data is null and every request callback does nothing.
  static const clap_host host = {
      CLAP_VERSION_INIT,
      nullptr,
      "Preset discovery",
      "",
      "",
      "1.0.0",
      [](const clap_host*, const char*) -> const void* { return nullptr; },
      [](const clap_host*) {},
      [](const clap_host*) {},
      [](const clap_host*) {},
  };
  return host;
}

// The user folder as it may be declared: created when missing, so that a
// host watching it finds the first preset the user saves without a new scan,
// and empty when it cannot be made (no home, a file in the way, no rights):
// a host stats every file location it is given and reports one that is not
// there as an error.
std::string UsableFolder(const std::string& folder) {
  // An empty folder name yields an empty result, which init reads as no file location.
  if (folder.empty()) return {};
  std::error_code ec;
  // The non-throwing overloads keep errors out of the way; only the final is_directory check
  // decides, so a folder that already exists passes unchanged.
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec) ? folder : std::string();
}

// Recovers the object stored in provider_data by the constructor; a null provider gives null, so
// the lambdas return false and destroy deletes nothing.
IClapPresetProvider* from(const clap_preset_discovery_provider* provider) {
  return provider ? static_cast<IClapPresetProvider*>(provider->provider_data) : nullptr;
}

uint32_t ProviderCount(const clap_preset_discovery_factory*) noexcept { return 1; }

const clap_preset_discovery_provider_descriptor* ProviderDescriptorAt(const clap_preset_discovery_factory*,
                                                                        uint32_t index) noexcept {
  // There is exactly one provider, so only index 0 has a descriptor.
  return index == 0 ? &ProviderDescriptor() : nullptr;
}

const clap_preset_discovery_provider* CreateProvider(const clap_preset_discovery_factory*,
                                                     const clap_preset_discovery_indexer* indexer,
                                                     const char* providerId) noexcept {
  // The entry mutex is held so the module's initialized state and descriptor are read
  // consistently; without both, no provider is made.
  std::lock_guard<std::mutex> lock(entry::Mutex());
  if (!entry::InitializedLocked() || !entry::DescriptorLocked()) return nullptr;
  // declare_location is required because init calls it unconditionally whenever it has something
  // to declare; declare_filetype is optional and checked there.
  if (!indexer || !indexer->declare_location || indexer->clap_version.major == 0) return nullptr;
  if (!providerId || std::strcmp(providerId, kPluginIdentity.id) != 0) return nullptr;
  // nothrow keeps an allocation failure from throwing across the C interface; the host gets null
  // instead. The object is freed by the destroy callback.
  auto* provider = new (std::nothrow) IClapPresetProvider(indexer, entry::DescriptorLocked(), &MakePlug);
  return provider ? provider->provider() : nullptr;
}

const clap_preset_discovery_factory gPresetFactory = {ProviderCount, ProviderDescriptorAt, CreateProvider};

}  // namespace

IClapPresetProvider::IClapPresetProvider(const clap_preset_discovery_indexer* indexer,
                                         const clap_plugin_descriptor* pluginDescriptor, MakePlugFunction makePlug)
    : mIndexer(indexer), mPluginDescriptor(pluginDescriptor), mMakePlug(makePlug) {
  mProvider.desc = &ProviderDescriptor();
  mProvider.provider_data = this;
  // Captureless lambdas convert to plain C function pointers; each finds its object again through
  // provider_data.
  mProvider.init = [](const clap_preset_discovery_provider* p) noexcept {
    auto* self = from(p);
    return self && self->init();
  };
  mProvider.destroy = [](const clap_preset_discovery_provider* p) noexcept { delete from(p); };
  mProvider.get_metadata = [](const clap_preset_discovery_provider* p, uint32_t kind, const char* location,
                              const clap_preset_discovery_metadata_receiver* receiver) noexcept {
    auto* self = from(p);
    return self && self->getMetadata(kind, location, receiver);
  };
  mProvider.get_extension = [](const clap_preset_discovery_provider*, const char*) noexcept -> const void* {
    return nullptr;
  };
}

bool IClapPresetProvider::init() noexcept {
  // Once init has succeeded, later calls do nothing; a failed init may be retried, and it resets
  // the preset list and folder first.
  if (mInitialized) return true;
  try {
    InstanceInfo info{mPluginDescriptor, &PresetScanHost(), true};
    // The scan instance lives only inside this try block; names and the file format are copied out
    // before it is destroyed.
    std::unique_ptr<IClapPlugin> scan(mMakePlug(info));
    if (!scan) return false;
    mPresets.clear();
    for (int i = 0; i < scan->NPresets(); ++i) {
      // The load key is the preset's index in decimal, so preset 3 gets "3"; uninitialized slots
      // are skipped, so keys may have gaps.
      if (scan->IsPresetInitialized(i)) mPresets.push_back({scan->GetPresetName(i), std::to_string(i)});
    }
    mFileFolder.clear();
    if (const FilePresetFormat* format = scan->GetFilePresetFormat(); format && format->folder && format->read) {
      mFileFormat = *format;
      mFileFolder = UsableFolder(format->folder());
    }
  } catch (...) {
    return false;
  }
  if (!mPresets.empty()) {
    clap_preset_discovery_location location{};
    location.flags = CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT;
    location.name = "Factory Presets";
    location.kind = CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
    location.location = nullptr;
    // A refused declaration fails the whole init, so the provider is never marked initialized.
    if (!mIndexer->declare_location(mIndexer, &location)) return false;
  }
  if (!mFileFolder.empty()) {
    const clap_preset_discovery_filetype filetype{mFileFormat.fileTypeName, mFileFormat.description,
                                                  mFileFormat.extension};
    // A missing declare_filetype is tolerated, but a refusal aborts init.
    if (mIndexer->declare_filetype && !mIndexer->declare_filetype(mIndexer, &filetype)) return false;
    clap_preset_discovery_location location{};
    location.flags = CLAP_PRESET_DISCOVERY_IS_USER_CONTENT;
    location.name = mFileFormat.locationName;
    location.kind = CLAP_PRESET_DISCOVERY_LOCATION_FILE;
    location.location = mFileFolder.c_str();
    if (!mIndexer->declare_location(mIndexer, &location)) return false;
  }
  mInitialized = true;
  return true;
}

bool IClapPresetProvider::getFileMetadata(const char* path,
                                          const clap_preset_discovery_metadata_receiver* receiver) const noexcept {
  // Files are answered only when a file location was declared in init.
  if (mFileFolder.empty() || !path || !*path) return false;
  std::string name;
  IByteChunk chunk;
  bool readable = false;
  try {
    readable = mFileFormat.read(path, name, chunk);
  } catch (...) {
    readable = false;
  }
  if (!readable) {
    // on_error is optional; the code passed is 0.
    if (receiver->on_error) receiver->on_error(receiver, 0, "not a readable preset file");
    return false;
  }
  // One preset per file: no load key.
  if (!receiver->begin_preset(receiver, name.c_str(), nullptr)) return false;
  const clap_universal_plugin_id pluginId{"clap", mPluginDescriptor->id};
  receiver->add_plugin_id(receiver, &pluginId);
  if (receiver->set_flags) receiver->set_flags(receiver, CLAP_PRESET_DISCOVERY_IS_USER_CONTENT);
  return true;
}

bool IClapPresetProvider::getMetadata(uint32_t locationKind, const char* location,
                                      const clap_preset_discovery_metadata_receiver* receiver) noexcept {
  // begin_preset and add_plugin_id are required for both location kinds; set_flags is optional.
  if (!mInitialized || !receiver || !receiver->begin_preset || !receiver->add_plugin_id) return false;
  if (locationKind == CLAP_PRESET_DISCOVERY_LOCATION_FILE) return getFileMetadata(location, receiver);
  // The plugin location was declared with a null location, so only that exact pair is accepted.
  if (locationKind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || location != nullptr) return false;
  const clap_universal_plugin_id pluginId{"clap", mPluginDescriptor->id};
  for (const Preset& preset : mPresets) {
    // begin_preset returning false stops the listing and makes the whole call fail.
    if (!receiver->begin_preset(receiver, preset.name.c_str(), preset.loadKey.c_str())) return false;
    receiver->add_plugin_id(receiver, &pluginId);
    if (receiver->set_flags) receiver->set_flags(receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
  }
  return true;
}

namespace entry {
const clap_preset_discovery_factory& PresetDiscoveryFactory() { return gPresetFactory; }
}  // namespace entry

}  // namespace trellis
