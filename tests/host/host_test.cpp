// The host object as a plug-in sees it: extensions present, absent or partial, the call
// log, thread identity and the callback request.
#include "host/Host.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Goes through the host's own get_extension callback and casts the result. It is null for an
// absent id, so callers that dereference it rely on the extension being present.
template <class Table>
const Table* ext(const clapHost::Host& host, const char* id) {
  return static_cast<const Table*>(host.clap()->get_extension(host.clap(), id));
}

TEST(Host, IdentityAndVersion) {
  clapHost::Host host;
  host.setIdentity("Renderer", "Quillmere Audio", "https://example.com", "2.0");
  const clap_host_t* h = host.clap();
  EXPECT_STREQ(h->name, "Renderer");
  EXPECT_STREQ(h->version, "2.0");
  // The reported CLAP version is exactly 1.2.10 and does not depend on setIdentity.
  EXPECT_EQ(h->clap_version.major, 1u);
  EXPECT_EQ(h->clap_version.minor, 2u);
  EXPECT_EQ(h->clap_version.revision, 10u);
}

TEST(Host, ExtensionsCanBeRemovedOrPartial) {
  clapHost::Host host;
  for (const char* id : {CLAP_EXT_LOG, CLAP_EXT_THREAD_CHECK, CLAP_EXT_PARAMS, CLAP_EXT_LATENCY, CLAP_EXT_TAIL,
                         CLAP_EXT_GUI, CLAP_EXT_PRESET_LOAD, CLAP_EXT_PRESET_LOAD_COMPAT, CLAP_EXT_TRACK_INFO,
                         CLAP_EXT_AUDIO_PORTS, CLAP_EXT_NOTE_PORTS})
    EXPECT_NE(host.clap()->get_extension(host.clap(), id), nullptr) << id;
  // An unknown id gives null, not some default table.
  EXPECT_EQ(host.clap()->get_extension(host.clap(), "clap.unknown"), nullptr);

  // Removing the extension makes get_extension return null. Nulling one entry of paramsTable
  // instead still returns the table, but with that function missing.
  host.setExtensionPresent(CLAP_EXT_LOG, false);
  host.paramsTable.request_flush = nullptr;
  EXPECT_EQ(ext<clap_host_log_t>(host, CLAP_EXT_LOG), nullptr);
  const auto* params = ext<clap_host_params_t>(host, CLAP_EXT_PARAMS);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->request_flush, nullptr);
  EXPECT_NE(params->rescan, nullptr);

  // Ids are recorded in query order; the params query came after the log query, so it is last.
  const auto requests = host.extensionRequests();
  EXPECT_EQ(requests.back(), CLAP_EXT_PARAMS);
}

TEST(Host, RecordsEachCallWithItsArguments) {
  clapHost::Host host;
  const clap_host_t* h = host.clap();
  h->request_restart(h);
  ext<clap_host_log_t>(host, CLAP_EXT_LOG)->log(h, CLAP_LOG_HOST_MISBEHAVING, "bad call");
  ext<clap_host_params_t>(host, CLAP_EXT_PARAMS)->rescan(h, CLAP_PARAM_RESCAN_VALUES);
  ext<clap_host_params_t>(host, CLAP_EXT_PARAMS)->request_flush(h);
  ext<clap_host_latency_t>(host, CLAP_EXT_LATENCY)->changed(h);
  // With acceptResize false, request_resize answers false, and the call is still recorded.
  host.acceptResize = false;
  EXPECT_FALSE(ext<clap_host_gui_t>(host, CLAP_EXT_GUI)->request_resize(h, 1400, 498));
  // A null location is written as "(null)".
  ext<clap_host_preset_load_t>(host, CLAP_EXT_PRESET_LOAD)->loaded(h, 1, nullptr, "12");

  // Each line is the call name and then its arguments separated by spaces; the log severity
  // appears by its hyphenated name.
  const std::vector<std::string> expected = {
      "request_restart",         "log: host-misbehaving bad call", "params.rescan 1",
      "params.request_flush",    "latency.changed",                "gui.request_resize 1400 498",
      "preset-load.loaded 1 (null) 12"};
  EXPECT_EQ(host.calls().lines(), expected);
  EXPECT_EQ(host.calls().count("gui.request_resize"), 1u);
  // "params" does not match "params.rescan" or "params.request_flush".
  EXPECT_EQ(host.calls().count("params"), 0u) << "a prefix matches whole words only";
  // Only the log extension's call lands in logMessages, not the other recorded calls.
  ASSERT_EQ(host.logMessages().size(), 1u);
  EXPECT_EQ(host.logMessages()[0].severity, CLAP_LOG_HOST_MISBEHAVING);
}

TEST(Host, ThreadCheckFollowsTheMarkedThreads) {
  clapHost::Host host;
  const auto* check = ext<clap_host_thread_check_t>(host, CLAP_EXT_THREAD_CHECK);
  const clap_host_t* h = host.clap();
  // The test's main thread counts as main and, unmarked, not as audio.
  EXPECT_TRUE(check->is_main_thread(h));
  EXPECT_FALSE(check->is_audio_thread(h));

  bool workerMain = true, workerAudio = false;
  std::thread worker([&] {
    // The scope marks only the worker as audio for its lifetime; the worker is not the main
    // thread.
    clapHost::AudioThreadScope audio(host);
    workerMain = check->is_main_thread(h);
    workerAudio = check->is_audio_thread(h);
  });
  worker.join();
  EXPECT_FALSE(workerMain);
  EXPECT_TRUE(workerAudio);
  // Checked from the main thread after the join.
  EXPECT_FALSE(check->is_audio_thread(h)) << "the scope ended";
}

TEST(Host, CallbackRequestIsTakenOnce) {
  clapHost::Host host;
  // The join orders the request before the take. takeCallbackRequest reports the flag and clears
  // it, so the second take finds nothing.
  std::thread other([&] { host.clap()->request_callback(host.clap()); });
  other.join();
  EXPECT_TRUE(host.takeCallbackRequest());
  EXPECT_FALSE(host.takeCallbackRequest());
}

TEST(Host, TrackInfoAnswerIsConfigurable) {
  clapHost::Host host;
  host.trackInfo.audioChannelCount = 1;
  host.trackInfo.audioPortType = CLAP_PORT_MONO;
  // Copied into info.name cut to CLAP_NAME_SIZE - 1 characters plus the terminator.
  host.trackInfo.name = std::string(300, 'x');  // longer than the field
  clap_track_info_t info;
  ASSERT_TRUE(ext<clap_host_track_info_t>(host, CLAP_EXT_TRACK_INFO)->get(host.clap(), &info));
  EXPECT_EQ(info.audio_channel_count, 1);
  EXPECT_STREQ(info.audio_port_type, "mono");
  EXPECT_EQ(std::string(info.name).size(), CLAP_NAME_SIZE - 1u);

  // With succeeds false, get answers false.
  host.trackInfo.succeeds = false;
  EXPECT_FALSE(ext<clap_host_track_info_t>(host, CLAP_EXT_TRACK_INFO)->get(host.clap(), &info));
}

}  // namespace
