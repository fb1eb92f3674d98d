/* Preset discovery: the factory creates providers; a provider declares where its presets
   live to the host's indexer and reports each preset's metadata to a receiver. */
#pragma once

#include "trellis/clap/abi/private/macros.h"
#include "trellis/clap/abi/timestamp.h"
#include "trellis/clap/abi/universal-plugin-id.h"
#include "trellis/clap/abi/version.h"

// Hosts that understand 1.2 ask for the first id; older ones for the draft id.
static const CLAP_CONSTEXPR char CLAP_PRESET_DISCOVERY_FACTORY_ID[] =
   "clap.preset-discovery-factory/2";
static const CLAP_CONSTEXPR char CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] =
   "clap.preset-discovery-factory/draft-2";

#ifdef __cplusplus
extern "C" {
#endif

enum clap_preset_discovery_location_kind {
   // The location is a path to a preset file or a directory.
   CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,

   // The presets live inside the plug-in; the location is null.
   CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};

enum clap_preset_discovery_flags {
   CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1 << 0,
   CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1 << 1,
   CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1 << 2,
   CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1 << 3,
};

// Receives the metadata of the presets of one location. Owned by the host.
typedef struct clap_preset_discovery_metadata_receiver {
   void *receiver_data;  // reserved for the host

   // The provider met an error reading the location.
   void(CLAP_ABI *on_error)(const struct clap_preset_discovery_metadata_receiver *receiver,
                            int32_t os_error,
                            const char *error_message);

   // Starts a preset. `name` may be null for a single-preset file; `load_key` identifies
   // a preset inside a container (or the plug-in). Returns false to stop.
   bool(CLAP_ABI *begin_preset)(const struct clap_preset_discovery_metadata_receiver *receiver,
                                const char *name,
                                const char *load_key);

   // Adds a plug-in the preset can be loaded into (at least one per preset).
   void(CLAP_ABI *add_plugin_id)(const struct clap_preset_discovery_metadata_receiver *receiver,
                                 const clap_universal_plugin_id_t *plugin_id);

   void(CLAP_ABI *set_soundpack_id)(
      const struct clap_preset_discovery_metadata_receiver *receiver, const char *soundpack_id);

   // clap_preset_discovery_flags; the location's flags apply when not called.
   void(CLAP_ABI *set_flags)(const struct clap_preset_discovery_metadata_receiver *receiver,
                             uint32_t flags);

   void(CLAP_ABI *add_creator)(const struct clap_preset_discovery_metadata_receiver *receiver,
                               const char *creator);

   void(CLAP_ABI *set_description)(
      const struct clap_preset_discovery_metadata_receiver *receiver, const char *description);

   // CLAP_TIMESTAMP_UNKNOWN when unknown.
   void(CLAP_ABI *set_timestamps)(const struct clap_preset_discovery_metadata_receiver *receiver,
                                  clap_timestamp creation_time,
                                  clap_timestamp modification_time);

   void(CLAP_ABI *add_feature)(const struct clap_preset_discovery_metadata_receiver *receiver,
                               const char *feature);

   void(CLAP_ABI *add_extra_info)(const struct clap_preset_discovery_metadata_receiver *receiver,
                                  const char *key,
                                  const char *value);
} clap_preset_discovery_metadata_receiver_t;

typedef struct clap_preset_discovery_filetype {
   const char *name;
   const char *description;  // optional

   // Without the dot; empty or null matches every file.
   const char *file_extension;
} clap_preset_discovery_filetype_t;

typedef struct clap_preset_discovery_location {
   uint32_t flags;        // clap_preset_discovery_flags
   const char *name;      // name of this location
   uint32_t kind;         // clap_preset_discovery_location_kind
   const char *location;  // path for FILE, null for PLUGIN
} clap_preset_discovery_location_t;

typedef struct clap_preset_discovery_soundpack {
   uint32_t flags;          // clap_preset_discovery_flags
   const char *id;          // sound pack identifier
   const char *name;        // name of this sound pack
   const char *description; // optional
   const char *homepage_url;  // optional
   const char *vendor;      // optional
   const char *image_path;  // optional, absolute path
   clap_timestamp release_timestamp;  // CLAP_TIMESTAMP_UNKNOWN when unknown
} clap_preset_discovery_soundpack_t;

typedef struct clap_preset_discovery_provider_descriptor {
   clap_version_t clap_version;
   const char *id;      // see the plug-in id convention
   const char *name;    // displayable provider name
   const char *vendor;  // optional
} clap_preset_discovery_provider_descriptor_t;

// A provider, created by the factory for one indexer. [main-thread] unless stated.
typedef struct clap_preset_discovery_provider {
   const clap_preset_discovery_provider_descriptor_t *desc;

   void *provider_data;  // reserved for the provider

   // Declares filetypes, locations and soundpacks to the indexer.
   bool(CLAP_ABI *init)(const struct clap_preset_discovery_provider *provider);

   void(CLAP_ABI *destroy)(const struct clap_preset_discovery_provider *provider);

   // Reports the presets of one location (kind and path as declared) to the receiver.
   bool(CLAP_ABI *get_metadata)(const struct clap_preset_discovery_provider *provider,
                                uint32_t location_kind,
                                const char *location,
                                const clap_preset_discovery_metadata_receiver_t *metadata_receiver);

   const void *(CLAP_ABI *get_extension)(const struct clap_preset_discovery_provider *provider,
                                         const char *extension_id);
} clap_preset_discovery_provider_t;

// The host's side of discovery, handed to the factory. Owned by the host.
typedef struct clap_preset_discovery_indexer {
   clap_version_t clap_version;
   const char *name;     // e.g. "Bitwig Studio"
   const char *vendor;   // optional
   const char *url;      // optional
   const char *version;  // optional

   void *indexer_data;  // reserved for the host

   // Each returns false if the declaration is refused.
   bool(CLAP_ABI *declare_filetype)(const struct clap_preset_discovery_indexer *indexer,
                                    const clap_preset_discovery_filetype_t *filetype);
   bool(CLAP_ABI *declare_location)(const struct clap_preset_discovery_indexer *indexer,
                                    const clap_preset_discovery_location_t *location);
   bool(CLAP_ABI *declare_soundpack)(const struct clap_preset_discovery_indexer *indexer,
                                     const clap_preset_discovery_soundpack_t *soundpack);

   const void *(CLAP_ABI *get_extension)(const struct clap_preset_discovery_indexer *indexer,
                                         const char *extension_id);
} clap_preset_discovery_indexer_t;

// Every method must be thread-safe.
typedef struct clap_preset_discovery_factory {
   uint32_t(CLAP_ABI *count)(const struct clap_preset_discovery_factory *factory);

   // Returns null on a bad index.
   const clap_preset_discovery_provider_descriptor_t *(CLAP_ABI *get_descriptor)(
      const struct clap_preset_discovery_factory *factory, uint32_t index);

   // Returns null on error. The provider is not initialised: the host calls provider->init().
   const clap_preset_discovery_provider_t *(CLAP_ABI *create)(
      const struct clap_preset_discovery_factory *factory,
      const clap_preset_discovery_indexer_t *indexer,
      const char *provider_id);
} clap_preset_discovery_factory_t;

#ifdef __cplusplus
}
#endif
