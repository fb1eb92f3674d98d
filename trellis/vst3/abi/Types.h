// The VST3 binary interface on Linux x86-64, as this project declares it:
// basic types, result codes, interface and class ids, and the numeric
// constants an audio effect with an X11 editor uses. Every interface is a
// C++ object whose first word points at a table of function pointers; the
// tables are declared as plain structs so that their slot order can be
// pinned at compile time (LayoutChecks.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trellis::vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using char16 = char16_t;
using String128 = char16_t[128];
using FIDString = const char*;
using ParamID = uint32_t;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64_t;
using SpeakerArrangement = uint64_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using BusType = int32_t;
using IoMode = int32_t;
using UnitID = int32_t;
using ProgramListID = int32_t;
using FileDescriptor = int;
using TimerInterval = uint64_t;
using ScaleFactor = float;

// Linux values: the COM-compatible (Windows) numbers do not apply here.
enum : tresult {
  kNoInterface = -1,
  kResultOk = 0,
  kResultTrue = 0,
  kResultFalse = 1,
  kInvalidArgument = 2,
  kNotImplemented = 3,
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6,
};

// A class or interface id: 16 raw bytes, compared whole.
struct Tuid {
  unsigned char bytes[16];
  constexpr bool operator==(const Tuid&) const = default;
  // `raw` points at 16 bytes a host passed (a TUID argument).
  bool Matches(const char* raw) const noexcept;
};

// Ids are published as four 32-bit words; on Linux each word is stored most
// significant byte first, so the bytes read as the words written in a row.
constexpr Tuid IidFromWords(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
  Tuid id{};
  const uint32_t words[4] = {l1, l2, l3, l4};
  for (int w = 0; w < 4; ++w)
    for (int b = 0; b < 4; ++b) id.bytes[w * 4 + b] = static_cast<unsigned char>(words[w] >> (24 - 8 * b));
  return id;
}

// The text form hosts and moduleinfo.json use: 32 upper-case hex digits of
// the bytes in memory order.
struct TuidText {
  char text[33];
  constexpr std::string_view View() const { return {text, 32}; }
};
constexpr TuidText TextOf(const Tuid& id) {
  TuidText t{};
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    t.text[2 * i] = kDigits[id.bytes[i] >> 4];
    t.text[2 * i + 1] = kDigits[id.bytes[i] & 0xF];
  }
  t.text[32] = '\0';
  return t;
}

inline bool Tuid::Matches(const char* raw) const noexcept {
  if (!raw) return false;
  for (int i = 0; i < 16; ++i)
    if (static_cast<unsigned char>(raw[i]) != bytes[i]) return false;
  return true;
}

// Media, directions, bus kinds and flags.
enum : MediaType { kAudio = 0, kEvent = 1 };
enum : BusDirection { kInput = 0, kOutput = 1 };
enum : BusType { kMain = 0, kAux = 1 };
enum : uint32_t { kDefaultActive = 1u << 0, kIsControlVoltage = 1u << 1 };
enum : IoMode { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };
enum : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum : int32_t { kSample32 = 0, kSample64 = 1 };
enum : uint32_t { kNoTail = 0, kInfiniteTail = 0xFFFFFFFFu };

// Speakers and arrangements: bit sets; the channels of a bus buffer follow
// the set bits in ascending order.
constexpr SpeakerArrangement kSpeakerL = 1ull << 0;
constexpr SpeakerArrangement kSpeakerR = 1ull << 1;
constexpr SpeakerArrangement kSpeakerM = 1ull << 19;
constexpr SpeakerArrangement kArrEmpty = 0;
constexpr SpeakerArrangement kArrMono = kSpeakerM;
constexpr SpeakerArrangement kArrStereo = kSpeakerL | kSpeakerR;

// ParameterInfo flags.
enum : int32_t {
  kNoParamFlags = 0,
  kCanAutomate = 1 << 0,
  kIsReadOnly = 1 << 1,
  kIsWrapAround = 1 << 2,
  kIsList = 1 << 3,
  kIsHidden = 1 << 4,
  kIsProgramChange = 1 << 15,
  kIsBypass = 1 << 16,
};

// IComponentHandler::restartComponent flags.
enum : int32_t {
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4,
};

// Factory and class information.
constexpr int32_t kManyInstances = 0x7FFFFFFF;
enum : int32_t {
  kNoFactoryFlags = 0,
  kClassesDiscardable = 1 << 0,
  kLicenseCheck = 1 << 1,
  kComponentNonDiscardable = 1 << 3,
  kUnicode = 1 << 4,
};
enum : uint32_t { kDistributable = 1u << 0, kSimpleModeSupported = 1u << 1 };
constexpr int kCategorySize = 32;
constexpr int kClassNameSize = 64;
constexpr int kVendorSize = 64;
constexpr int kVersionSize = 64;
constexpr int kSubCategoriesSize = 128;
constexpr int kUrlSize = 256;
constexpr int kEmailSize = 128;

// IBStream::seek modes.
enum : int32_t { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

// Parameter, unit and program-list ids.
constexpr ParamID kNoParamId = 0xFFFFFFFFu;
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

// Strings a host compares.
inline constexpr const char kAudioEffectClass[] = "Audio Module Class";
inline constexpr const char kComponentControllerClass[] = "Component Controller Class";
inline constexpr const char kFxDynamics[] = "Fx|Dynamics";
inline constexpr const char kEditorViewType[] = "editor";
inline constexpr const char kPlatformTypeX11EmbedWindowID[] = "X11EmbedWindowID";
// The interface version these declarations follow, as hosts read it in the
// class information.
inline constexpr const char kVstVersionString[] = "VST 3.7.14";

}  // namespace trellis::vst3
