// Host side of preset discovery: indexer, metadata collector and provider lifetime.
#include "host/PresetDiscovery.h"

namespace clapHost {

namespace {
// A null C string becomes an empty std::string, so every callback can copy fields without its own
// null check.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }
PresetIndexer& indexerFrom(const clap_preset_discovery_indexer_t* i) {
  // Recovers the object from the data pointer set to this in the constructor, so the object's
  // address must stay valid while any provider holds the table.
  return *static_cast<PresetIndexer*>(i->indexer_data);
}
MetadataCollector& collectorFrom(const clap_preset_discovery_metadata_receiver_t* r) {
  return *static_cast<MetadataCollector*>(r->receiver_data);
}
}  // namespace

PresetIndexer::PresetIndexer() {
  indexer_.clap_version = CLAP_VERSION;
  indexer_.name = "clapHost indexer";
  indexer_.vendor = "Quillmere Audio";
  indexer_.url = "";
  indexer_.version = "1.0.0";
  indexer_.indexer_data = this;
  // The lambdas capture nothing, which lets them convert to the C function pointers the table
  // needs.
  indexer_.declare_filetype = [](const clap_preset_discovery_indexer_t* i,
                                 const clap_preset_discovery_filetype_t* f) {
    PresetIndexer& self = indexerFrom(i);
    // A null declaration records nothing and returns false; a non-null one is recorded even when
    // acceptDeclarations is false, the return value then reporting the refusal.
    if (f)
      self.filetypes.push_back({text(f->name), text(f->description), text(f->file_extension)});
    return self.acceptDeclarations && f;
  };
  indexer_.declare_location = [](const clap_preset_discovery_indexer_t* i,
                                 const clap_preset_discovery_location_t* l) {
    PresetIndexer& self = indexerFrom(i);
    if (l) {
      DeclaredLocation d{l->flags, text(l->name), l->kind, std::nullopt};
      // A null location string stays nullopt instead of an empty string, so collectAll can pass
      // null back to the provider.
      if (l->location)
        d.location = l->location;
      self.locations.push_back(std::move(d));
    }
    return self.acceptDeclarations && l;
  };
  indexer_.declare_soundpack = [](const clap_preset_discovery_indexer_t* i,
                                  const clap_preset_discovery_soundpack_t* s) {
    PresetIndexer& self = indexerFrom(i);
    if (s)
      self.soundpacks.push_back({s->flags, text(s->id), text(s->name), text(s->description),
                                 text(s->homepage_url), text(s->vendor), text(s->image_path),
                                 s->release_timestamp});
    return self.acceptDeclarations && s;
  };
  // Every extension query is recorded and answered with null, so the indexer offers no extensions.
  indexer_.get_extension = [](const clap_preset_discovery_indexer_t* i, const char* id) -> const void* {
    indexerFrom(i).extensionRequests.push_back(text(id));
    return nullptr;
  };
}

MetadataCollector::MetadataCollector() {
  // Every callback finds this collector through receiver_data.
  receiver_.receiver_data = this;
  receiver_.on_error = [](const clap_preset_discovery_metadata_receiver_t* r, int32_t osError,
                          const char* message) { collectorFrom(r).errors.emplace_back(osError, text(message)); };
  receiver_.begin_preset = [](const clap_preset_discovery_metadata_receiver_t* r, const char* name,
                              const char* loadKey) {
    MetadataCollector& self = collectorFrom(r);
    // Once presets reaches stopAfter, begin_preset refuses; with stopAfter 2, the third call
    // returns false and presets keeps two entries.
    if (self.stopAfter && self.presets.size() >= *self.stopAfter)
      return false;
    DiscoveredPreset p;
    if (name)
      p.name = name;
    if (loadKey)
      p.loadKey = loadKey;
    self.presets.push_back(std::move(p));
    return true;
  };
  receiver_.add_plugin_id = [](const clap_preset_discovery_metadata_receiver_t* r,
                               const clap_universal_plugin_id_t* id) {
    // Metadata always goes to the most recently begun preset; a null id is ignored.
    if (auto* p = collectorFrom(r).current(); p && id)
      p->pluginIds.emplace_back(text(id->abi), text(id->id));
  };
  receiver_.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver_t* r, const char* id) {
    if (auto* p = collectorFrom(r).current())
      p->soundpackId = text(id);
  };
  receiver_.set_flags = [](const clap_preset_discovery_metadata_receiver_t* r, uint32_t flags) {
    if (auto* p = collectorFrom(r).current())
      p->flags = flags;
  };
  receiver_.add_creator = [](const clap_preset_discovery_metadata_receiver_t* r, const char* creator) {
    if (auto* p = collectorFrom(r).current())
      p->creators.push_back(text(creator));
  };
  receiver_.set_description = [](const clap_preset_discovery_metadata_receiver_t* r, const char* d) {
    if (auto* p = collectorFrom(r).current())
      p->description = text(d);
  };
  receiver_.set_timestamps = [](const clap_preset_discovery_metadata_receiver_t* r, clap_timestamp created,
                                clap_timestamp modified) {
    if (auto* p = collectorFrom(r).current()) {
      p->creationTime = created;
      p->modificationTime = modified;
    }
  };
  receiver_.add_feature = [](const clap_preset_discovery_metadata_receiver_t* r, const char* feature) {
    if (auto* p = collectorFrom(r).current())
      p->features.push_back(text(feature));
  };
  receiver_.add_extra_info = [](const clap_preset_discovery_metadata_receiver_t* r, const char* key,
                                const char* value) {
    if (auto* p = collectorFrom(r).current())
      p->extraInfo[text(key)] = text(value);
  };
}

DiscoveredPreset* MetadataCollector::current() {
  // Calls made before any begin_preset are counted in callsOutsidePreset and their data dropped.
  if (presets.empty()) {
    ++callsOutsidePreset;
    return nullptr;
  }
  return &presets.back();
}

std::unique_ptr<PresetProvider> PresetProvider::create(std::shared_ptr<Module> module, PresetIndexer& indexer,
                                                       const std::string& providerId, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<PresetProvider> {
    if (error)
      *error = why;
    return nullptr;
  };
  if (!module)
    return fail("no module");
  const clap_preset_discovery_factory_t* factory = module->presetDiscoveryFactory();
  if (!factory)
    return fail("module has no preset-discovery factory");
  std::string id = providerId;
  if (id.empty()) {
    // count is checked before asking for descriptor 0, so an empty factory is never indexed.
    const auto* descriptor = factory->count(factory) > 0 ? factory->get_descriptor(factory, 0) : nullptr;
    if (!descriptor || !descriptor->id)
      return fail("preset-discovery factory lists no provider");
    id = descriptor->id;
  }
  const clap_preset_discovery_provider_t* provider = factory->create(factory, indexer.clap(), id.c_str());
  if (!provider)
    return fail("create failed for provider " + id);
  if (!provider->init(provider)) {
    // A provider whose init failed is destroyed before returning, so the caller never sees it.
    provider->destroy(provider);
    return fail("init failed for provider " + id);
  }
  // The module pointer is kept so the library stays loaded while the provider lives.
  return std::unique_ptr<PresetProvider>(new PresetProvider(std::move(module), indexer, provider));
}

PresetProvider::PresetProvider(std::shared_ptr<Module> module, PresetIndexer& indexer,
                               const clap_preset_discovery_provider_t* provider)
    : module_(std::move(module)), indexer_(indexer), provider_(provider) {}

// Members are destroyed after this body, so destroy runs before the module can be unloaded.
PresetProvider::~PresetProvider() { provider_->destroy(provider_); }

bool PresetProvider::getMetadata(uint32_t locationKind, const char* location, MetadataCollector& collector) const {
  return provider_->get_metadata(provider_, locationKind, location, collector.clap());
}

bool PresetProvider::collectAll(MetadataCollector& collector) const {
  bool ok = true;
  for (const auto& l : indexer_.locations)
    ok = getMetadata(l.kind, l.location ? l.location->c_str() : nullptr, collector) && ok;
  return ok;
}

}  // namespace clapHost
