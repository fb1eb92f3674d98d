// Lifecycle and process loop of the CLAP plug-in object.
#include "trellis/clap/IClapPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "trellis/DenormalGuard.h"

namespace trellis {

namespace {

// Packs "major.minor.patch" into one int with minor and patch in the low two bytes: "2.1.3" gives
// (2<<16)+(1<<8)+3 = 131331. Parts that sscanf does not read stay 0, so "5" gives 327680; null or
// empty text gives 0.
int ParseHostVersion(const char* text) {
  if (!text || !*text) return 0;
  int major = 0, minor = 0, patch = 0;
  std::sscanf(text, "%d.%d.%d", &major, &minor, &patch);
  return (major << 16) + (minor << 8) + patch;
}

}  // namespace

IClapPlugin::IClapPlugin(const InstanceInfo& info, const Config& config)
    : IApiBase(config), IProcessor(config), ClapPluginBase(info.descriptor, info.host), mPresetScan(info.presetScan),
      mEditorWidthPt(config.plugWidth), mEditorHeightPt(config.plugHeight) {
  // Reserving here lets typical blocks of output MIDI and SysEx be stored without the vectors
  // growing on the audio thread.
  mMidiOutput.reserve(512);
  mSysExOutput.reserve(512);
  SetHost(info.host ? info.host->name : nullptr, ParseHostVersion(info.host ? info.host->version : nullptr));
  // Both pointer arrays are sized for the wider route because gather in ProcessChunk fills them
  // once for inputs and again for outputs.
  const int required = std::max(MaxNChannels(ERoute::kInput), MaxNChannels(ERoute::kOutput));
  mFloatChannelPtrs.assign(static_cast<size_t>(required), nullptr);
  mDoubleChannelPtrs.assign(static_cast<size_t>(required), nullptr);
  // At least 1, even when bus 0 declares no channels; ProcessChunk caps the host's first input
  // port count with it.
  mMainInputWidth = std::max(1, MaxNChannelsForBus(ERoute::kInput, 0));
  // One atomic modulation amount per parameter, zeroed. The array always has at least one slot, so
  // it is never zero-length when there are no parameters.
  mModulation = std::make_unique<std::atomic<double>[]>(static_cast<size_t>(std::max(1, NParams())));
  for (int i = 0; i < NParams(); ++i) mModulation[static_cast<size_t>(i)].store(0.0);
}

// The timer goes before the base classes are torn down, so its callbacks do not outlive the
// object.
IClapPlugin::~IClapPlugin() { DestroyTimer(); }

// --- lifecycle ---

bool IClapPlugin::init() noexcept {
  SetDefaultConfig();
  // A preset-scan instance gets no timer.
  if (!mPresetScan) CreateTimer();
  return true;
}

bool IClapPlugin::activate(double sampleRate, uint32_t, uint32_t maxFrames) noexcept {
  // The block size is the host's maximum, capped at kMaxBlockSize. The four scratch buffers get
  // that length so ProcessChunk can point a missing channel at them for any piece ProcessFrames
  // hands it.
  const int blockSize = static_cast<int>(std::min<uint32_t>(maxFrames, kMaxBlockSize));
  SetBlockSize(blockSize);
  mSilence64.assign(static_cast<size_t>(blockSize), 0.0);
  mDiscard64.assign(static_cast<size_t>(blockSize), 0.0);
  mSilence32.assign(static_cast<size_t>(blockSize), 0.0f);
  mDiscard32.assign(static_cast<size_t>(blockSize), 0.0f);
  SetSampleRate(sampleRate);
  OnActivate(true);
  // Every parameter is announced again with the reset source before OnReset, so derived state
  // starts from the current values.
  for (int i = 0; i < NParams(); ++i) OnParamChange(i, kParamSourceReset, -1);
  OnReset();

  const clap_host_tail* tail = hostTail();
  // When the host can hear about tail changes, process reports the tail itself and does no silence
  // tracking of its own.
  mHostSupportsTail = tail && tail->changed;
  if (tail && !tail->changed) hostMisbehaving("clap_host_tail is partially implemented");
  // Silence counting restarts from zero at each activation.
  mSilentSamples = 0;

  // A latency set while inactive, or set while active and waiting for a restart, becomes the
  // reported latency here. The host is told through latency.changed only when the value really
  // differs.
  if (mLatencyPending.load()) {
    const int latency = mPendingLatency.load();
    if (latency != GetLatency()) {
      IProcessor::SetLatency(latency);
      const clap_host_latency* hostLat = hostLatency();
      if (hostLat && hostLat->changed)
        hostLat->changed(host());
      else
        hostMisbehaving("clap_host_latency is partially implemented");
    }
    mLatencyPending = false;
  }
  // Clearing this lets a later SetLatency ask the host for a restart again.
  mRestartRequested = false;
  return true;
}

void IClapPlugin::deactivate() noexcept {
  ClearModulation();
  OnActivate(false);
}

// The gain adjustment is zeroed when processing stops.
void IClapPlugin::stopProcessing() noexcept { mGainAdjustmentDb.store(0.0, std::memory_order_relaxed); }

void IClapPlugin::reset() noexcept {
  ClearModulation();
  OnReset();
}

void IClapPlugin::SetLatency(int samples) {
  // A change is measured against the pending value when there is one. From latency 0,
  // SetLatency(64) leaves 64 pending. A following SetLatency(0) makes the flag false, because 0 is
  // what the host already knows, so no restart is asked for.
  const int current = mLatencyPending.load() ? mPendingLatency.load() : GetLatency();
  if (samples == current) return;
  mPendingLatency = samples;
  // Going back to the latency the host already knows undoes the change: the
  // host has nothing to learn, so nothing is asked of it.
  mLatencyPending = samples != GetLatency();
  // Only an active instance asks now; an inactive one has the change applied by the next activate.
  // The exchange keeps at most one callback queued at a time.
  if (mLatencyPending.load() && isActive() && !mLatencyCallbackQueued.exchange(true)) {
    runOnMainThread([this] {
      mLatencyCallbackQueued = false;
      // Every restart costs the host a deactivate and activate: ask only while
      // the change still stands, and once until the host has restarted (the
      // next activate reports whatever the latency is by then).
      if (isBeingDestroyed() || !mLatencyPending.load() || mPendingLatency.load() == GetLatency()) return;
      // This flag stays set until activate clears it, so repeated changes before the restart ask
      // only once.
      if (mRestartRequested.exchange(true)) return;
      if (host() && host()->request_restart) host()->request_restart(host());
    });
  }
}

void IClapPlugin::SetTailSize(int samples) {
  IProcessor::SetTailSize(samples);
  // The flag is only set for hosts with a complete clap_host_tail; process sends the notice and
  // clears it.
  if (mHostSupportsTail) mTailChanged = true;
}

// --- process ---

void IClapPlugin::ReadTransport(const clap_event_transport* t) noexcept {
  // A null transport leaves the previous block's time info in place. Each field missing from the
  // flags gets a fixed default: tempo 120, 4/4, and -1 for positions.
  if (!t) return;
  TimeInfo& ti = mTimeInfo;
  ti.tempo = (t->flags & CLAP_TRANSPORT_HAS_TEMPO) ? t->tempo : 120.0;
  // Seconds are fixed-point. 1.5 s at 48000 Hz becomes 72000 samples.
  ti.samplePos = (t->flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE)
                      ? static_cast<double>(t->song_pos_seconds) * GetSampleRate() / double(CLAP_SECTIME_FACTOR)
                      : -1.0;
  if (t->flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) {
    // Beats are fixed-point too: a song_pos_beats of 2 × CLAP_BEATTIME_FACTOR gives ppqPos 2.0.
    ti.ppqPos = static_cast<double>(t->song_pos_beats) / double(CLAP_BEATTIME_FACTOR);
    ti.lastBar = static_cast<double>(t->bar_start) / double(CLAP_BEATTIME_FACTOR);
    ti.cycleStart = static_cast<double>(t->loop_start_beats) / double(CLAP_BEATTIME_FACTOR);
    ti.cycleEnd = static_cast<double>(t->loop_end_beats) / double(CLAP_BEATTIME_FACTOR);
  } else {
    ti.ppqPos = ti.lastBar = ti.cycleStart = ti.cycleEnd = -1.0;
  }
  if (t->flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) {
    ti.numerator = t->tsig_num;
    ti.denominator = t->tsig_denom;
  } else {
    ti.numerator = ti.denominator = 4;
  }
  ti.transportIsRunning = (t->flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
  ti.transportLoopEnabled = (t->flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0;
}

clap_process_status IClapPlugin::process(const clap_process* p) noexcept {
  // Buffer arrays are checked only when their count is non-zero; channel pointers inside them are
  // checked later, channel by channel.
  if (!p) return CLAP_PROCESS_ERROR;
  if (p->audio_inputs_count > 0 && !p->audio_inputs) return CLAP_PROCESS_ERROR;
  if (p->audio_outputs_count > 0 && !p->audio_outputs) return CLAP_PROCESS_ERROR;

  DenormalGuard denormals;
  ReadTransport(p->transport);

  IMidiMsg msg;
  while (mMidiMsgsFromEditor.Pop(msg)) ProcessMidiMsg(msg);
  SysExData sysex;
  while (mSysExDataFromEditor.Pop(sysex)) SendSysEx(ISysEx{sysex.offset, sysex.data, sysex.size});

  const int tail = GetTailSize();
  // The plug-in tracks silence itself only when the host has no tail support and the tail is
  // finite and non-zero; the status at the end depends on the same cases.
  const bool trackSilence = !mHostSupportsTail && tail != 0 && tail != kTailInfinite;

  // 64-bit when the first input port carries 64-bit data; with no input
  // channels, the first output port decides.
  bool use64 = false;
  if (p->audio_inputs_count > 0 && p->audio_inputs[0].channel_count > 0)
    use64 = p->audio_inputs[0].data64 != nullptr;
  else if (p->audio_outputs_count > 0 && p->audio_outputs[0].channel_count > 0)
    use64 = p->audio_outputs[0].data64 != nullptr;

  bool silent = true;
  // Scans every active input channel and stops at the first non-zero sample. An inactive sidechain
  // and any null channel count as silent.
  if (trackSilence) {
    for (uint32_t port = 0; port < p->audio_inputs_count && silent; ++port) {
      if (port == kSidechainPort && !mSidechainPortActive.load(std::memory_order_relaxed)) continue;
      const clap_audio_buffer& b = p->audio_inputs[port];
      for (uint32_t c = 0; c < b.channel_count && silent; ++c) {
        for (uint32_t i = 0; i < p->frames_count; ++i) {
          const double x = use64 ? (b.data64 && b.data64[c] ? b.data64[c][i] : 0.0)
                                 : (b.data32 && b.data32[c] ? b.data32[c][i] : 0.0f);
          if (x != 0.0) {
            silent = false;
            break;
          }
        }
      }
    }
  }

  // Parameter events take effect at their own sample: the block is processed
  // in pieces that end where one lands. A time out of order or past the block
  // is clamped into it, so no event is lost and the pieces never go back.
  const uint32_t frames = p->frames_count;
  // The remaining steps run in order: begin the block, process it in pieces with parameter events
  // applied at their samples, mark the last piece, then end the block.
  BeginHostBlock();
  uint32_t processed = 0;
  const clap_input_events* in = p->in_events;
  // A host event list without size or get counts as empty.
  const uint32_t eventCount = in && in->size && in->get ? in->size(in) : 0;
  for (uint32_t i = 0; i < eventCount; ++i) {
    const clap_event_header* header = in->get(in, i);
    if (!header) continue;
    if (frames > 0 && SplitsBlock(header)) {
      // The clamp uses frames - 1, so the last piece always keeps at least one frame. With 256
      // frames and 100 already processed, an event at time 50 applies at 100 with no new piece.
      // One at time 300 splits at 255.
      const uint32_t at = std::clamp(header->time, processed, frames - 1);
      if (at > processed) {
        ProcessFrames(p, processed, at, use64);
        processed = at;
      }
    }
    // The event is applied after the frames before it, so it affects audio only from its own
    // sample on. Events that do not split still go through here, in list order.
    ApplyInputEvent(header);
  }
  // Runs the frames after the last split, or the whole block when no event split it; it does
  // nothing when the split reached the end.
  ProcessFrames(p, processed, frames, use64);
  BeginLastPiece();
  // A zero-frame block still reads events but does not end a host block.
  if (frames > 0) OnHostBlockEnd(static_cast<int>(frames));

  // Runs after processing, so MIDI the processor sent during this block can go out with it.
  ProcessOutputEvents(p->out_events, static_cast<int>(p->frames_count));

  // The tail change is reported from the audio thread, once per change.
  if (mTailChanged) {
    if (hostTail() && hostTail()->changed) hostTail()->changed(host());
    mTailChanged = false;
  }

  if (mHostSupportsTail) return CLAP_PROCESS_TAIL;
  if (tail == 0) return CLAP_PROCESS_CONTINUE_IF_NOT_QUIET;
  if (tail == kTailInfinite) return CLAP_PROCESS_CONTINUE;
  // Tail 4800 with 512-frame silent blocks: after 10 blocks the count is min(5120, 4800) = 4800,
  // so the plug-in asks to sleep. Any non-silent block resets the count.
  if (silent) {
    mSilentSamples = static_cast<int>(std::min<int64_t>(int64_t(mSilentSamples) + p->frames_count, tail));
    return mSilentSamples >= tail ? CLAP_PROCESS_SLEEP : CLAP_PROCESS_CONTINUE;
  }
  mSilentSamples = 0;
  return CLAP_PROCESS_CONTINUE;
}

void IClapPlugin::ProcessFrames(const clap_process* p, uint32_t begin, uint32_t end, bool use64) noexcept {
  // The frame's buffers hold at most the block size the host announced at
  // activation; a longer stretch is processed in pieces of that size.
  const uint32_t blockSize = static_cast<uint32_t>(std::max(1, GetBlockSize()));
  // Begin 0, end 1000 with block size 256 gives pieces of 256, 256, 256 and 232 frames, each with
  // its own offset.
  for (uint32_t offset = begin; offset < end; offset += blockSize) {
    const uint32_t n = std::min(blockSize, end - offset);
    // The last-piece mark comes only for a piece that reaches the end of the host's block.
    if (offset + n == p->frames_count) BeginLastPiece();
    ProcessChunk(p, offset, n, use64);
  }
}

void IClapPlugin::ProcessChunk(const clap_process* p, uint32_t offset, uint32_t nFrames, bool use64) noexcept {
  const int maxIn = MaxNChannels(ERoute::kInput);
  const int maxOut = MaxNChannels(ERoute::kOutput);
  // A missing channel pointer reads as silence (inputs) or is written to a
  // scratch channel (outputs); it never shifts the channels after it.
  double* const silence64 = mSilence64.data();
  float* const silence32 = mSilence32.data();
  double* const discard64 = mDiscard64.data();
  float* const discard32 = mDiscard32.data();

  // An inactive sidechain port counts as one without channels: its buffers are never read.
  const bool sidechainActive = mSidechainPortActive.load(std::memory_order_relaxed);
  // Flattens channels of all ports into one list, capped at maxChannels. A stereo main input and
  // an active stereo sidechain give 4 input channels; with the sidechain inactive, 2.
  auto gather = [&](ERoute route, const clap_audio_buffer* buffers, uint32_t count, int maxChannels) {
    int n = 0;
    for (uint32_t port = 0; port < count; ++port) {
      const clap_audio_buffer& b = buffers[port];
      const bool skipped = route == ERoute::kInput && port == kSidechainPort && !sidechainActive;
      const uint32_t channels = skipped ? 0 : b.channel_count;
      for (uint32_t c = 0; c < channels && n < maxChannels; ++c, ++n) {
        if (use64) {
          // The piece's offset is added to every host pointer; the scratch buffers start at 0,
          // since they hold no data that matters.
          double* ptr = (b.data64 && b.data64[c]) ? b.data64[c] + offset : nullptr;
          mDoubleChannelPtrs[n] = ptr ? ptr : (route == ERoute::kInput ? silence64 : discard64);
        } else {
          float* ptr = (b.data32 && b.data32[c]) ? b.data32[c] + offset : nullptr;
          mFloatChannelPtrs[n] = ptr ? ptr : (route == ERoute::kInput ? silence32 : discard32);
        }
      }
    }
    // Channels that stay connected keep their state: disconnecting clears a
    // channel's whole scratch, sized for the largest block, on every call.
    SetChannelConnections(route, n, maxChannels - n, false);
    // Channels 0 to n-1 are marked connected, then given buffers of nFrames.
    SetChannelConnections(route, 0, n, true);
    if (use64)
      AttachBuffers(route, 0, n, mDoubleChannelPtrs.data(), static_cast<int>(nFrames));
    else
      AttachBuffers(route, 0, n, mFloatChannelPtrs.data(), static_cast<int>(nFrames));
  };
  gather(ERoute::kInput, p->audio_inputs, p->audio_inputs_count, maxIn);
  // Counts only the first input port, capped at the main input width, whatever the sidechain
  // carries; 0 when there are no input ports.
  mMainInputChannels = p->audio_inputs_count > 0
                           ? std::min(static_cast<int>(p->audio_inputs[0].channel_count), mMainInputWidth)
                           : 0;
  gather(ERoute::kOutput, p->audio_outputs, p->audio_outputs_count, maxOut);

  // The literal's type picks the double or float overload, matching the pointer array just filled.
  if (use64)
    ProcessBuffers(0.0, static_cast<int>(nFrames));
  else
    ProcessBuffers(0.0f, static_cast<int>(nFrames));
}

// --- events ---

bool IClapPlugin::IsContinuous(int paramIdx) const noexcept {
  // Only double parameters exchange normalized values with the host; every other type exchanges
  // its plain value.
  return GetParam(paramIdx)->Type() == kParamTypeDouble;
}

bool IClapPlugin::SplitsBlock(const clap_event_header* header) noexcept {
  // Only parameter value and modulation events split the block.
  return header->space_id == CLAP_CORE_EVENT_SPACE_ID &&
         (header->type == CLAP_EVENT_PARAM_VALUE || header->type == CLAP_EVENT_PARAM_MOD);
}

void IClapPlugin::ProcessInputEvents(const clap_input_events* events) noexcept {
  // Applies every event in list order without splitting any frames, so parameters change for the
  // whole next stretch processed.
  if (!events || !events->size || !events->get) return;
  const uint32_t count = events->size(events);
  for (uint32_t i = 0; i < count; ++i) ApplyInputEvent(events->get(events, i));
}

void IClapPlugin::ApplyInputEvent(const clap_event_header* header) noexcept {
  // The size check comes before each cast, so an event shorter than its type is never read past
  // its end; other event spaces are ignored.
  if (!header || header->size < sizeof(clap_event_header) || header->space_id != CLAP_CORE_EVENT_SPACE_ID) return;
  switch (header->type) {
    case CLAP_EVENT_PARAM_VALUE: {
      if (header->size < sizeof(clap_event_param_value)) break;
      const auto* ev = reinterpret_cast<const clap_event_param_value*>(header);
      // Unknown ids and NaN or infinite values are dropped without effect.
      if (!IsValidParamId(ev->param_id) || !std::isfinite(ev->value)) break;
      const int idx = static_cast<int>(ev->param_id);
      IParam* param = GetParam(idx);
      const bool continuous = IsContinuous(idx);
      // The same rule as InformHostOfParamChange: a continuous parameter receives a normalized
      // value, any other the plain value.
      param->Set(continuous ? param->FromNormalized(ev->value) : ev->value);
      SendParameterValueFromAPI(idx, ev->value, continuous);
      OnParamChange(idx, kParamSourceHost, static_cast<int>(header->time));
      break;
    }
    case CLAP_EVENT_PARAM_MOD: {
      if (header->size < sizeof(clap_event_param_mod)) break;
      const auto* ev = reinterpret_cast<const clap_event_param_mod*>(header);
      // Only global modulation: there are no voices, notes, keys or channels to aim at.
      const bool global = ev->note_id == -1 && ev->port_index == -1 && ev->channel == -1 && ev->key == -1;
      if (!global || !IsValidParamId(ev->param_id) || !std::isfinite(ev->amount)) break;
      SetModulation(static_cast<int>(ev->param_id), ev->amount);
      break;
    }
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF: {
      if (header->size < sizeof(clap_event_note)) break;
      const auto* ev = reinterpret_cast<const clap_event_note*>(header);
      IMidiMsg m;
      m.offset = static_cast<int>(header->time);
      const bool on = header->type == CLAP_EVENT_NOTE_ON;
      // Status and data bytes are built from the masked channel and key.
      m.status = static_cast<uint8_t>((on ? 0x90 : 0x80) | (ev->channel & 0x0f));
      m.data1 = static_cast<uint8_t>(ev->key & 0x7f);
      // Velocity 0..1 maps to 0..127 rounded and clamped: 0.5 gives lround(63.5) = 64. Note-offs
      // always carry velocity 0.
      m.data2 = on ? static_cast<uint8_t>(std::clamp(std::lround(127.0 * ev->velocity), 0L, 127L)) : 0;
      ProcessMidiMsg(m);
      // Each note or MIDI event is processed now and also queued for the processor-to-editor side.
      mMidiMsgsFromProcessor.Push(m);
      break;
    }
    case CLAP_EVENT_MIDI: {
      if (header->size < sizeof(clap_event_midi)) break;
      const auto* ev = reinterpret_cast<const clap_event_midi*>(header);
      IMidiMsg m;
      m.offset = static_cast<int>(header->time);
      m.status = ev->data[0];
      m.data1 = ev->data[1];
      m.data2 = ev->data[2];
      ProcessMidiMsg(m);
      mMidiMsgsFromProcessor.Push(m);
      break;
    }
    case CLAP_EVENT_MIDI_SYSEX: {
      if (header->size < sizeof(clap_event_midi_sysex)) break;
      const auto* ev = reinterpret_cast<const clap_event_midi_sysex*>(header);
      // A null buffer is accepted only with size 0.
      if (!ev->buffer && ev->size != 0) break;
      ISysEx s{static_cast<int>(header->time), ev->buffer, static_cast<int>(ev->size)};
      ProcessSysEx(s);
      SysExData d;
      d.offset = s.offset;
      // ProcessSysEx saw the whole message; the queued copy keeps at most sizeof(d.data) bytes.
      d.size = static_cast<int>(std::min<uint32_t>(ev->size, sizeof(d.data)));
      if (d.size > 0) std::memcpy(d.data, ev->buffer, static_cast<size_t>(d.size));
      mSysExDataFromProcessor.Push(d);
      break;
    }
    default:
      break;
  }
}

void IClapPlugin::ProcessOutputParams(const clap_output_events* events) noexcept {
  // Drains the queue of host notices filled by the three Inform methods, each sent at time 0.
  // Value events carry -1 for note, port, channel and key.
  if (!events || !events->try_push) return;
  HostParamChange change;
  while (mParamsToHost.Pop(change)) {
    if (change.kind == HostParamChange::kValue) {
      clap_event_param_value ev{};
      ev.header.size = sizeof(ev);
      ev.header.time = 0;
      ev.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
      ev.header.type = CLAP_EVENT_PARAM_VALUE;
      ev.header.flags = 0;
      ev.param_id = static_cast<clap_id>(change.idx);
      ev.cookie = nullptr;
      ev.note_id = -1;
      ev.port_index = -1;
      ev.channel = -1;
      ev.key = -1;
      ev.value = change.value;
      events->try_push(events, &ev.header);
    } else {
      clap_event_param_gesture ev{};
      ev.header.size = sizeof(ev);
      ev.header.time = 0;
      ev.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
      ev.header.type = change.kind == HostParamChange::kBeginGesture ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                     : CLAP_EVENT_PARAM_GESTURE_END;
      ev.header.flags = 0;
      ev.param_id = static_cast<clap_id>(change.idx);
      events->try_push(events, &ev.header);
    }
  }
}

void IClapPlugin::ProcessOutputEvents(const clap_output_events* events, int nFrames) noexcept {
  ProcessOutputParams(events);
  // Returns before allocating the kept vectors when there is nothing to send.
  if (mMidiOutput.empty() && mSysExOutput.empty()) return;
  if (!events || !events->try_push) return;
  // Merge the two lists by time; anything at or past the block end waits.
  size_t mi = 0, si = 0;
  std::vector<IMidiMsg> keptMidi;
  std::vector<SysExData> keptSysEx;
  while (mi < mMidiOutput.size() || si < mSysExOutput.size()) {
    // Merges by offset, taking MIDI on ties (<=). It relies on each list being in offset order.
    const bool takeMidi = si >= mSysExOutput.size() ||
                          (mi < mMidiOutput.size() && mMidiOutput[mi].offset <= mSysExOutput[si].offset);
    if (takeMidi) {
      const IMidiMsg& m = mMidiOutput[mi++];
      // A message past this block is kept with its offset moved into the next one: with 256
      // frames, offset 300 becomes 44.
      if (m.offset >= nFrames) {
        IMidiMsg later = m;
        later.offset -= nFrames;
        keptMidi.push_back(later);
        continue;
      }
      const int status = m.status & 0xf0;
      if (status == 0x90 || status == 0x80) {
        clap_event_note ev{};
        ev.header = {sizeof(ev), static_cast<uint32_t>(m.offset), CLAP_CORE_EVENT_SPACE_ID,
                     static_cast<uint16_t>(status == 0x90 ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF), 0};
        ev.note_id = -1;
        ev.port_index = 0;
        ev.channel = static_cast<int16_t>(m.status & 0x0f);
        ev.key = m.data1;
        // Velocity goes back to 0..1: 64 becomes about 0.504.
        ev.velocity = m.data2 / 127.0;
        events->try_push(events, &ev.header);
      } else {
        clap_event_midi ev{};
        ev.header = {sizeof(ev), static_cast<uint32_t>(m.offset), CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
        ev.port_index = 0;
        ev.data[0] = m.status;
        ev.data[1] = m.data1;
        ev.data[2] = m.data2;
        events->try_push(events, &ev.header);
      }
    } else {
      const SysExData& s = mSysExOutput[si++];
      if (s.offset >= nFrames) {
        SysExData later = s;
        later.offset -= nFrames;
        keptSysEx.push_back(later);
        continue;
      }
      clap_event_midi_sysex ev{};
      ev.header = {sizeof(ev), static_cast<uint32_t>(s.offset), CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0};
      ev.port_index = 0;
      ev.buffer = s.data;
      ev.size = static_cast<uint32_t>(s.size);
      events->try_push(events, &ev.header);
    }
  }
  // After the swap the lists hold only the deferred messages.
  mMidiOutput.swap(keptMidi);
  mSysExOutput.swap(keptSysEx);
}

void IClapPlugin::SendMidiMsg(const IMidiMsg& msg) {
  // upper_bound keeps the list sorted by offset, and messages with equal offsets keep the order
  // they were sent in.
  auto pos = std::upper_bound(mMidiOutput.begin(), mMidiOutput.end(), msg,
                              [](const IMidiMsg& a, const IMidiMsg& b) { return a.offset < b.offset; });
  mMidiOutput.insert(pos, msg);
}

void IClapPlugin::SendSysEx(const ISysEx& msg) {
  SysExData d;
  d.offset = msg.offset;
  // A negative size becomes 0 and a longer message is cut to the buffer; a null data pointer
  // leaves nothing copied.
  d.size = std::clamp(msg.size, 0, static_cast<int>(sizeof(d.data)));
  if (d.size > 0 && msg.data) std::memcpy(d.data, msg.data, static_cast<size_t>(d.size));
  mSysExOutput.push_back(d);
}

// --- host notifications of editor changes ---

void IClapPlugin::BeginInformHostOfParamChange(int paramIdx) {
  // With an editor host link the notice goes there; otherwise it is queued for the output events
  // of process or flush.
  if (IEditorHostLink* link = GetEditorHostLink()) return link->BeginParamGesture(paramIdx);
  mParamsToHost.Push({HostParamChange::kBeginGesture, paramIdx, 0.0});
  FlushParamsIfNeeded();
}

void IClapPlugin::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  if (IEditorHostLink* link = GetEditorHostLink()) return link->ParamValueChanged(paramIdx, normalizedValue);
  // A continuous parameter keeps its normalized value; any other is turned into its plain value,
  // matching how input events are read.
  const double value = IsContinuous(paramIdx) ? normalizedValue : GetParam(paramIdx)->FromNormalized(normalizedValue);
  mParamsToHost.Push({HostParamChange::kValue, paramIdx, value});
  FlushParamsIfNeeded();
}

void IClapPlugin::EndInformHostOfParamChange(int paramIdx) {
  if (IEditorHostLink* link = GetEditorHostLink()) return link->EndParamGesture(paramIdx);
  mParamsToHost.Push({HostParamChange::kEndGesture, paramIdx, 0.0});
  FlushParamsIfNeeded();
}

void IClapPlugin::FlushParamsIfNeeded() {
  // While processing, the next process call drains the queue by itself.
  if (isProcessing()) return;
  // The host is asked for a flush from the main thread, and not once the plug-in is being
  // destroyed.
  runOnMainThread([this] {
    if (isBeingDestroyed()) return;
    const clap_host_params* params = hostParams();
    if (params && params->request_flush) params->request_flush(host());
  });
}

// Asks the host to rescan values only, and only when rescan, clear and request_flush all exist; a
// host without clap.params is left alone.
void IClapPlugin::RequestParamsRescan() {
  const clap_host_params* params = hostParams();
  if (!params) return;
  if (params->rescan && params->clear && params->request_flush)
    params->rescan(host(), CLAP_PARAM_RESCAN_VALUES);
  else
    hostMisbehaving("clap_host_params is partially implemented");
}

}  // namespace trellis
