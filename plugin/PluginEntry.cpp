// What the module entry publishes about Vantor, and the one place that
// constructs an instance.
#include <pthread.h>

#include <memory>

#include "plugin/vantor.h"
#include "trellis/clap/InstanceInfo.h"

namespace trellis {

namespace {
const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_COMPRESSOR,
                                 CLAP_PLUGIN_FEATURE_STEREO, nullptr};
}

const PluginIdentity kPluginIdentity = {
    "com.quillmereaudio.vantor",
    "Vantor",
    "Quillmere Audio",
    "https://quillmere.audio",
    "4.1.2",
    "Vantor audio plug-in",
    kFeatures,
    "Vantor Factory Presets",
};

IClapPlugin* MakePlug(const InstanceInfo& info) {
  // One instance is constructed at a time in the process. Recursive so that a
  // construction that builds another instance cannot deadlock; priority
  // inheritance so a low-priority thread holding it cannot stall a host's
  // higher-priority one.
  static pthread_mutex_t* mutex = [] {
    static pthread_mutex_t m;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&m, &attr);
    pthread_mutexattr_destroy(&attr);
    return &m;
  }();
  struct Unlock {
    void operator()(pthread_mutex_t* m) const { pthread_mutex_unlock(m); }
  };
  pthread_mutex_lock(mutex);
  std::unique_ptr<pthread_mutex_t, Unlock> hold(mutex);
  return new vantor(info);
}

}  // namespace trellis
