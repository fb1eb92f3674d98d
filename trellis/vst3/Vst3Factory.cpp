/*
 * Builds the module's single VST3 class factory as a static object whose first member is a
 * function table, so the host's factory pointer and the Factory struct share one address.
 * FactoryInfo and ProcessorClassInfo fill the descriptions from the plug-in's CLAP identity and
 * its VST3 identity, and the three class-info calls all derive from ProcessorClassInfo, narrowing
 * or widening it. CreateInstance builds a Door for the one class id and hands back the interface
 * the host asks for. AcquireFactory is what the exported GetPluginFactory returns; it adds a
 * reference per call, and the count never frees anything.
 */
#include "trellis/vst3/Vst3Factory.h"

#include <atomic>
#include <cstring>

#include "trellis/clap/InstanceInfo.h"
#include "trellis/vst3/Utf16.h"
#include "trellis/vst3/Vst3Door.h"
#include "trellis/vst3/Vst3Identity.h"

namespace trellis::vst3 {

// Each string is cut to its fixed array by CopyAscii using sizeof of that array; kUnicode
// announces that the UTF-16 class info is available.
PFactoryInfo FactoryInfo() noexcept {
  PFactoryInfo info{};
  CopyAscii(info.vendor, sizeof(info.vendor), kPluginIdentity.vendor);
  CopyAscii(info.url, sizeof(info.url), kPluginIdentity.url);
  CopyAscii(info.email, sizeof(info.email), kVst3Identity.email);
  info.flags = kUnicode;
  return info;
}

// The same PClassInfo2 is the source the narrow and UTF-16 class-info calls copy from, so a field
// changed here changes what all three report.
PClassInfo2 ProcessorClassInfo() noexcept {
  PClassInfo2 info{};
  std::memcpy(info.cid, kVst3Identity.processorClassId.bytes, 16);
  info.cardinality = kManyInstances;
  CopyAscii(info.category, sizeof(info.category), kAudioEffectClass);
  CopyAscii(info.name, sizeof(info.name), kPluginIdentity.name);
  info.classFlags = 0;
  CopyAscii(info.subCategories, sizeof(info.subCategories), kVst3Identity.subCategories);
  CopyAscii(info.vendor, sizeof(info.vendor), kPluginIdentity.vendor);
  CopyAscii(info.version, sizeof(info.version), kPluginIdentity.version);
  CopyAscii(info.sdkVersion, sizeof(info.sdkVersion), kVstVersionString);
  return info;
}

namespace {

// One factory for the module's life; its reference count only tells.
struct Factory {
  // Must stay the first member: From casts an IPluginFactory3* straight to Factory*, which holds
  // only because iface sits at offset zero.
  IPluginFactory3 iface;
  // Starts at 0; AcquireFactory and QueryInterface raise it, and the release slot lowers it but
  // never below zero.
  std::atomic<uint32_t> refs{0};
};

Factory& From(IPluginFactory3* self) { return *reinterpret_cast<Factory*>(self); }

// obj is cleared before any other check, so the caller sees null on every failure except a null
// obj itself.
tresult QueryInterface(IPluginFactory3* self, const char* iid, void** obj) noexcept {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!self || !iid) return kNoInterface;
  // FUnknown and all three factory ids return the same pointer: each factory table is a prefix of
  // the next, and the one table holds every slot.
  if (kFUnknownIid.Matches(iid) || kIPluginFactoryIid.Matches(iid) || kIPluginFactory2Iid.Matches(iid) ||
      kIPluginFactory3Iid.Matches(iid)) {
    ++From(self).refs;
    *obj = self;
    return kResultOk;
  }
  return kNoInterface;
}

tresult GetFactoryInfo(IPluginFactory3*, PFactoryInfo* info) noexcept {
  if (!info) return kInvalidArgument;
  *info = FactoryInfo();
  return kResultOk;
}

// Only index 0 exists, matching the countClasses slot that returns 1; the narrow form takes id,
// cardinality, category and name from the full info and leaves nothing else.
tresult GetClassInfo(IPluginFactory3*, int32_t index, PClassInfo* info) noexcept {
  if (!info || index != 0) return kInvalidArgument;
  const PClassInfo2 full = ProcessorClassInfo();
  *info = PClassInfo{};
  std::memcpy(info->cid, full.cid, sizeof(info->cid));
  info->cardinality = full.cardinality;
  std::memcpy(info->category, full.category, sizeof(info->category));
  std::memcpy(info->name, full.name, sizeof(info->name));
  return kResultOk;
}

tresult GetClassInfo2(IPluginFactory3*, int32_t index, PClassInfo2* info) noexcept {
  if (!info || index != 0) return kInvalidArgument;
  *info = ProcessorClassInfo();
  return kResultOk;
}

// Category and subCategories stay byte copies; name, vendor, version and sdkVersion are widened
// with CopyUtf16, whose limits are given as character counts by the size constants rather than
// sizeof.
tresult GetClassInfoUnicode(IPluginFactory3*, int32_t index, PClassInfoW* info) noexcept {
  if (!info || index != 0) return kInvalidArgument;
  const PClassInfo2 full = ProcessorClassInfo();
  *info = PClassInfoW{};
  std::memcpy(info->cid, full.cid, sizeof(info->cid));
  info->cardinality = full.cardinality;
  std::memcpy(info->category, full.category, sizeof(info->category));
  CopyUtf16(info->name, kClassNameSize, full.name);
  info->classFlags = full.classFlags;
  std::memcpy(info->subCategories, full.subCategories, sizeof(info->subCategories));
  CopyUtf16(info->vendor, kVendorSize, full.vendor);
  CopyUtf16(info->version, kVersionSize, full.version);
  CopyUtf16(info->sdkVersion, kVersionSize, full.sdkVersion);
  return kResultOk;
}

// A null cid or iid is kInvalidArgument, while any class id but the processor's is kNoInterface,
// both with obj already null.
tresult CreateInstance(IPluginFactory3*, FIDString cid, FIDString iid, void** obj) noexcept {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !iid) return kInvalidArgument;
  if (!kVst3Identity.processorClassId.Matches(cid)) return kNoInterface;
  Door* door = Door::Create();
  if (!door) return kOutOfMemory;
  // The caller's reference is the one QueryInterface adds; the object's own
  // first reference goes, so an unknown iid leaves nothing behind.
  const tresult result = door->QueryInterface(iid, obj);
  door->Release();
  return result;
}

// Slot order must match IPluginFactory3Vtbl exactly, since hosts call by position; addRef and
// release are lambdas over refs.
const IPluginFactory3Vtbl kFactoryTable = {
    QueryInterface,
    [](IPluginFactory3* self) noexcept -> uint32_t { return ++From(self).refs; },
    [](IPluginFactory3* self) noexcept -> uint32_t {
      Factory& f = From(self);
      uint32_t n = f.refs.load();
      // The compare-exchange loop decrements only while the count is above zero, so an extra
      // release at 0 returns 0 instead of wrapping to 4294967295.
      while (n > 0 && !f.refs.compare_exchange_weak(n, n - 1)) {
      }
      return n > 0 ? n - 1 : 0;
    },
    GetFactoryInfo,
    [](IPluginFactory3*) noexcept -> int32_t { return 1; },
    GetClassInfo,
    CreateInstance,
    GetClassInfo2,
    GetClassInfoUnicode,
    // The host context is offered to each object at initialize.
    [](IPluginFactory3*, FUnknown*) noexcept -> tresult { return kResultOk; },
};

// Constant-initialized with the table and a zero count; no release ever destroys it.
Factory gFactory{{&kFactoryTable}, {0}};

}  // namespace

// Hands out the IPluginFactory3 object as IPluginFactory, which a host can call because the
// IPluginFactory table is a prefix of the IPluginFactory3 one.
IPluginFactory* AcquireFactory() noexcept {
  ++gFactory.refs;
  return reinterpret_cast<IPluginFactory*>(&gFactory.iface);
}

}  // namespace trellis::vst3
