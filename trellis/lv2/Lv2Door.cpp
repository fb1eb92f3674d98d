#include "trellis/lv2/Lv2Door.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "trellis/clap/InstanceInfo.h"

namespace trellis::lv2 {

namespace {

// A host that names no block length still gets blocks of any length: the
// instance cuts longer ones into pieces of this size.
constexpr uint32_t kDefaultMaxBlock = 8192;

const void* Feature(const LV2_Feature* const* features, const char* uri) {
  if (!features) return nullptr;
  for (const LV2_Feature* const* f = features; *f; ++f)
    if ((*f)->URI && !std::strcmp((*f)->URI, uri)) return (*f)->data;
  return nullptr;
}

// bufsz:maxBlockLength, else bufsz:nominalBlockLength, from the options the
// host passes at instantiation; 0 when it names neither.
uint32_t BlockLengthOption(const LV2_Options_Option* options, LV2_URID_Map* map) {
  if (!options || !map) return 0;
  const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
  const LV2_URID maxKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
  const LV2_URID nominalKey = map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength);
  uint32_t maxBlock = 0, nominal = 0;
  for (const LV2_Options_Option* o = options; o->key != 0; ++o) {
    if (o->type != intType || o->size != sizeof(int32_t) || !o->value) continue;
    const int32_t v = *static_cast<const int32_t*>(o->value);
    if (v <= 0) continue;
    if (o->key == maxKey) maxBlock = static_cast<uint32_t>(v);
    if (o->key == nominalKey) nominal = static_cast<uint32_t>(v);
  }
  return maxBlock ? maxBlock : nominal;
}

}  // namespace

struct Door::EventList {
  static uint32_t Size(const clap_input_events* list) noexcept {
    return static_cast<const Door*>(list->ctx)->mEventCount;
  }
  static const clap_event_header* Get(const clap_input_events* list, uint32_t index) noexcept {
    const Door* door = static_cast<const Door*>(list->ctx);
    return index < door->mEventCount ? &door->mEvents[index].header : nullptr;
  }
  static bool Discard(const clap_output_events*, const clap_event_header*) noexcept { return true; }
};

Door* Door::Create(const Edition& edition, double sampleRate, const char*, const LV2_Feature* const* features) {
  auto* map = static_cast<LV2_URID_Map*>(const_cast<void*>(Feature(features, LV2_URID__map)));
  auto* log = static_cast<LV2_Log_Log*>(const_cast<void*>(Feature(features, LV2_LOG__log)));
  // Without urid:map there are no log message types either: messages then
  // go to stderr.
  LV2_Log_Logger logger{};
  lv2_log_logger_init(&logger, map, map ? log : nullptr);
  // The CLAP edition refuses to activate at such a rate; here the only
  // place to refuse is now.
  if (!std::isfinite(sampleRate) || !(sampleRate > 0.0)) {
    lv2_log_error(&logger, "%s: refused sample rate %g\n", edition.name, sampleRate);
    return nullptr;
  }
  const auto* options = static_cast<const LV2_Options_Option*>(Feature(features, LV2_OPTIONS__options));
  uint32_t maxBlock = BlockLengthOption(options, map);
  if (maxBlock == 0) maxBlock = kDefaultMaxBlock;
  try {
    std::unique_ptr<Door> door(new Door(edition, sampleRate, maxBlock, map, logger));
    if (!door->mPlugin) return nullptr;
    const auto* queueDraw = static_cast<const InlineDisplayQueueDraw*>(Feature(features, kQueueDrawUri));
    if (queueDraw && queueDraw->queue_draw) door->mQueueDraw = queueDraw;
    return door.release();
  } catch (...) {
    lv2_log_error(&logger, "%s: the instance could not be created\n", edition.name);
    return nullptr;
  }
}

Door::Door(const Edition& edition, double sampleRate, uint32_t maxBlock, LV2_URID_Map* map,
           const LV2_Log_Logger& logger)
    : mEdition(edition),
      mLayout(LayoutOf(edition, 0)),
      mSampleRate(sampleRate),
      mMaxBlock(maxBlock),
      mHost(logger) {
  // A host without urid:map (lv2apply, for one) gets everything but the
  // state, whose properties are keyed by URIDs.
  if (map) {
    mChunkType = map->map(map->handle, LV2_ATOM__Chunk);
    mStateKey = map->map(map->handle, kStateKeyUri);
    mPresetStateKey = map->map(map->handle, kPresetStateKeyUri);
  }

  mDescriptor = DescriptorOf(kPluginIdentity, edition.name);

  InstanceInfo info{&mDescriptor, mHost.clap(), false};
  IClapPlugin* plugin = MakePlug(info);
  if (!plugin) return;
  const clap_plugin* clap = plugin->clapPlugin();
  if (!clap->init(clap)) {
    clap->destroy(clap);
    return;
  }
  const auto* configs =
      static_cast<const clap_plugin_audio_ports_config*>(clap->get_extension(clap, CLAP_EXT_AUDIO_PORTS_CONFIG));
  if (!configs || !configs->select(clap, edition.clapConfigId)) {
    lv2_log_error(&mHost.logger(), "%s: the instance has no such port configuration\n", edition.name);
    clap->destroy(clap);
    return;
  }
  mPlugin = plugin;
  mClap = clap;
  mState = static_cast<const clap_plugin_state*>(clap->get_extension(clap, CLAP_EXT_STATE));
  mStateContext = static_cast<const clap_plugin_state_context*>(clap->get_extension(clap, CLAP_EXT_STATE_CONTEXT));
  mRender = static_cast<const clap_plugin_render*>(clap->get_extension(clap, CLAP_EXT_RENDER));

  const PortLayout layout = LayoutOf(edition, plugin->NParams());
  mLayout = layout;
  const auto channels = static_cast<size_t>(edition.channels);
  const auto nParams = static_cast<size_t>(layout.nParams);
  mControlIn.assign(nParams, nullptr);
  mMeterPorts.assign(static_cast<size_t>(layout.MeterCount()), nullptr);
  mMainIn.assign(channels, nullptr);
  mMainOut.assign(channels, nullptr);
  mSidechain.assign(channels, nullptr);
  mPortSlots.assign(static_cast<size_t>(layout.Count()), nullptr);
  for (size_t i = 0; i < nParams; ++i) mPortSlots[i] = &mControlIn[i];
  mPortSlots[static_cast<size_t>(layout.Latency())] = &mLatencyPort;
  mPortSlots[static_cast<size_t>(layout.FreeWheel())] = &mFreeWheelPort;
  for (size_t m = 0; m < mMeterPorts.size(); ++m)
    mPortSlots[static_cast<size_t>(layout.FirstMeter()) + m] = &mMeterPorts[m];
  for (size_t c = 0; c < channels; ++c) {
    mPortSlots[static_cast<size_t>(layout.FirstAudioIn()) + c] = &mMainIn[c];
    mPortSlots[static_cast<size_t>(layout.FirstAudioOut()) + c] = &mMainOut[c];
    mPortSlots[static_cast<size_t>(layout.FirstSidechain()) + c] = &mSidechain[c];
  }
  mPortCount = static_cast<uint32_t>(mPortSlots.size());
  // A port the host starts at the default changes nothing.
  mLastPortBits.assign(nParams, 0);
  for (size_t i = 0; i < nParams; ++i) {
    const auto value = static_cast<float>(plugin->GetParam(static_cast<int>(i))->Value());
    std::memcpy(&mLastPortBits[i], &value, sizeof value);
  }

  mEvents.assign(nParams, clap_event_param_value{});
  mMeterLevels.assign(static_cast<size_t>(std::max(1, layout.MeterCount())), 0.0f);
  mFramesPerDrawCheck = static_cast<uint32_t>(sampleRate / kDrawChecksPerSecond);

  mInputs[0].data32 = mMainIn.data();
  mInputs[0].channel_count = static_cast<uint32_t>(channels);
  mInputs[1].data32 = mSidechain.data();
  mInputs[1].channel_count = static_cast<uint32_t>(channels);
  mOutputs[0].data32 = mMainOut.data();
  mOutputs[0].channel_count = static_cast<uint32_t>(channels);
  mInEvents = {this, EventList::Size, EventList::Get};
  mOutEvents = {this, EventList::Discard};
  mProcess.steady_time = -1;
  mProcess.transport = nullptr;
  mProcess.audio_inputs = mInputs;
  mProcess.audio_outputs = mOutputs;
  mProcess.audio_outputs_count = 1;
  mProcess.in_events = &mInEvents;
  mProcess.out_events = &mOutEvents;
}

Door::~Door() {
  if (mClap) mClap->destroy(mClap);  // stops and deactivates first when needed
}

void Door::Activate() noexcept {
  if (mActive) return;
  if (!mClap->activate(mClap, mSampleRate, 1, mMaxBlock)) {
    lv2_log_error(&mHost.logger(), "%s: activation failed\n", mEdition.name);
    return;
  }
  mClap->start_processing(mClap);
  mActive = true;
}

void Door::Deactivate() noexcept {
  if (!mActive) return;
  mClap->stop_processing(mClap);
  mClap->deactivate(mClap);
  mActive = false;
}

void Door::SwitchFreeWheeling(bool on) noexcept {
  mFreeWheeling = on;
  // The CLAP edition learns the render mode before an activation or a reset;
  // a reset on the audio thread neither allocates nor locks.
  if (mRender && mRender->set) mRender->set(mClap, on ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME);
  mClap->reset(mClap);
}

void Door::GatherPortChanges() noexcept {
  mEventCount = 0;
  // Locals: AddPortChange cannot move these arrays, which the compiler would
  // otherwise read anew for every port.
  const float* const* ports = mControlIn.data();
  uint32_t* const last = mLastPortBits.data();
  const size_t n = mControlIn.size();
  for (size_t i = 0; i < n; ++i) {
    const float* port = ports[i];
    if (!port) continue;
    // Bitwise, so a port stuck at NaN is looked at once, not every block.
    uint32_t bits;
    std::memcpy(&bits, port, sizeof bits);
    if (bits == last[i]) [[likely]]
      continue;
    last[i] = bits;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    AddPortChange(static_cast<int>(i), value);
  }
}

void Door::AddPortChange(int index, float v) noexcept {
  if (!std::isfinite(v)) return;
  const IParam* param = mPlugin->GetParam(index);
  const double x = std::clamp(static_cast<double>(v), param->GetMin(), param->GetMax());
  // The CLAP edition sees continuous parameters normalised, the others in
  // their steps.
  const bool continuous = param->Type() == kParamTypeDouble;
  // A port that only shows, as a float, what the instance holds changes
  // nothing: after a restored state, an editor's preset load or any value
  // the port cannot carry exactly, the instance keeps the exact value.
  const double held = param->Value();
  if (continuous ? static_cast<float>(x) == static_cast<float>(held) : std::round(x) == held) return;
  clap_event_param_value& ev = mEvents[mEventCount++];
  ev = clap_event_param_value{};
  ev.header.size = sizeof(ev);
  ev.header.time = 0;
  ev.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  ev.header.type = CLAP_EVENT_PARAM_VALUE;
  ev.param_id = static_cast<clap_id>(index);
  ev.note_id = -1;
  ev.port_index = -1;
  ev.channel = -1;
  ev.key = -1;
  ev.value = continuous ? param->ToNormalized(x) : std::round(x);
}

void Door::Run(uint32_t nFrames) noexcept {
  if (!mActive) [[unlikely]] {
    for (float* out : mMainOut)
      if (out) std::fill(out, out + nFrames, 0.0f);
    return;
  }
  const float freeWheel = mFreeWheelPort ? *mFreeWheelPort : 0.0f;
  if ((freeWheel > 0.5f) != mFreeWheeling && std::isfinite(freeWheel)) [[unlikely]]
    SwitchFreeWheeling(freeWheel > 0.5f);
  GatherPortChanges();

  // A sidechain the host left unconnected is no sidechain: the instance gets
  // only its main input, whatever the Sidechain switch says.
  bool sidechain = true;
  for (const float* channel : mSidechain) sidechain = sidechain && channel;
  mProcess.frames_count = nFrames;
  mProcess.audio_inputs_count = sidechain ? 2 : 1;
  mClap->process(mClap, &mProcess);

  WriteOutputPorts();
  if (mQueueDraw) RequestDrawIfChanged(nFrames);
}

void Door::WriteOutputPorts() noexcept {
  if (mLatencyPort) *mLatencyPort = static_cast<float>(mPlugin->LatencyInEffect());
  const size_t count = mMeterPorts.size();
  const int given = mPlugin->MeterLevels(mMeterLevels.data(), static_cast<int>(count));
  // Meters the instance does not fill read as silent.
  if (static_cast<size_t>(std::max(given, 0)) < count) [[unlikely]]
    std::fill(mMeterLevels.begin() + std::max(given, 0), mMeterLevels.end(), 0.0f);
  float* const* ports = mMeterPorts.data();
  const float* levels = mMeterLevels.data();
  for (size_t m = 0; m < count; ++m)
    if (ports[m]) *ports[m] = levels[m];
}

void Door::RequestDrawIfChanged(uint32_t nFrames) noexcept {
  if (mFreeWheeling) return;
  mFramesSinceDrawCheck += nFrames;
  if (mFramesSinceDrawCheck < mFramesPerDrawCheck) return;
  const uint32_t frames = mFramesSinceDrawCheck;
  mFramesSinceDrawCheck = 0;
  if (mPlugin->StripPictureChanged(frames)) mQueueDraw->queue_draw(mQueueDraw->handle);
}

InlineDisplayImage* Door::RenderInlineDisplay(uint32_t width, uint32_t maxHeight) noexcept {
  const StripPicture* picture = mPlugin->RenderStripPicture(width, maxHeight);
  if (!picture || !picture->pixels) return nullptr;
  // The host reads the pixels only.
  mInlineImage = {const_cast<unsigned char*>(picture->pixels), picture->width, picture->height, picture->strideBytes};
  return &mInlineImage;
}

namespace {

struct ByteSink {
  std::vector<uint8_t> bytes;
  static int64_t Write(const clap_ostream* stream, const void* data, uint64_t size) noexcept {
    auto* self = static_cast<ByteSink*>(stream->ctx);
    try {
      const auto* p = static_cast<const uint8_t*>(data);
      self->bytes.insert(self->bytes.end(), p, p + size);
    } catch (...) {
      return -1;
    }
    return static_cast<int64_t>(size);
  }
};

struct ByteSource {
  const uint8_t* data;
  size_t size;
  size_t read = 0;
  static int64_t Read(const clap_istream* stream, void* buffer, uint64_t size) noexcept {
    auto* self = static_cast<ByteSource*>(stream->ctx);
    const size_t n = std::min<size_t>(static_cast<size_t>(size), self->size - self->read);
    std::memcpy(buffer, self->data + self->read, n);
    self->read += n;
    return static_cast<int64_t>(n);
  }
};

}  // namespace

LV2_State_Status Door::Save(LV2_State_Store_Function store, LV2_State_Handle handle) noexcept {
  if (!mStateKey) return LV2_STATE_ERR_NO_FEATURE;
  if (!store || !mState || !mState->save) return LV2_STATE_ERR_UNKNOWN;
  ByteSink sink;
  const clap_ostream stream{&sink, ByteSink::Write};
  if (!mState->save(mClap, &stream)) return LV2_STATE_ERR_UNKNOWN;
  return store(handle, mStateKey, sink.bytes.data(), sink.bytes.size(), mChunkType,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Door::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) noexcept {
  if (!mStateKey) return LV2_STATE_ERR_NO_FEATURE;
  if (!retrieve || !mState || !mState->load) return LV2_STATE_ERR_UNKNOWN;
  size_t size = 0;
  uint32_t type = 0, flags = 0;
  const void* data = retrieve(handle, mStateKey, &size, &type, &flags);
  // A preset of the bundle carries one setting under a key of its own; it
  // goes to the live A/B compare slot, as a preset does in every edition.
  const bool preset = !data && mStateContext && mStateContext->load;
  if (preset) data = retrieve(handle, mPresetStateKey, &size, &type, &flags);
  if (!data) return LV2_STATE_ERR_NO_PROPERTY;
  if (type != mChunkType) {
    lv2_log_warning(&mHost.logger(), "%s: refused a saved state that is not a chunk\n", mEdition.name);
    return LV2_STATE_ERR_BAD_TYPE;
  }
  // The instance checks size and content before it changes anything.
  ByteSource source{static_cast<const uint8_t*>(data), size};
  const clap_istream stream{&source, ByteSource::Read};
  // The ports keep what they show: a port the host leaves alone does not
  // undo the restored values, nor one it sets to them as floats.
  const bool loaded = preset ? mStateContext->load(mClap, &stream, CLAP_STATE_CONTEXT_FOR_PRESET)
                             : mState->load(mClap, &stream);
  return loaded ? LV2_STATE_SUCCESS : LV2_STATE_ERR_UNKNOWN;
}

}  // namespace trellis::lv2
