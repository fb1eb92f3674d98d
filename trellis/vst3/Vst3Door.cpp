/*
 * Presents one CLAP plug-in instance to a VST3 host as a single object that serves at once as
 * component, audio processor, edit controller and unit info. Static tables of lambdas send each
 * interface call to a Door method. Initialize builds the instance and caches its extensions, and
 * SetupProcessing followed by SetActive sizes the buffers and activates it. Process turns the
 * host's parameter queues into a time-sorted CLAP event list, runs the instance, and mixes in a
 * delayed dry signal for bypass. Values set off the main thread or while active reach the next
 * block through atomics, and ServiceMainThread reports program, parameter and latency changes back
 * to the host.
 */
#include "trellis/vst3/Vst3Door.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <string>

#include "trellis/DenormalGuard.h"
#include "trellis/clap/InstanceInfo.h"
#include "trellis/vst3/Utf16.h"
#include "trellis/vst3/abi/ProgramAttributes.h"

namespace trellis::vst3 {

namespace {

// The bytes of a state on their way between the instance and a host stream.
struct ByteSink {
  // Holds the bytes in the order the instance writes them; each save uses a new sink.
  std::vector<uint8_t> bytes;
  static int64_t Write(const clap_ostream* stream, const void* data, uint64_t size) noexcept {
    auto* self = static_cast<ByteSink*>(stream->ctx);
    // If the vector cannot grow, the function returns -1, which the instance takes as a failed
    // write; otherwise it reports the whole size as written.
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
  // A byte range owned by the caller, which must outlive the load; read marks how far the instance
  // has got.
  const uint8_t* data;
  size_t size;
  size_t read = 0;
  static int64_t Read(const clap_istream* stream, void* buffer, uint64_t size) noexcept {
    auto* self = static_cast<ByteSource*>(stream->ctx);
    // Never reads past the end: with size 10 and read at 8, a request for 4096 gets 2 bytes, and
    // the next request gets 0.
    const size_t n = std::min<size_t>(static_cast<size_t>(size), self->size - self->read);
    if (n > 0) std::memcpy(buffer, self->data + self->read, n);
    self->read += n;
    return static_cast<int64_t>(n);
  }
};

// Everything a host stream holds from its position on; false when reading
// fails or the stream holds more than any state could.
bool ReadRest(IBStream* stream, std::vector<uint8_t>& bytes) {
  // Capped at one MiB: a longer stream fails instead of growing the vector without bound.
  constexpr size_t kMaxStateBytes = 1u << 20;
  uint8_t buffer[4096];
  for (;;) {
    int32_t got = 0;
    const tresult r = stream->vtbl->read(stream, buffer, sizeof(buffer), &got);
    // A count from the host outside 0 to 4096 is refused before it is used to copy from the
    // buffer.
    if (got < 0 || got > static_cast<int32_t>(sizeof(buffer))) return false;
    bytes.insert(bytes.end(), buffer, buffer + got);
    if (bytes.size() > kMaxStateBytes) return false;
    // The loop continues only while reads return kResultOk with data. It ends well on an empty
    // read or on kResultFalse, and fails on any other result that still delivered bytes.
    if (r != kResultOk || got == 0) return r == kResultOk || r == kResultFalse || got == 0;
  }
}

bool WriteAll(IBStream* stream, const std::vector<uint8_t>& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    int32_t n = 0;
    // Writes in chunks of at most 2^30 bytes so that each count fits in int32_t.
    const int32_t want = static_cast<int32_t>(std::min<size_t>(bytes.size() - written, 1u << 30));
    if (stream->vtbl->write(stream, const_cast<uint8_t*>(bytes.data() + written), want, &n) != kResultOk) return false;
    // A host that reports no progress would make the loop spin forever, and a count above the
    // request would run past the data, so both fail.
    if (n <= 0 || n > want) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

size_t NextPowerOfTwo(size_t n) {
  // Returns the smallest power of two not below n, and at least 1: 1000 gives 1024, and 1024 stays
  // 1024. A power of two lets ring indices wrap with a mask.
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

// --- the interface tables ---

// Every entry recovers the object from the interface pointer and forwards.
#define TRELLIS_DOOR_UNKNOWN(I)                                                              \
  [](I* self, const char* iid, void** obj) noexcept -> tresult {                            \
    if (!obj) return kInvalidArgument;                                                      \
    Door* door = From(self);                                                                \
    if (!door) return kInvalidArgument;                                                     \
    return door->QueryInterface(iid, obj);                                                  \
  },                                                                                        \
      [](I* self) noexcept -> uint32_t { return From(self)->AddRef(); },                    \
      [](I* self) noexcept -> uint32_t { return From(self)->Release(); }

// The Initialize and Terminate entries shared by the component and controller tables, so both
// roles reach the same counted lifecycle.
#define TRELLIS_DOOR_PLUGIN_BASE(I)                                                                     \
  [](I* self, FUnknown* context) noexcept -> tresult { return From(self)->Initialize(context); },      \
      [](I* self) noexcept -> tresult { return From(self)->Terminate(); }

// The tables are initialized by position: each lambda must sit in the slot its table type
// declares, so reordering the entries breaks the interface.
const IComponentVtbl Door::sComponent = {
    TRELLIS_DOOR_UNKNOWN(IComponent),
    TRELLIS_DOOR_PLUGIN_BASE(IComponent),
    // getControllerClassId: the component is its own controller.
    [](IComponent*, char*) noexcept -> tresult { return kNotImplemented; },
    [](IComponent*, IoMode) noexcept -> tresult { return kResultOk; },
    [](IComponent*, MediaType type, BusDirection dir) noexcept -> int32_t {
      // Two audio inputs (main and sidechain) and one audio output; any other media type has no
      // buses.
      if (type != kAudio) return 0;
      return dir == kInput ? 2 : dir == kOutput ? 1 : 0;
    },
    [](IComponent* self, MediaType type, BusDirection dir, int32_t index, BusInfo* bus) noexcept -> tresult {
      return From(self)->GetBusInfo(type, dir, index, bus);
    },
    [](IComponent*, RoutingInfo*, RoutingInfo*) noexcept -> tresult { return kResultFalse; },
    [](IComponent* self, MediaType type, BusDirection dir, int32_t index, TBool state) noexcept -> tresult {
      return From(self)->ActivateBus(type, dir, index, state);
    },
    [](IComponent* self, TBool state) noexcept -> tresult { return From(self)->SetActive(state); },
    [](IComponent* self, IBStream* stream) noexcept -> tresult { return From(self)->SetState(stream); },
    [](IComponent* self, IBStream* stream) noexcept -> tresult { return From(self)->GetState(stream); },
};

const IAudioProcessorVtbl Door::sProcessor = {
    TRELLIS_DOOR_UNKNOWN(IAudioProcessor),
    [](IAudioProcessor* self, SpeakerArrangement* ins, int32_t numIns, SpeakerArrangement* outs,
       int32_t numOuts) noexcept -> tresult { return From(self)->SetBusArrangements(ins, numIns, outs, numOuts); },
    [](IAudioProcessor* self, BusDirection dir, int32_t index, SpeakerArrangement* arr) noexcept -> tresult {
      return From(self)->GetBusArrangement(dir, index, arr);
    },
    [](IAudioProcessor*, int32_t size) noexcept -> tresult {
      // Both sample sizes are offered; Process chooses the path by symbolicSampleSize on every
      // block.
      return size == kSample32 || size == kSample64 ? kResultTrue : kResultFalse;
    },
    [](IAudioProcessor* self) noexcept -> uint32_t { return From(self)->GetLatencySamples(); },
    [](IAudioProcessor* self, ProcessSetup* setup) noexcept -> tresult { return From(self)->SetupProcessing(setup); },
    [](IAudioProcessor* self, TBool state) noexcept -> tresult { return From(self)->SetProcessing(state); },
    [](IAudioProcessor* self, ProcessData* data) noexcept -> tresult { return From(self)->Process(data); },
    [](IAudioProcessor* self) noexcept -> uint32_t {
      const Door* door = From(self);
      // The tail is asked of the instance on each call, so a tail that depends on parameters stays
      // current; no instance or no tail extension gives kNoTail.
      if (!door->mClap) return kNoTail;
      const auto* tail = static_cast<const clap_plugin_tail*>(door->mClap->get_extension(door->mClap, CLAP_EXT_TAIL));
      return tail && tail->get ? tail->get(door->mClap) : kNoTail;
    },
};

// No process context fields are requested from the host.
const IProcessContextRequirementsVtbl Door::sContextRequirements = {
    TRELLIS_DOOR_UNKNOWN(IProcessContextRequirements),
    // The compressor reads no musical time or transport.
    [](IProcessContextRequirements*) noexcept -> uint32_t { return 0; },
};

const IEditControllerVtbl Door::sController = {
    TRELLIS_DOOR_UNKNOWN(IEditController),
    TRELLIS_DOOR_PLUGIN_BASE(IEditController),
    [](IEditController* self, IBStream* stream) noexcept -> tresult { return From(self)->SetComponentState(stream); },
    // The controller keeps nothing of its own: the component's state is all.
    [](IEditController*, IBStream*) noexcept -> tresult { return kResultOk; },
    [](IEditController*, IBStream*) noexcept -> tresult { return kResultOk; },
    [](IEditController* self) noexcept -> int32_t { return From(self)->ParameterCount(); },
    [](IEditController* self, int32_t index, ParameterInfo* info) noexcept -> tresult {
      return From(self)->GetParameterInfo(index, info);
    },
    [](IEditController* self, ParamID id, ParamValue value, char16_t* text) noexcept -> tresult {
      return From(self)->GetParamStringByValue(id, value, text);
    },
    [](IEditController* self, ParamID id, char16_t* text, ParamValue* value) noexcept -> tresult {
      return From(self)->GetParamValueByString(id, text, value);
    },
    [](IEditController* self, ParamID id, ParamValue value) noexcept -> ParamValue {
      return From(self)->NormalizedToPlain(id, value);
    },
    [](IEditController* self, ParamID id, ParamValue value) noexcept -> ParamValue {
      return From(self)->PlainToNormalized(id, value);
    },
    [](IEditController* self, ParamID id) noexcept -> ParamValue { return From(self)->GetParamNormalized(id); },
    [](IEditController* self, ParamID id, ParamValue value) noexcept -> tresult {
      return From(self)->SetParamNormalized(id, value);
    },
    [](IEditController* self, IComponentHandler* handler) noexcept -> tresult {
      return From(self)->SetComponentHandler(handler);
    },
    [](IEditController* self, FIDString name) noexcept -> IPlugView* { return From(self)->CreateView(name); },
};

// One unit, the root, with at most one program list, the factory list, and only when programs
// exist. Program data, pitch names and selecting any unit other than the root are refused.
const IUnitInfoVtbl Door::sUnitInfo = {
    TRELLIS_DOOR_UNKNOWN(IUnitInfo),
    [](IUnitInfo*) noexcept -> int32_t { return 1; },
    [](IUnitInfo* self, int32_t index, UnitInfo* info) noexcept -> tresult { return From(self)->GetUnitInfo(index, info); },
    [](IUnitInfo* self) noexcept -> int32_t { return From(self)->ProgramCount() > 0 ? 1 : 0; },
    [](IUnitInfo* self, int32_t index, ProgramListInfo* info) noexcept -> tresult {
      return From(self)->GetProgramListInfo(index, info);
    },
    [](IUnitInfo* self, ProgramListID list, int32_t program, char16_t* name) noexcept -> tresult {
      return From(self)->GetProgramName(list, program, name);
    },
    [](IUnitInfo* self, ProgramListID list, int32_t program, const char* attribute, char16_t* value) noexcept
        -> tresult { return From(self)->GetProgramInfo(list, program, attribute, value); },
    [](IUnitInfo*, ProgramListID, int32_t) noexcept -> tresult { return kResultFalse; },
    [](IUnitInfo*, ProgramListID, int32_t, int16_t, char16_t*) noexcept -> tresult { return kResultFalse; },
    [](IUnitInfo*) noexcept -> UnitID { return kRootUnitId; },
    [](IUnitInfo*, UnitID unit) noexcept -> tresult { return unit == kRootUnitId ? kResultOk : kResultFalse; },
    [](IUnitInfo*, MediaType, BusDirection, int32_t, int32_t, UnitID* unit) noexcept -> tresult {
      // Every bus belongs to the root unit.
      if (!unit) return kInvalidArgument;
      *unit = kRootUnitId;
      return kResultOk;
    },
    [](IUnitInfo*, int32_t, int32_t, IBStream*) noexcept -> tresult { return kNotImplemented; },
};

#undef TRELLIS_DOOR_UNKNOWN
#undef TRELLIS_DOOR_PLUGIN_BASE

// --- object ---

Door* Door::Create() noexcept {
  // A failed allocation gives null instead of letting an exception cross the C interface.
  try {
    return new Door();
  } catch (...) {
    return nullptr;
  }
}

Door::Door() {
  // Each interface record pairs its table with this object, so one Door answers through five
  // interface pointers.
  mComponent = {{&sComponent}, this};
  mProcessor = {{&sProcessor}, this};
  mContextRequirements = {{&sContextRequirements}, this};
  mController = {{&sController}, this};
  mUnitInfo = {{&sUnitInfo}, this};
  // Sized once here so that blocks never allocate; AddClapEvent drops any event beyond this count.
  mEvents.assign(kMaxEventsPerBlock, clap_event_param_value{});
}

// Repeats Terminate until the count reaches zero, so the instance is torn down even when the host
// left initializations unbalanced.
Door::~Door() {
  while (mInitializeCount > 0) Terminate();
}

tresult Door::QueryInterface(const char* iid, void** obj) noexcept {
  // The out pointer is cleared before any other check, so every later failure leaves null there.
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!iid) return kNoInterface;
  // FUnknown and IPluginBase resolve to the component interface, so every role shares one identity
  // and one reference count.
  if (kFUnknownIid.Matches(iid) || kIPluginBaseIid.Matches(iid) || kIComponentIid.Matches(iid))
    *obj = &mComponent.iface;
  else if (kIAudioProcessorIid.Matches(iid))
    *obj = &mProcessor.iface;
  else if (kIProcessContextRequirementsIid.Matches(iid))
    *obj = &mContextRequirements.iface;
  else if (kIEditControllerIid.Matches(iid))
    *obj = &mController.iface;
  else if (kIUnitInfoIid.Matches(iid))
    *obj = &mUnitInfo.iface;
  if (!*obj) return kNoInterface;
  // Each interface pointer handed out carries a reference that the caller must release.
  AddRef();
  return kResultOk;
}

uint32_t Door::Release() noexcept {
  // The remaining count is copied to a local before delete, so nothing of the object is touched
  // afterwards.
  const uint32_t left = --mRefs;
  if (left == 0) delete this;
  return left;
}

// --- lifecycle ---

tresult Door::Initialize(FUnknown* context) noexcept {
  // A host that takes the component as its controller initialises the one
  // object once for each role; the second changes nothing.
  if (mInitializeCount > 0) {
    // Later calls only count, so that Terminate tears down only on the call that balances the
    // first one.
    ++mInitializeCount;
    return kResultOk;
  }
  mDescriptor = DescriptorOf(kPluginIdentity, kPluginIdentity.name);
  InstanceInfo info{&mDescriptor, mHost.clap(), false};
  IClapPlugin* plugin = nullptr;
  try {
    plugin = MakePlug(info);
  } catch (...) {
    return kInternalError;
  }
  if (!plugin) return kInternalError;
  const clap_plugin* clap = plugin->clapPlugin();
  // An instance that fails init is destroyed here, before any member points at it, so Terminate
  // never sees it.
  if (!clap->init(clap)) {
    clap->destroy(clap);
    return kInternalError;
  }
  mPlugin = plugin;
  mClap = clap;
  // Optional extensions may be null, and each use of them below checks for that.
  mState = static_cast<const clap_plugin_state*>(clap->get_extension(clap, CLAP_EXT_STATE));
  mParams = static_cast<const clap_plugin_params*>(clap->get_extension(clap, CLAP_EXT_PARAMS));
  mRender = static_cast<const clap_plugin_render*>(clap->get_extension(clap, CLAP_EXT_RENDER));
  mConfigs = static_cast<const clap_plugin_audio_ports_config*>(clap->get_extension(clap, CLAP_EXT_AUDIO_PORTS_CONFIG));
  mPresetLoad = static_cast<const clap_plugin_preset_load*>(clap->get_extension(clap, CLAP_EXT_PRESET_LOAD));
  // Only the first mNParams parameters are exposed; the indices after them belong to Bypass and
  // Program.
  mNParams = std::min(plugin->NParams(), kMaxParams);
  // The slots that hold a preset, from the first: the rest are spare. Their
  // values are read once, in the terms of a parameter event, so that a
  // program change applies on the audio thread at its sample.
  mProgramCount = 0;
  try {
    std::vector<double> values;
    mProgramValues.clear();
    // Counting stops at the first preset whose values cannot be read, so every program from 0 to
    // mProgramCount - 1 has a full set.
    for (; mProgramCount < plugin->NPresets() && plugin->GetPresetValues(mProgramCount, values); ++mProgramCount)
      for (int idx = 0; idx < mNParams; ++idx) {
        const double v = values[static_cast<size_t>(idx)];
        // Continuous parameters are stored normalized and stepped ones as plain values, the same
        // form ClapValueOf produces, so AddProgramEvents passes them on unchanged. Program p's
        // value for parameter i sits at p * mNParams + i.
        mProgramValues.push_back(StepCount(idx) == 0 ? plugin->GetParam(idx)->ToNormalized(v) : v);
      }
  } catch (...) {
    // After an exception no programs are offered; AddProgramEvents checks the index against
    // mProgramValues.size() whatever is left in it.
    mProgramCount = 0;
  }
  // The initializing thread counts as the main thread for every later thread check.
  mMainThread = std::this_thread::get_id();
  mLayoutIndex = 0;
  // Selects the configuration of the first layout so that the instance and mLayoutIndex agree
  // before the host sets any arrangement.
  if (mConfigs) mConfigs->select(clap, Layout().clapConfigId);
  if (context) {
    // The context is held until the last Terminate releases it.
    context->vtbl->addRef(context);
    mHostContext = context;
  }
  mInitializeCount = 1;
  return kResultOk;
}

tresult Door::Terminate() noexcept {
  if (mInitializeCount == 0) return kResultFalse;
  // Only the call that balances the first Initialize goes on to tear down.
  if (--mInitializeCount > 0) return kResultOk;
  // An open editor is told before the instance it shows is destroyed.
  if (mOpenView) mOpenView->InstanceGone();
  if (mClap) {
    mClap->destroy(mClap);  // stops and deactivates first when needed
    mClap = nullptr;
    mPlugin = nullptr;
  }
  mActive = false;
  mProcessing = false;
  // Releases the handler the host set.
  SetComponentHandler(nullptr);
  if (mHostContext) {
    mHostContext->vtbl->release(mHostContext);
    mHostContext = nullptr;
  }
  return kResultOk;
}

void Door::ServiceMainThread() noexcept {
  // Host callbacks and restarts happen only on the thread recorded in Initialize, and only while
  // an instance exists.
  if (!mClap || std::this_thread::get_id() != mMainThread) return;
  // While active, a block takes up a program the host chose off this thread.
  if (!mActive)
    if (const int program = mProgramRequested.exchange(-1); program >= 0) LoadProgram(program);
  // The instance's main-thread callback runs only when the instance has asked for it.
  if (mHost.TakeCallbackRequest()) mClap->on_main_thread(mClap);
  // A host that loaded a state learns its values by itself; one the editor
  // loaded (a preset), or a program a block applied, is told here.
  const bool rescan = mHost.TakeRescanRequest();
  // The acquire pairs with the release in AddProgramEvents, so the program index written there is
  // visible here.
  const bool programApplied = mProgramApplied.exchange(false, std::memory_order_acquire);
  // Runs before the handler check, so it runs even when no handler is set.
  if (mOpenView) mOpenView->HandToHost();
  if (!mHandler) return;
  if (rescan || programApplied) mHandler->vtbl->restartComponent(mHandler, kParamValuesChanged);
  const int latency = mLatencyNow.load(std::memory_order_relaxed);
  // Latency changes are reported only while active; SetActive records the same value in both
  // fields, so activation by itself sends no restart.
  if (mActive && latency != mLatencyReported) {
    mLatencyReported = latency;
    mHandler->vtbl->restartComponent(mHandler, kLatencyChanged);
  }
}

// --- buses ---

tresult Door::GetBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo* bus) noexcept {
  // Every bus reports the current layout's channel count, so all three buses share one
  // arrangement.
  if (!bus || type != kAudio) return kInvalidArgument;
  *bus = BusInfo{};
  bus->mediaType = kAudio;
  bus->direction = dir;
  bus->channelCount = Layout().channels;
  if (dir == kInput && index == 0) {
    CopyUtf16(bus->name, 128, "Input");
    bus->busType = kMain;
    bus->flags = kDefaultActive;
  } else if (dir == kInput && index == 1) {
    CopyUtf16(bus->name, 128, "Sidechain");
    bus->busType = kAux;
    // The sidechain is off by default until the host switches it on through ActivateBus.
    bus->flags = 0;
  } else if (dir == kOutput && index == 0) {
    CopyUtf16(bus->name, 128, "Output");
    bus->busType = kMain;
    bus->flags = kDefaultActive;
  } else {
    return kInvalidArgument;
  }
  return kResultOk;
}

tresult Door::ActivateBus(MediaType type, BusDirection dir, int32_t index, TBool state) noexcept {
  if (type != kAudio) return kInvalidArgument;
  // Refused while active, so the sidechain switch that ProcessAudio reads cannot change during a
  // running block.
  if (mActive) return kResultFalse;
  if (dir == kInput && index == 1) {
    mSidechainBusActive = state != 0;
    return kResultOk;
  }
  // The main buses always run.
  if ((dir == kInput || dir == kOutput) && index == 0) return kResultOk;
  return kInvalidArgument;
}

tresult Door::SetBusArrangements(const SpeakerArrangement* inputs, int32_t numIns, const SpeakerArrangement* outputs,
                                 int32_t numOuts) noexcept {
  if (mActive) return kResultFalse;
  // Only one output and one or two inputs (main, with an optional sidechain) are accepted.
  if (!inputs || !outputs || numIns < 1 || numIns > 2 || numOuts != 1) return kResultFalse;
  for (int i = 0; i < kVst3Identity.layoutCount; ++i) {
    const SpeakerArrangement a = kVst3Identity.layouts[i].arrangement;
    // Every given bus must match the same layout; mixed arrangements match none and are refused.
    if (outputs[0] != a || inputs[0] != a || (numIns == 2 && inputs[1] != a)) continue;
    // The instance must accept the matching configuration first; otherwise mLayoutIndex keeps its
    // old value.
    if (mConfigs && mClap && !mConfigs->select(mClap, kVst3Identity.layouts[i].clapConfigId)) return kResultFalse;
    mLayoutIndex = i;
    return kResultTrue;
  }
  return kResultFalse;
}

tresult Door::GetBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement* arrangement) noexcept {
  if (!arrangement) return kInvalidArgument;
  // Both inputs report the current layout's arrangement, the same one the output reports.
  if ((dir == kInput && (index == 0 || index == 1)) || (dir == kOutput && index == 0)) {
    *arrangement = Layout().arrangement;
    return kResultOk;
  }
  return kInvalidArgument;
}

// --- processing set-up ---

tresult Door::SetupProcessing(const ProcessSetup* setup) noexcept {
  if (!setup) return kInvalidArgument;
  if (mActive) return kResultFalse;
  // A rate that is not finite or not positive, an empty block size, an unknown sample size or a
  // mode outside realtime to offline is refused, and the previous setup stays.
  const bool valid = std::isfinite(setup->sampleRate) && setup->sampleRate > 0.0 && setup->maxSamplesPerBlock > 0 &&
                     (setup->symbolicSampleSize == kSample32 || setup->symbolicSampleSize == kSample64) &&
                     setup->processMode >= kRealtime && setup->processMode <= kOffline;
  if (!valid) return kInvalidArgument;
  mSetup = *setup;
  // SetActive refuses to activate until a setup has been accepted here.
  mSetupDone = true;
  return kResultOk;
}

tresult Door::SetActive(TBool state) noexcept {
  if (!mClap) return kNotInitialized;
  // Asking for the current state again does nothing and succeeds.
  if ((state != 0) == mActive) return kResultOk;
  if (!state) {
    // The exchange stops processing only if it was running, so stop_processing is not called
    // twice.
    if (mProcessing.exchange(false)) mClap->stop_processing(mClap);
    mClap->deactivate(mClap);
    mActive = false;
    // The object is now inactive, so a program requested while active is loaded here rather than
    // by a block.
    ServiceMainThread();
    return kResultOk;
  }
  if (!mSetupDone) return kResultFalse;
  const auto maxBlock = static_cast<uint32_t>(mSetup.maxSamplesPerBlock);
  try {
    // The dry history must hold the longest bypass delay plus a whole block: if that sum is 4608,
    // the ring has 8192 samples and the mask is 8191.
    const size_t ring = NextPowerOfTwo(static_cast<size_t>(kMaxBypassLatency) + maxBlock);
    for (int c = 0; c < 2; ++c) {
      // Every buffer is sized here, off the audio thread; Process writes into them but never
      // resizes them.
      mDryRing[c].assign(ring, 0.0);
      mWet32[c].assign(maxBlock, 0.0f);
      mWet64[c].assign(maxBlock, 0.0);
    }
    mSilence32.assign(maxBlock, 0.0f);
    mSilence64.assign(maxBlock, 0.0);
    mDryRingMask = ring - 1;
  } catch (...) {
    return kOutOfMemory;
  }
  // Starts the dry history from slot 0; the cleared ring supplies silence until real input
  // arrives.
  mDryWrite = 0;
  // The render mode is the instance's before it activates: offline rendering
  // brings its own oversampling quality and latency.
  mRenderingOffline = mSetup.processMode == kOffline;
  if (mRender && mRender->set) mRender->set(mClap, mRenderingOffline ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME);
  // Activates with a minimum of 1 frame and the setup's maximum block size as the maximum.
  if (!mClap->activate(mClap, mSetup.sampleRate, 1, maxBlock)) return kResultFalse;
  mActive = true;
  const auto* latency = static_cast<const clap_plugin_latency*>(mClap->get_extension(mClap, CLAP_EXT_LATENCY));
  const int samples = latency && latency->get ? static_cast<int>(latency->get(mClap)) : 0;
  // Both fields start equal, so ServiceMainThread reports only later changes.
  mLatencyNow = samples;
  mLatencyReported = samples;
  // The bypass starts at its target, without a fade.
  mBypassMix = mBypassNormalized.load() >= 0.5 ? 1.0 : 0.0;
  // Gives the per-sample fade step: a fade of kBypassFadeMs at rate r lasts kBypassFadeMs * r /
  // 1000 samples, so 10 ms at 48000 Hz gives 480 samples and a step of 1/480. The max keeps the
  // step at 1 or less.
  mBypassStep = 1.0 / std::max(1.0, kBypassFadeMs * 0.001 * mSetup.sampleRate);
  return kResultOk;
}

tresult Door::SetProcessing(TBool state) noexcept {
  // While inactive, stopping succeeds and starting fails.
  if (!mActive) return state ? kResultFalse : kResultOk;
  if ((state != 0) == mProcessing.load()) return kResultOk;
  if (state) {
    // The flag is set only after the instance has started; when stopping, it is cleared before the
    // instance stops.
    if (!mClap->start_processing(mClap)) return kResultFalse;
    mProcessing = true;
  } else {
    mProcessing = false;
    mClap->stop_processing(mClap);
  }
  return kResultOk;
}

uint32_t Door::GetLatencySamples() noexcept {
  // Hosts ask on their audio thread too: only reads here.
  if (mActive) return static_cast<uint32_t>(std::max(0, mLatencyNow.load(std::memory_order_relaxed)));
  if (!mClap) return 0;
  const auto* latency = static_cast<const clap_plugin_latency*>(mClap->get_extension(mClap, CLAP_EXT_LATENCY));
  // While inactive, the instance's latency extension is asked directly; without one the latency is
  // 0.
  return latency && latency->get ? latency->get(mClap) : 0;
}

// --- process ---

struct Door::InputEvents {
  // Adapters that show mEvents[0] to mEvents[mEventCount - 1] to the instance as its CLAP input
  // event list.
  static uint32_t Size(const clap_input_events* list) noexcept {
    return static_cast<const Door*>(list->ctx)->mEventCount;
  }
  static const clap_event_header* Get(const clap_input_events* list, uint32_t index) noexcept {
    const Door* door = static_cast<const Door*>(list->ctx);
    // An index past the count gives null.
    return index < door->mEventCount ? &door->mEvents[index].header : nullptr;
  }
  // Editor gestures reach a VST3 host from the main thread, not from here.
  static bool Discard(const clap_output_events*, const clap_event_header*) noexcept { return true; }
};

int Door::StepCount(int paramIdx) const noexcept {
  const IParam* param = mPlugin->GetParam(paramIdx);
  // Double-valued parameters are continuous and have 0 steps. Other parameters have round(max -
  // min) steps, and at least 1: a range from 0 to 3 gives 3 steps and 4 values.
  if (param->Type() == kParamTypeDouble) return 0;
  return std::max(1, static_cast<int>(std::lround(param->GetMax() - param->GetMin())));
}

double Door::ClapValueOf(int paramIdx, double normalized) const noexcept {
  const int steps = StepCount(paramIdx);
  if (steps == 0) return normalized;
  // A VST3 host's value v of a parameter with n steps is step min(n, floor(v * (n + 1))).
  const int step = std::min(steps, static_cast<int>(normalized * (steps + 1)));
  return mPlugin->GetParam(paramIdx)->GetMin() + step;
}

void Door::AddParamEvent(uint32_t time, int paramIdx, double normalized) noexcept {
  AddClapEvent(time, paramIdx, ClapValueOf(paramIdx, normalized));
}

void Door::AddProgramEvents(uint32_t time, int program) noexcept {
  const auto first = static_cast<size_t>(program) * static_cast<size_t>(mNParams);
  // An unknown program, or one with too few stored values, adds no events.
  if (program < 0 || program >= ProgramCount() || first + static_cast<size_t>(mNParams) > mProgramValues.size())
    return;
  // HiRes among them switches as a HiRes point does, with its fade, and the
  // latency it brings reaches the host from the main thread.
  for (int idx = 0; idx < mNParams; ++idx) AddClapEvent(time, idx, mProgramValues[first + static_cast<size_t>(idx)]);
  mProgram.store(program, std::memory_order_relaxed);
  mProgramApplied.store(true, std::memory_order_release);
}

void Door::AddClapEvent(uint32_t time, int paramIdx, double clapValue) noexcept {
  // When the list is full, the event is dropped.
  if (mEventCount >= mEvents.size()) return;
  // In time order; points of equal time keep the order they came in.
  uint32_t at = mEventCount;
  // Insertion keeps the list sorted: with times 0, 5, 5, a new event at 3 shifts both 5s up and
  // lands at index 1, while a new 5 lands after both.
  while (at > 0 && mEvents[at - 1].header.time > time) {
    mEvents[at] = mEvents[at - 1];
    --at;
  }
  clap_event_param_value& ev = mEvents[at];
  // Zero-filled first so that fields not set below hold no stale data; the -1 values leave note,
  // port, channel and key unspecified.
  ev = clap_event_param_value{};
  ev.header.size = sizeof(ev);
  ev.header.time = time;
  ev.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  ev.header.type = CLAP_EVENT_PARAM_VALUE;
  // The CLAP parameter id is the parameter index.
  ev.param_id = static_cast<clap_id>(paramIdx);
  ev.note_id = -1;
  ev.port_index = -1;
  ev.channel = -1;
  ev.key = -1;
  ev.value = clapValue;
  ++mEventCount;
}

void Door::GatherParameterChanges(IParameterChanges* changes, int32_t numSamples) noexcept {
  // Rebuilds the block's list from scratch.
  mEventCount = 0;
  // A program requested off the main thread, and values queued by SetParamNormalized, go in first
  // at time 0; host points at time 0 follow them, since equal times keep their order.
  if (const int program = mProgramRequested.exchange(-1, std::memory_order_acquire); program >= 0)
    AddProgramEvents(0, program);
  // The exchange takes each pending value once. Bit idx marks a value waiting in mHostValue[idx]:
  // 0b101 means parameters 0 and 2, and the loop stops once no set bit remains.
  uint64_t pending = mHostValueMask.exchange(0, std::memory_order_acquire);
  for (int idx = 0; pending != 0; ++idx, pending >>= 1)
    if (pending & 1) AddParamEvent(0, idx, mHostValue[idx].load(std::memory_order_relaxed));
  if (!changes) return;
  const int32_t queues = changes->vtbl->getParameterCount(changes);
  // The last valid frame index, at least 0.
  const int32_t lastFrame = std::max(0, numSamples - 1);
  for (int32_t q = 0; q < queues; ++q) {
    IParamValueQueue* queue = changes->vtbl->getParameterData(changes, q);
    if (!queue) continue;
    const ParamID id = queue->vtbl->getParameterId(queue);
    const bool bypass = id == kBypassParamId;
    const bool program = id == kProgramParamId;
    // Queues for any other id are ignored.
    if (!bypass && !program && !IsParamIndex(id)) continue;
    const int32_t points = queue->vtbl->getPointCount(queue);
    for (int32_t i = 0; i < points; ++i) {
      int32_t offset = 0;
      double value = 0.0;
      if (queue->vtbl->getPoint(queue, i, &offset, &value) != kResultOk) continue;
      // A value that is no number never reaches the sound; one out of range
      // is taken at the nearest end.
      if (!std::isfinite(value)) continue;
      value = std::clamp(value, 0.0, 1.0);
      // An offset outside the block moves to its nearest end: 600 in a 512-sample block becomes
      // 511.
      offset = std::clamp(offset, 0, lastFrame);
      if (program) {
        // At its sample, as every other point: the program's values are
        // points there.
        AddProgramEvents(static_cast<uint32_t>(offset), ProgramOf(value));
        continue;
      }
      if (bypass) {
        // The bypass takes its last value for the block; the fade makes the
        // change gradual anyway.
        mBypassNormalized.store(value, std::memory_order_relaxed);
        continue;
      }
      AddParamEvent(static_cast<uint32_t>(offset), static_cast<int>(id), value);
    }
  }
}

// Picks the 32-bit or 64-bit channel array of a bus to match the block's sample type.
template <typename Sample>
static Sample** BuffersOf(AudioBusBuffers& bus);
template <>
float** BuffersOf<float>(AudioBusBuffers& bus) {
  return bus.channelBuffers32;
}
template <>
double** BuffersOf<double>(AudioBusBuffers& bus) {
  return bus.channelBuffers64;
}

template <typename Sample>
void Door::RecordInput(Sample** in, int channels, int32_t numSamples) noexcept {
  // Writes each channel into the ring at mDryWrite, wrapping with the mask.
  for (int c = 0; c < channels; ++c) {
    double* ring = mDryRing[c].data();
    const Sample* x = in[c];
    for (int32_t s = 0; s < numSamples; ++s) ring[(mDryWrite + static_cast<size_t>(s)) & mDryRingMask] = x[s];
  }
  // Advances the write position once, after every channel has used the same start.
  mDryWrite = (mDryWrite + static_cast<size_t>(numSamples)) & mDryRingMask;
}

template <typename Sample>
void Door::MixBypass(Sample** wet, Sample** out, int channels, int32_t numSamples, int latency) noexcept {
  // The target is fully bypassed when the parameter is at 0.5 or above, and fully processed
  // otherwise.
  const double target = mBypassNormalized.load(std::memory_order_relaxed) >= 0.5 ? 1.0 : 0.0;
  // The block's input is the last numSamples of the history.
  const size_t start = (mDryWrite - static_cast<size_t>(numSamples)) & mDryRingMask;
  // The dry signal is delayed by the instance's latency so that it lines up with the processed
  // output. The clamp keeps the delay within the history the ring was sized for.
  const size_t delay = static_cast<size_t>(std::clamp(latency, 0, kMaxBypassLatency));
  double mix = mBypassMix;
  for (int c = 0; c < channels; ++c) {
    const double* ring = mDryRing[c].data();
    // Each channel restarts from the same mix, so all channels fade alike.
    mix = mBypassMix;
    for (int32_t s = 0; s < numSamples; ++s) {
      mix = target > mix ? std::min(target, mix + mBypassStep) : std::max(target, mix - mBypassStep);
      const double delayed = ring[(start + static_cast<size_t>(s) - delay) & mDryRingMask];
      const double processed = static_cast<double>(wet[c][s]);
      // At either end the chosen signal is taken exactly, with no blend.
      out[c][s] = static_cast<Sample>(mix >= 1.0 ? delayed : mix <= 0.0 ? processed
                                                                        : processed * (1.0 - mix) + delayed * mix);
    }
  }
  // The mix reached at the block's end carries into the next block.
  mBypassMix = mix;
}

template <typename Sample>
void Door::ProcessAudio(ProcessData& data) noexcept {
  const int channels = Layout().channels;
  const int32_t n = data.numSamples;
  // A missing input bus array or channel becomes silence below.
  AudioBusBuffers* mainIn = data.numInputs >= 1 && data.inputs ? &data.inputs[0] : nullptr;
  AudioBusBuffers* sidechain = data.numInputs >= 2 && data.inputs ? &data.inputs[1] : nullptr;
  AudioBusBuffers& mainOut = data.outputs[0];
  Sample** hostIn = mainIn ? BuffersOf<Sample>(*mainIn) : nullptr;
  Sample** hostSidechain = sidechain ? BuffersOf<Sample>(*sidechain) : nullptr;
  Sample** hostOut = BuffersOf<Sample>(mainOut);

  // Channel pointers the instance reads and writes; a channel the host does
  // not give is silence in and discarded out.
  Sample* in[2] = {};
  // The channel pointers handed to the instance: host buffers where given, otherwise silence or
  // scratch.
  Sample* sc[2] = {};
  Sample* out[2] = {};
  Sample* wet[2] = {};
  Sample* silence = nullptr;
  if constexpr (sizeof(Sample) == 4)
    silence = mSilence32.data();
  else
    silence = mSilence64.data();
  // Only the channels both the layout and the host provide are used.
  const int inChannels = mainIn && hostIn ? std::min(channels, mainIn->numChannels) : 0;
  const int outChannels = hostOut ? std::min(channels, mainOut.numChannels) : 0;
  // An inactive or absent sidechain is no sidechain, whatever the switch says.
  const bool withSidechain = mSidechainBusActive && hostSidechain && sidechain->numChannels >= channels;
  for (int c = 0; c < channels; ++c) {
    if constexpr (sizeof(Sample) == 4)
      wet[c] = mWet32[c].data();
    else
      wet[c] = mWet64[c].data();
    in[c] = c < inChannels && hostIn[c] ? hostIn[c] : silence;
    // An output channel the host does not give is written into scratch and thrown away.
    out[c] = c < outChannels && hostOut[c] ? hostOut[c] : wet[c];
    sc[c] = withSidechain && hostSidechain[c] ? hostSidechain[c] : silence;
  }

  // The history is also kept whenever there is latency, so a bypass switched on later already has
  // delayed dry samples to use.
  const int latency = mLatencyNow.load(std::memory_order_relaxed);
  // Still bypassing while the mix fades out, even after the target has turned off.
  const bool bypassing = mBypassMix > 0.0 || mBypassNormalized.load(std::memory_order_relaxed) >= 0.5;
  // The input history is taken before the instance runs: an output that
  // shares its buffer with the input overwrites it.
  if (bypassing || latency > 0) RecordInput<Sample>(in, channels, n);

  clap_audio_buffer inputs[2] = {};
  clap_audio_buffer outputs[1] = {};
  if constexpr (sizeof(Sample) == 4) {
    inputs[0].data32 = in;
    inputs[1].data32 = sc;
    // While bypassing, the instance writes into the wet scratch buffers and MixBypass then fills
    // out; otherwise the instance writes straight into out.
    outputs[0].data32 = bypassing ? wet : out;
  } else {
    inputs[0].data64 = in;
    inputs[1].data64 = sc;
    outputs[0].data64 = bypassing ? wet : out;
  }
  inputs[0].channel_count = inputs[1].channel_count = outputs[0].channel_count = static_cast<uint32_t>(channels);

  const clap_input_events inEvents{this, InputEvents::Size, InputEvents::Get};
  const clap_output_events outEvents{this, InputEvents::Discard};
  clap_process p{};
  // A steady time of -1 tells the instance that no sample clock is given.
  p.steady_time = -1;
  p.frames_count = static_cast<uint32_t>(n);
  p.audio_inputs = inputs;
  p.audio_outputs = outputs;
  // Without a sidechain only the main input is passed.
  p.audio_inputs_count = withSidechain ? 2 : 1;
  p.audio_outputs_count = 1;
  p.in_events = &inEvents;
  p.out_events = &outEvents;
  mClap->process(mClap, &p);

  if (bypassing) MixBypass<Sample>(wet, out, channels, n, latency);
  // Host output channels beyond the layout are cleared.
  for (int c = outChannels; c < (hostOut ? mainOut.numChannels : 0); ++c)
    if (hostOut[c]) std::fill(hostOut[c], hostOut[c] + n, Sample(0));
  // The latency after this block, which ServiceMainThread and GetLatencySamples read.
  mLatencyNow.store(mPlugin->LatencyInEffect(), std::memory_order_relaxed);
}

void Door::FollowProcessMode(int32_t mode) noexcept {
  // Some hosts (Ardour while exporting) switch to offline rendering in the
  // process data alone, without a new set-up. The instance learns the render
  // mode and starts over, as after a set-up; a reset on the audio thread
  // neither allocates nor locks.
  const bool offline = mode == kOffline;
  // Acts only on a real change between offline and realtime or prefetch; prefetch counts as
  // realtime, and an unknown mode is ignored.
  if (offline == mRenderingOffline || (mode != kRealtime && mode != kPrefetch && !offline)) return;
  mRenderingOffline = offline;
  if (mRender && mRender->set) mRender->set(mClap, offline ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME);
  // The reset makes the instance start again under the new render mode.
  mClap->reset(mClap);
}

tresult Door::Process(ProcessData* data) noexcept {
  if (!data) return kInvalidArgument;
  // Held for the whole call, covering both the audio path and the event-only path.
  DenormalGuard guard;
  const bool running = mActive && mClap;
  const bool hasOutput = data->numOutputs >= 1 && data->outputs;
  // A block longer than the setup's maximum would not fit the scratch buffers sized in SetActive,
  // so it gets silence instead.
  if (!running || data->numSamples <= 0 || !hasOutput ||
      data->numSamples > std::max(1, mSetup.maxSamplesPerBlock)) {
    // No audio to make: parameter changes still count.
    if (running) {
      // A block length of 1 clamps every offset to 0; the times are then zeroed anyway, because a
      // process call with no frames has no sample to put them at.
      GatherParameterChanges(data->inputParameterChanges, 1);
      for (uint32_t i = 0; i < mEventCount; ++i) mEvents[i].header.time = 0;
      const clap_input_events inEvents{this, InputEvents::Size, InputEvents::Get};
      const clap_output_events outEvents{this, InputEvents::Discard};
      clap_audio_buffer inputs[1] = {};
      clap_audio_buffer outputs[1] = {};
      clap_process p{};
      p.steady_time = -1;
      // With zero frames and no buses, the instance takes the events without any audio.
      p.frames_count = 0;
      p.audio_inputs = inputs;
      p.audio_outputs = outputs;
      p.audio_inputs_count = 0;
      p.audio_outputs_count = 0;
      p.in_events = &inEvents;
      p.out_events = &outEvents;
      mClap->process(mClap, &p);
    }
    if (hasOutput && data->numSamples > 0) {
      for (int32_t b = 0; b < data->numOutputs; ++b) {
        AudioBusBuffers& bus = data->outputs[b];
        for (int32_t c = 0; c < bus.numChannels; ++c) {
          if (data->symbolicSampleSize == kSample64) {
            // Each channel is cleared in the sample size the block declares, skipping null
            // buffers.
            if (bus.channelBuffers64 && bus.channelBuffers64[c])
              std::fill(bus.channelBuffers64[c], bus.channelBuffers64[c] + data->numSamples, 0.0);
          } else if (bus.channelBuffers32 && bus.channelBuffers32[c]) {
            std::fill(bus.channelBuffers32[c], bus.channelBuffers32[c] + data->numSamples, 0.0f);
          }
        }
      }
    }
    // Without an instance the block reports kNotInitialized, though its outputs have still been
    // cleared.
    return running ? kResultOk : kNotInitialized;
  }
  // The render mode is settled before the events are gathered and the audio runs.
  FollowProcessMode(data->processMode);
  GatherParameterChanges(data->inputParameterChanges, data->numSamples);
  if (data->symbolicSampleSize == kSample64)
    ProcessAudio<double>(*data);
  else
    ProcessAudio<float>(*data);
  return kResultOk;
}

// --- state ---

tresult Door::GetState(IBStream* stream) noexcept {
  // Pending main-thread work is done first, so that the saved state includes it.
  ServiceMainThread();
  if (!stream) return kInvalidArgument;
  if (!mState || !mClap) return kNotInitialized;
  try {
    ByteSink sink;
    const clap_ostream out{&sink, ByteSink::Write};
    if (!mState->save(mClap, &out)) return kInternalError;
    // The state is produced in full before any of it goes to the host stream, so a failed save
    // writes nothing.
    return WriteAll(stream, sink.bytes) ? kResultOk : kResultFalse;
  } catch (...) {
    return kOutOfMemory;
  }
}

tresult Door::SetState(IBStream* stream) noexcept {
  if (!stream) return kInvalidArgument;
  if (!mState || !mClap) return kNotInitialized;
  try {
    std::vector<uint8_t> bytes;
    // The whole stream is read before the instance sees any of it.
    if (!ReadRest(stream, bytes)) return kResultFalse;
    // The instance checks size and content before it changes anything.
    ByteSource source{bytes.data(), bytes.size()};
    const clap_istream in{&source, ByteSource::Read};
    if (!mState->load(mClap, &in)) return kResultFalse;
    // The host reads the values back itself.
    mHost.TakeRescanRequest();
    // Then other pending main-thread work runs, which now finds no rescan request.
    ServiceMainThread();
    return kResultOk;
  } catch (...) {
    return kOutOfMemory;
  }
}

tresult Door::SetComponentState(IBStream* stream) noexcept {
  if (!stream) return kInvalidArgument;
  if (!mState || !mClap) return kNotInitialized;
  try {
    // The controller is the component: bytes it already holds change
    // nothing; others are loaded as the component's state.
    std::vector<uint8_t> bytes;
    if (!ReadRest(stream, bytes)) return kResultFalse;
    ByteSink current;
    const clap_ostream out{&current, ByteSink::Write};
    // A failed save is not treated as an error; it falls through to a load.
    if (mState->save(mClap, &out) && current.bytes == bytes) return kResultOk;
    ByteSource source{bytes.data(), bytes.size()};
    const clap_istream in{&source, ByteSource::Read};
    if (!mState->load(mClap, &in)) return kResultFalse;
    // The rescan request raised by the load is dropped, and no restart follows it here.
    mHost.TakeRescanRequest();
    return kResultOk;
  } catch (...) {
    return kOutOfMemory;
  }
}

// --- parameters ---

int32_t Door::ParameterCount() const noexcept { return mPlugin ? mNParams + (ProgramCount() > 0 ? 2 : 1) : 0; }

// Programs count only when the instance can load presets, since LoadProgram needs that extension.
int32_t Door::ProgramCount() const noexcept { return mPlugin && mPresetLoad ? mProgramCount : 0; }

tresult Door::GetParameterInfo(int32_t index, ParameterInfo* info) noexcept {
  // Indices 0 to mNParams - 1 are the instance's parameters, mNParams is Bypass, and mNParams + 1
  // is Program when programs exist.
  if (!info || !mPlugin || index < 0 || index >= ParameterCount()) return kInvalidArgument;
  *info = ParameterInfo{};
  info->unitId = kRootUnitId;
  if (index == mNParams) {
    info->id = kBypassParamId;
    CopyUtf16(info->title, 128, "Bypass");
    CopyUtf16(info->shortTitle, 128, "Bypass");
    info->stepCount = 1;
    info->defaultNormalizedValue = 0.0;
    info->flags = kCanAutomate | kIsBypass;
    return kResultOk;
  }
  if (index == mNParams + 1) {
    info->id = kProgramParamId;
    CopyUtf16(info->title, 128, "Program");
    CopyUtf16(info->shortTitle, 128, "Program");
    // N programs give N - 1 steps; a single program still reports 1 step.
    info->stepCount = std::max(1, ProgramCount() - 1);
    info->defaultNormalizedValue = 0.0;
    info->flags = kCanAutomate | kIsList | kIsProgramChange;
    return kResultOk;
  }
  const IParam* param = mPlugin->GetParam(index);
  info->id = static_cast<ParamID>(index);
  CopyUtf16(info->title, 128, param->GetName());
  CopyUtf16(info->shortTitle, 128, param->GetName());
  CopyUtf16(info->units, 128, param->GetUnitLabel());
  const int steps = StepCount(index);
  info->stepCount = steps;
  // For a stepped parameter with min 0, default 2 and 4 steps, the default is 0.5, which
  // ClapValueOf maps back to floor(0.5 * 5) = 2.
  info->defaultNormalizedValue =
      steps == 0 ? param->GetDefault(true) : (param->GetDefault(false) - param->GetMin()) / steps;
  info->flags = (param->GetCanAutomate() ? kCanAutomate : 0) | (steps > 0 ? kIsList : 0);
  return kResultOk;
}

ParamValue Door::NormalizedToPlain(ParamID id, ParamValue normalized) const noexcept {
  // Ids that are not instance parameters, such as Bypass and Program, are returned unchanged; a
  // value that is not finite gives 0.
  if (!mPlugin || !IsParamIndex(id) || !std::isfinite(normalized)) return std::isfinite(normalized) ? normalized : 0.0;
  const int idx = static_cast<int>(id);
  const double n = std::clamp(normalized, 0.0, 1.0);
  const IParam* param = mPlugin->GetParam(idx);
  return StepCount(idx) == 0 ? param->FromNormalized(n) : ClapValueOf(idx, n);
}

ParamValue Door::PlainToNormalized(ParamID id, ParamValue plain) const noexcept {
  if (!mPlugin || !IsParamIndex(id) || !std::isfinite(plain)) return std::isfinite(plain) ? plain : 0.0;
  const int idx = static_cast<int>(id);
  const IParam* param = mPlugin->GetParam(idx);
  const int steps = StepCount(idx);
  const double v = param->Constrain(plain);
  if (steps == 0) return std::clamp(param->ToNormalized(v), 0.0, 1.0);
  // Stepped values are rounded first: plain 2.4 with min 0 and 4 steps gives 2 / 4 = 0.5.
  return std::clamp((std::round(v) - param->GetMin()) / steps, 0.0, 1.0);
}

ParamValue Door::GetParamNormalized(ParamID id) const noexcept {
  if (id == kBypassParamId) return mBypassNormalized.load() >= 0.5 ? 1.0 : 0.0;
  // Program p of N gives p / (N - 1): program 2 of 5 gives 0.5, and ProgramOf(0.5) returns 2.
  if (id == kProgramParamId) return static_cast<double>(mProgram.load()) / std::max(1, ProgramCount() - 1);
  if (!mPlugin || !IsParamIndex(id)) return 0.0;
  return PlainToNormalized(id, mPlugin->GetParam(static_cast<int>(id))->Value());
}

tresult Door::SetParamNormalized(ParamID id, ParamValue value) noexcept {
  if (!std::isfinite(value)) return kInvalidArgument;
  value = std::clamp(value, 0.0, 1.0);
  if (id == kBypassParamId) {
    // The value is read by the next block and by MixBypass; no event is made for it.
    mBypassNormalized = value;
    return kResultOk;
  }
  if (id == kProgramParamId && ProgramCount() > 0) {
    const int program = ProgramOf(value);
    // On the main thread the program loads at once; from any other thread it waits for the next
    // block or for ServiceMainThread.
    if (std::this_thread::get_id() == mMainThread)
      LoadProgram(program);
    else
      mProgramRequested.store(program, std::memory_order_release);
    return kResultOk;
  }
  if (!mPlugin || !IsParamIndex(id)) return kInvalidArgument;
  if (mActive || std::this_thread::get_id() != mMainThread) {
    // The instance takes it at the start of the next block, as it takes the
    // host's automation.
    mHostValue[id].store(value, std::memory_order_relaxed);
    // The release publishes the stored value before its bit becomes visible to
    // GatherParameterChanges.
    mHostValueMask.fetch_or(uint64_t{1} << id, std::memory_order_release);
    return kResultOk;
  }
  // This point is reached only while inactive on the main thread, so no block is using mEvents.
  // The single event goes through flush, and the list is emptied again afterwards.
  mEventCount = 0;
  AddParamEvent(0, static_cast<int>(id), value);
  const clap_input_events in{this, InputEvents::Size, InputEvents::Get};
  const clap_output_events out{this, InputEvents::Discard};
  if (mParams && mParams->flush) mParams->flush(mClap, &in, &out);
  mEventCount = 0;
  return kResultOk;
}

tresult Door::GetParamStringByValue(ParamID id, ParamValue normalized, char16_t* text) noexcept {
  if (!text || !std::isfinite(normalized)) return kInvalidArgument;
  normalized = std::clamp(normalized, 0.0, 1.0);
  // The program's text is its preset name.
  if (id == kProgramParamId && ProgramCount() > 0)
    return GetProgramName(kFactoryProgramListId, ProgramOf(normalized), text);
  if (id == kBypassParamId) {
    CopyUtf16(text, 128, normalized >= 0.5 ? "On" : "Off");
    return kResultOk;
  }
  if (!mPlugin || !IsParamIndex(id)) return kInvalidArgument;
  try {
    std::string display;
    // The text is built from the plain value, so stepped parameters show the step that ClapValueOf
    // would pick.
    mPlugin->GetParam(static_cast<int>(id))->GetDisplay(NormalizedToPlain(id, normalized), false, display, true);
    CopyUtf16(text, 128, display.c_str());
    return kResultOk;
  } catch (...) {
    return kOutOfMemory;
  }
}

tresult Door::GetParamValueByString(ParamID id, const char16_t* text, ParamValue* normalized) noexcept {
  if (!text || !normalized) return kInvalidArgument;
  try {
    std::string utf8 = ToUtf8(text, 128);
    // Leading spaces and tabs are ignored; trailing ones are kept.
    const size_t first = utf8.find_first_not_of(" \t");
    utf8 = first == std::string::npos ? std::string() : utf8.substr(first);
    if (id == kBypassParamId) {
      // Only "on", "off", "1" and "0" are accepted, and case does not matter for the words.
      if (!strcasecmp(utf8.c_str(), "on") || utf8 == "1") *normalized = 1.0;
      else if (!strcasecmp(utf8.c_str(), "off") || utf8 == "0") *normalized = 0.0;
      else return kResultFalse;
      return kResultOk;
    }
    if (!mPlugin || !IsParamIndex(id)) return kInvalidArgument;
    const IParam* param = mPlugin->GetParam(static_cast<int>(id));
    // A text that names no value is refused rather than read as the first
    // step or zero: a switch takes only its own texts, a continuous
    // parameter also a number.
    double mapped = 0.0;
    const bool named = param->NDisplayTexts() > 0 && param->MapDisplayText(utf8.c_str(), &mapped);
    char* end = nullptr;
    const double number = std::strtod(utf8.c_str(), &end);
    // A number counts only for a continuous parameter, and only when strtod consumed at least one
    // character and gave a finite result.
    const bool numeric = StepCount(static_cast<int>(id)) == 0 && end != utf8.c_str() && std::isfinite(number);
    // The value itself comes from StringToValue; the checks above only decide whether to accept
    // the text.
    if (!named && !numeric) return kResultFalse;
    *normalized = PlainToNormalized(id, param->StringToValue(utf8.c_str()));
    return kResultOk;
  } catch (...) {
    return kOutOfMemory;
  }
}

tresult Door::GetUnitInfo(int32_t index, UnitInfo* info) noexcept {
  if (!info || index != 0) return kInvalidArgument;
  *info = UnitInfo{};
  info->id = kRootUnitId;
  info->parentUnitId = kNoParentUnitId;
  CopyUtf16(info->name, 128, "Root");
  // The root unit names the factory list only when programs exist.
  info->programListId = ProgramCount() > 0 ? kFactoryProgramListId : kNoProgramListId;
  return kResultOk;
}

tresult Door::GetProgramListInfo(int32_t index, ProgramListInfo* info) noexcept {
  if (!info || index != 0 || ProgramCount() == 0) return kInvalidArgument;
  *info = ProgramListInfo{};
  info->id = kFactoryProgramListId;
  CopyUtf16(info->name, 128, "Factory Presets");
  info->programCount = ProgramCount();
  return kResultOk;
}

tresult Door::GetProgramName(ProgramListID list, int32_t program, char16_t* name) noexcept {
  if (!name || list != kFactoryProgramListId || program < 0 || program >= ProgramCount()) return kInvalidArgument;
  CopyUtf16(name, 128, mPlugin->GetPresetName(program));
  return kResultOk;
}

tresult Door::GetProgramInfo(ProgramListID list, int32_t program, const char* attribute, char16_t* value) noexcept {
  if (!value || !attribute || list != kFactoryProgramListId || program < 0 || program >= ProgramCount())
    return kInvalidArgument;
  // Only the instrument attribute is answered, and only when a program group function exists.
  if (std::strcmp(attribute, kProgramAttributeInstrument) != 0 || !kVst3Identity.programGroup) return kResultFalse;
  CopyUtf16(value, 128, kVst3Identity.programGroup(program));
  return kResultOk;
}

int Door::ProgramOf(double normalized) const noexcept {
  // Uses the same mapping as ClapValueOf: with 5 programs, 0.5 * 5 = 2.5 gives program 2, and 1.0
  // gives 5, which is clamped to 4.
  const int steps = std::max(1, ProgramCount() - 1);
  return std::clamp(static_cast<int>(normalized * (steps + 1)), 0, steps);
}

void Door::LoadProgram(int program) noexcept {
  if (!mPresetLoad || !mPresetLoad->from_location) return;
  char key[16];
  // The location key is the program's decimal index: program 3 loads key "3".
  std::snprintf(key, sizeof(key), "%d", program);
  // If the load fails, nothing changes, not even mProgram.
  if (!mPresetLoad->from_location(mClap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, key)) return;
  mProgram = program;
  // The host reads every value anew.
  mHost.TakeRescanRequest();
  // The restart is sent directly, since the rescan request was just taken.
  if (mHandler) mHandler->vtbl->restartComponent(mHandler, kParamValuesChanged);
}

IPlugView* Door::CreateView(FIDString name) noexcept {
  // Some hosts ask for the editor without a name.
  if (!mPlugin || (name && std::strcmp(name, kEditorViewType) != 0)) return nullptr;
  ServiceMainThread();
  return View::Create(*this, *mPlugin);
}

tresult Door::SetComponentHandler(IComponentHandler* handler) noexcept {
  if (handler == mHandler) return kResultOk;
  // The new handler is retained before the old one is released; a null handler only drops the old
  // one, which is how Terminate uses it.
  if (handler) handler->vtbl->addRef(handler);
  if (mHandler) mHandler->vtbl->release(mHandler);
  mHandler = handler;
  return kResultOk;
}

}  // namespace trellis::vst3
