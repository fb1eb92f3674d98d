// Compile-time pins of the VST3 binary interface on Linux x86-64 (interface
// version 3.7.14): every declared interface id as the published text of its
// bytes, every table slot's position and every table's length, every struct's
// size, alignment and field offsets, and the constants' values. A wrong
// declaration fails the build of everything that includes the ABI.
#pragma once

#include <cstddef>

#include "trellis/vst3/abi/Interfaces.h"

// Expands to one static_assert per interface: the token paste turns a name such as IComponent into
// kIComponentIid. The id's text form, obtained through TextOf and View, is compared with the given
// string. Both calls must therefore be usable in a constant expression, or every file that
// includes this header stops compiling.
#define TRELLIS_VST3_IID(Name, text) \
  static_assert(::trellis::vst3::TextOf(::trellis::vst3::k##Name##Iid).View() == text, #Name " id")
// Each table slot holds one 8-byte function pointer on x86-64, so slot n must sit at byte n*8 of
// the Name##Vtbl struct. For example, IComponent's setActive at slot 11 must sit at byte 88.
#define TRELLIS_VST3_SLOT(Name, method, slot) \
  static_assert(offsetof(::trellis::vst3::Name##Vtbl, method) == (slot) * 8, #Name "::" #method " slot")
// The offset checks cannot see an extra member or padding after the last checked slot. Pinning the
// whole table's size to count*8 catches both.
#define TRELLIS_VST3_SLOTS(Name, count) \
  static_assert(sizeof(::trellis::vst3::Name##Vtbl) == (count) * 8, #Name " slot count")
// Every table checked below opens with these three slots, in this order. The last assert carries
// no semicolon of its own, so the semicolon at each call site completes it.
#define TRELLIS_VST3_UNKNOWN(Name)           \
  TRELLIS_VST3_SLOT(Name, queryInterface, 0); \
  TRELLIS_VST3_SLOT(Name, addRef, 1);         \
  TRELLIS_VST3_SLOT(Name, release, 2)
// Size and alignment are checked separately, because a struct can keep its size while losing its
// alignment. That change would shift its offset inside any enclosing struct or array.
#define TRELLIS_VST3_STRUCT(T, size, align)                                           \
  static_assert(sizeof(::trellis::vst3::T) == (size), #T " size"); \
  static_assert(alignof(::trellis::vst3::T) == (align), #T " alignment")
// sizeof on a non-static member through the class name is allowed here because sizeof does not
// evaluate its operand. Checking the size as well as the offset catches an array declared one
// element short, when the next field's padding hides the gap.
#define TRELLIS_VST3_FIELD(T, f, off, size)                                      \
  static_assert(offsetof(::trellis::vst3::T, f) == (off), #T "." #f " offset"); \
  static_assert(sizeof(::trellis::vst3::T::f) == (size), #T "." #f " size")

namespace trellis::vst3::layout_checks {

// Interface ids.
static_assert(IidFromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802).bytes[0] == 0xE8 &&
                  IidFromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802).bytes[3] == 0x31,
              "ids are stored word by word, most significant byte first");
// The expected strings are the published ids exactly as written; no part of them is computed.
TRELLIS_VST3_IID(FUnknown, "0000000000000000C000000000000046");
TRELLIS_VST3_IID(IPluginFactory, "7A4D811C52114A1FAED9D2EE0B43BF9F");
// Each factory revision has its own distinct id, even though its table repeats the earlier
// revision's slots.
TRELLIS_VST3_IID(IPluginFactory2, "0007B650F24B4C0BA464EDB9F00B2ABB");
TRELLIS_VST3_IID(IPluginFactory3, "4555A2ABC1234E579B12291036878931");
TRELLIS_VST3_IID(IPluginBase, "22888DDB156E45AE8358B34808190625");
// These are the same four words used in the byte-order check above. This line also confirms that
// the text form reads the stored bytes in that same most-significant-first order.
TRELLIS_VST3_IID(IComponent, "E831FF31F2D54301928EBBEE25697802");
TRELLIS_VST3_IID(IAudioProcessor, "42043F99B7DA453CA569E79D9AAEC33D");
TRELLIS_VST3_IID(IProcessContextRequirements, "2A654303EF764E3D95B5FE83730EF6D0");
TRELLIS_VST3_IID(IEditController, "DCD7BBE37742448DA874AACC979C759E");
TRELLIS_VST3_IID(IBStream, "C3BF6EA2309947529B6BF9901EE33E9B");
TRELLIS_VST3_IID(IComponentHandler, "93A0BEA30BD045DB8E890B0CC1E46AC6");
TRELLIS_VST3_IID(IUnitInfo, "3D4BD6B5913A4FD2A886E768A5EB92C1");
TRELLIS_VST3_IID(IParameterChanges, "A47796630BB64A56B44384A8466FEB9D");
TRELLIS_VST3_IID(IParamValueQueue, "01263A18ED074F6F98C9D3564686F9BA");
TRELLIS_VST3_IID(IEventList, "3A2C4214346349FEB2C4F397B9695A44");
TRELLIS_VST3_IID(IHostApplication, "58E595CCDB2D49698B6AAF8C36A664E5");
TRELLIS_VST3_IID(IPlugView, "5BC32507D06049EAA6151B522B755B29");
TRELLIS_VST3_IID(IPlugFrame, "367FAF01AFA946938D4DA2A0ED0882A3");
TRELLIS_VST3_IID(IPlugViewContentScaleSupport, "65ED96908AC445258AADEF7A72EA703F");
TRELLIS_VST3_IID(IRunLoop, "18C3536697764F1A9C5B83857A871389");
TRELLIS_VST3_IID(IEventHandler, "561E65C913A0496F813A2C35654D7983");
TRELLIS_VST3_IID(ITimerHandler, "10BDD94F41424774821FAD8FECA72CA9");

// Tables.
TRELLIS_VST3_UNKNOWN(FUnknown);
// Three slots, 24 bytes: the whole FUnknown table is the prefix that every other table starts
// with.
TRELLIS_VST3_SLOTS(FUnknown, 3);

TRELLIS_VST3_UNKNOWN(IPluginFactory);
// Methods of derived interfaces start at slot 3, byte 24, right after the three FUnknown slots.
TRELLIS_VST3_SLOT(IPluginFactory, getFactoryInfo, 3);
TRELLIS_VST3_SLOT(IPluginFactory, countClasses, 4);
TRELLIS_VST3_SLOT(IPluginFactory, getClassInfo, 5);
TRELLIS_VST3_SLOT(IPluginFactory, createInstance, 6);
TRELLIS_VST3_SLOTS(IPluginFactory, 7);

TRELLIS_VST3_UNKNOWN(IPluginFactory2);
// IPluginFactory2 repeats IPluginFactory's slots 3 to 6 at the same positions. A call through
// either table's first seven slots therefore lands on the same method position.
TRELLIS_VST3_SLOT(IPluginFactory2, getFactoryInfo, 3);
TRELLIS_VST3_SLOT(IPluginFactory2, countClasses, 4);
TRELLIS_VST3_SLOT(IPluginFactory2, getClassInfo, 5);
TRELLIS_VST3_SLOT(IPluginFactory2, createInstance, 6);
// getClassInfo2 is appended after the inherited slots, never inserted among them. Inserting it
// would move createInstance for any caller using the older table.
TRELLIS_VST3_SLOT(IPluginFactory2, getClassInfo2, 7);
TRELLIS_VST3_SLOTS(IPluginFactory2, 8);

TRELLIS_VST3_UNKNOWN(IPluginFactory3);
TRELLIS_VST3_SLOT(IPluginFactory3, getFactoryInfo, 3);
TRELLIS_VST3_SLOT(IPluginFactory3, countClasses, 4);
TRELLIS_VST3_SLOT(IPluginFactory3, getClassInfo, 5);
TRELLIS_VST3_SLOT(IPluginFactory3, createInstance, 6);
TRELLIS_VST3_SLOT(IPluginFactory3, getClassInfo2, 7);
// IPluginFactory3 again keeps slots 0 to 7 of IPluginFactory2 and appends two more. This gives 10
// slots, or 80 bytes.
TRELLIS_VST3_SLOT(IPluginFactory3, getClassInfoUnicode, 8);
TRELLIS_VST3_SLOT(IPluginFactory3, setHostContext, 9);
TRELLIS_VST3_SLOTS(IPluginFactory3, 10);

TRELLIS_VST3_UNKNOWN(IPluginBase);
TRELLIS_VST3_SLOT(IPluginBase, initialize, 3);
TRELLIS_VST3_SLOT(IPluginBase, terminate, 4);
TRELLIS_VST3_SLOTS(IPluginBase, 5);

TRELLIS_VST3_UNKNOWN(IComponent);
// IComponent's slots 3 and 4 match IPluginBase's initialize and terminate, so its table begins
// with the whole IPluginBase table.
TRELLIS_VST3_SLOT(IComponent, initialize, 3);
TRELLIS_VST3_SLOT(IComponent, terminate, 4);
TRELLIS_VST3_SLOT(IComponent, getControllerClassId, 5);
TRELLIS_VST3_SLOT(IComponent, setIoMode, 6);
TRELLIS_VST3_SLOT(IComponent, getBusCount, 7);
TRELLIS_VST3_SLOT(IComponent, getBusInfo, 8);
TRELLIS_VST3_SLOT(IComponent, getRoutingInfo, 9);
TRELLIS_VST3_SLOT(IComponent, activateBus, 10);
TRELLIS_VST3_SLOT(IComponent, setActive, 11);
TRELLIS_VST3_SLOT(IComponent, setState, 12);
TRELLIS_VST3_SLOT(IComponent, getState, 13);
// 14 slots times 8 gives a 112-byte table.
TRELLIS_VST3_SLOTS(IComponent, 14);

TRELLIS_VST3_UNKNOWN(IAudioProcessor);
TRELLIS_VST3_SLOT(IAudioProcessor, setBusArrangements, 3);
TRELLIS_VST3_SLOT(IAudioProcessor, getBusArrangement, 4);
TRELLIS_VST3_SLOT(IAudioProcessor, canProcessSampleSize, 5);
TRELLIS_VST3_SLOT(IAudioProcessor, getLatencySamples, 6);
TRELLIS_VST3_SLOT(IAudioProcessor, setupProcessing, 7);
TRELLIS_VST3_SLOT(IAudioProcessor, setProcessing, 8);
// process sits at slot 9, byte 72.
TRELLIS_VST3_SLOT(IAudioProcessor, process, 9);
TRELLIS_VST3_SLOT(IAudioProcessor, getTailSamples, 10);
TRELLIS_VST3_SLOTS(IAudioProcessor, 11);

TRELLIS_VST3_UNKNOWN(IProcessContextRequirements);
TRELLIS_VST3_SLOT(IProcessContextRequirements, getProcessContextRequirements, 3);
TRELLIS_VST3_SLOTS(IProcessContextRequirements, 4);

TRELLIS_VST3_UNKNOWN(IEditController);
// IEditController shares the same IPluginBase prefix as IComponent: initialize at 3, terminate at
// 4.
TRELLIS_VST3_SLOT(IEditController, initialize, 3);
TRELLIS_VST3_SLOT(IEditController, terminate, 4);
TRELLIS_VST3_SLOT(IEditController, setComponentState, 5);
TRELLIS_VST3_SLOT(IEditController, setState, 6);
TRELLIS_VST3_SLOT(IEditController, getState, 7);
TRELLIS_VST3_SLOT(IEditController, getParameterCount, 8);
TRELLIS_VST3_SLOT(IEditController, getParameterInfo, 9);
TRELLIS_VST3_SLOT(IEditController, getParamStringByValue, 10);
TRELLIS_VST3_SLOT(IEditController, getParamValueByString, 11);
TRELLIS_VST3_SLOT(IEditController, normalizedParamToPlain, 12);
TRELLIS_VST3_SLOT(IEditController, plainParamToNormalized, 13);
TRELLIS_VST3_SLOT(IEditController, getParamNormalized, 14);
TRELLIS_VST3_SLOT(IEditController, setParamNormalized, 15);
TRELLIS_VST3_SLOT(IEditController, setComponentHandler, 16);
TRELLIS_VST3_SLOT(IEditController, createView, 17);
// 18 slots times 8 gives a 144-byte table, the longest checked here.
TRELLIS_VST3_SLOTS(IEditController, 18);

TRELLIS_VST3_UNKNOWN(IBStream);
TRELLIS_VST3_SLOT(IBStream, read, 3);
TRELLIS_VST3_SLOT(IBStream, write, 4);
TRELLIS_VST3_SLOT(IBStream, seek, 5);
TRELLIS_VST3_SLOT(IBStream, tell, 6);
TRELLIS_VST3_SLOTS(IBStream, 7);

TRELLIS_VST3_UNKNOWN(IComponentHandler);
TRELLIS_VST3_SLOT(IComponentHandler, beginEdit, 3);
TRELLIS_VST3_SLOT(IComponentHandler, performEdit, 4);
TRELLIS_VST3_SLOT(IComponentHandler, endEdit, 5);
TRELLIS_VST3_SLOT(IComponentHandler, restartComponent, 6);
TRELLIS_VST3_SLOTS(IComponentHandler, 7);

TRELLIS_VST3_UNKNOWN(IUnitInfo);
TRELLIS_VST3_SLOT(IUnitInfo, getUnitCount, 3);
TRELLIS_VST3_SLOT(IUnitInfo, getUnitInfo, 4);
TRELLIS_VST3_SLOT(IUnitInfo, getProgramListCount, 5);
TRELLIS_VST3_SLOT(IUnitInfo, getProgramListInfo, 6);
TRELLIS_VST3_SLOT(IUnitInfo, getProgramName, 7);
TRELLIS_VST3_SLOT(IUnitInfo, getProgramInfo, 8);
TRELLIS_VST3_SLOT(IUnitInfo, hasProgramPitchNames, 9);
TRELLIS_VST3_SLOT(IUnitInfo, getProgramPitchName, 10);
TRELLIS_VST3_SLOT(IUnitInfo, getSelectedUnit, 11);
TRELLIS_VST3_SLOT(IUnitInfo, selectUnit, 12);
TRELLIS_VST3_SLOT(IUnitInfo, getUnitByBus, 13);
TRELLIS_VST3_SLOT(IUnitInfo, setUnitProgramData, 14);
TRELLIS_VST3_SLOTS(IUnitInfo, 15);

TRELLIS_VST3_UNKNOWN(IParameterChanges);
TRELLIS_VST3_SLOT(IParameterChanges, getParameterCount, 3);
TRELLIS_VST3_SLOT(IParameterChanges, getParameterData, 4);
TRELLIS_VST3_SLOT(IParameterChanges, addParameterData, 5);
TRELLIS_VST3_SLOTS(IParameterChanges, 6);

TRELLIS_VST3_UNKNOWN(IParamValueQueue);
TRELLIS_VST3_SLOT(IParamValueQueue, getParameterId, 3);
TRELLIS_VST3_SLOT(IParamValueQueue, getPointCount, 4);
TRELLIS_VST3_SLOT(IParamValueQueue, getPoint, 5);
TRELLIS_VST3_SLOT(IParamValueQueue, addPoint, 6);
TRELLIS_VST3_SLOTS(IParamValueQueue, 7);

TRELLIS_VST3_UNKNOWN(IEventList);
TRELLIS_VST3_SLOT(IEventList, getEventCount, 3);
TRELLIS_VST3_SLOT(IEventList, getEvent, 4);
TRELLIS_VST3_SLOT(IEventList, addEvent, 5);
TRELLIS_VST3_SLOTS(IEventList, 6);

TRELLIS_VST3_UNKNOWN(IHostApplication);
TRELLIS_VST3_SLOT(IHostApplication, getName, 3);
TRELLIS_VST3_SLOT(IHostApplication, createInstance, 4);
TRELLIS_VST3_SLOTS(IHostApplication, 5);

TRELLIS_VST3_UNKNOWN(IPlugView);
TRELLIS_VST3_SLOT(IPlugView, isPlatformTypeSupported, 3);
TRELLIS_VST3_SLOT(IPlugView, attached, 4);
TRELLIS_VST3_SLOT(IPlugView, removed, 5);
TRELLIS_VST3_SLOT(IPlugView, onWheel, 6);
TRELLIS_VST3_SLOT(IPlugView, onKeyDown, 7);
TRELLIS_VST3_SLOT(IPlugView, onKeyUp, 8);
TRELLIS_VST3_SLOT(IPlugView, getSize, 9);
TRELLIS_VST3_SLOT(IPlugView, onSize, 10);
TRELLIS_VST3_SLOT(IPlugView, onFocus, 11);
TRELLIS_VST3_SLOT(IPlugView, setFrame, 12);
TRELLIS_VST3_SLOT(IPlugView, canResize, 13);
TRELLIS_VST3_SLOT(IPlugView, checkSizeConstraint, 14);
// 15 slots times 8 gives 120 bytes. checkSizeConstraint at slot 14 is the last entry.
TRELLIS_VST3_SLOTS(IPlugView, 15);

TRELLIS_VST3_UNKNOWN(IPlugFrame);
TRELLIS_VST3_SLOT(IPlugFrame, resizeView, 3);
// One method beyond FUnknown gives a table of four slots, 32 bytes. The same shape is pinned for
// the content-scale, event-handler and timer-handler tables below.
TRELLIS_VST3_SLOTS(IPlugFrame, 4);

TRELLIS_VST3_UNKNOWN(IPlugViewContentScaleSupport);
TRELLIS_VST3_SLOT(IPlugViewContentScaleSupport, setContentScaleFactor, 3);
TRELLIS_VST3_SLOTS(IPlugViewContentScaleSupport, 4);

TRELLIS_VST3_UNKNOWN(IRunLoop);
TRELLIS_VST3_SLOT(IRunLoop, registerEventHandler, 3);
TRELLIS_VST3_SLOT(IRunLoop, unregisterEventHandler, 4);
TRELLIS_VST3_SLOT(IRunLoop, registerTimer, 5);
TRELLIS_VST3_SLOT(IRunLoop, unregisterTimer, 6);
TRELLIS_VST3_SLOTS(IRunLoop, 7);

TRELLIS_VST3_UNKNOWN(IEventHandler);
TRELLIS_VST3_SLOT(IEventHandler, onFDIsSet, 3);
TRELLIS_VST3_SLOTS(IEventHandler, 4);

TRELLIS_VST3_UNKNOWN(ITimerHandler);
TRELLIS_VST3_SLOT(ITimerHandler, onTimer, 3);
TRELLIS_VST3_SLOTS(ITimerHandler, 4);

// An interface pointer is one word: the table.
static_assert(sizeof(IComponent) == 8 && offsetof(IComponent, vtbl) == 0, "interface object");

// Basic types.
static_assert(sizeof(tresult) == 4 && sizeof(TBool) == 1 && sizeof(char16) == 2, "basic types");
// 256 bytes is 128 two-byte char16 units. BusInfo, ParameterInfo, UnitInfo and ProgramListInfo
// below each embed one or more such 256-byte names.
static_assert(sizeof(String128) == 256 && sizeof(ParamID) == 4 && sizeof(ParamValue) == 8, "basic types");
// SpeakerArrangement is a 64-bit value, while the speaker and arrangement constants checked below
// use only low bits.
static_assert(sizeof(SpeakerArrangement) == 8 && sizeof(TimerInterval) == 8 && sizeof(ScaleFactor) == 4,
              "basic types");

// Structs.
TRELLIS_VST3_STRUCT(PFactoryInfo, 452, 4);
// The fields are packed back to back with no padding: 64 + 256 + 128 = 448 bytes of text, then a
// 4-byte flags field, for 452 in total. The alignment is 4 because no field needs more.
TRELLIS_VST3_FIELD(PFactoryInfo, vendor, 0, 64);
TRELLIS_VST3_FIELD(PFactoryInfo, url, 64, 256);
TRELLIS_VST3_FIELD(PFactoryInfo, email, 320, 128);
TRELLIS_VST3_FIELD(PFactoryInfo, flags, 448, 4);

TRELLIS_VST3_STRUCT(PClassInfo, 116, 4);
// 16 + 4 + 32 + 64 = 116. PClassInfo2 below repeats exactly these four fields as its first 116
// bytes.
TRELLIS_VST3_FIELD(PClassInfo, cid, 0, 16);
TRELLIS_VST3_FIELD(PClassInfo, cardinality, 16, 4);
TRELLIS_VST3_FIELD(PClassInfo, category, 20, 32);
TRELLIS_VST3_FIELD(PClassInfo, name, 52, 64);

TRELLIS_VST3_STRUCT(PClassInfo2, 440, 4);
TRELLIS_VST3_FIELD(PClassInfo2, cid, 0, 16);
TRELLIS_VST3_FIELD(PClassInfo2, cardinality, 16, 4);
TRELLIS_VST3_FIELD(PClassInfo2, category, 20, 32);
TRELLIS_VST3_FIELD(PClassInfo2, name, 52, 64);
// classFlags follows at 116, right where PClassInfo ends. Then come subCategories (128), vendor,
// version and sdkVersion (64 each): 120 + 128 + 192 = 440.
TRELLIS_VST3_FIELD(PClassInfo2, classFlags, 116, 4);
TRELLIS_VST3_FIELD(PClassInfo2, subCategories, 120, 128);
TRELLIS_VST3_FIELD(PClassInfo2, vendor, 248, 64);
TRELLIS_VST3_FIELD(PClassInfo2, version, 312, 64);
TRELLIS_VST3_FIELD(PClassInfo2, sdkVersion, 376, 64);

TRELLIS_VST3_STRUCT(PClassInfoW, 696, 4);
TRELLIS_VST3_FIELD(PClassInfoW, cid, 0, 16);
TRELLIS_VST3_FIELD(PClassInfoW, cardinality, 16, 4);
TRELLIS_VST3_FIELD(PClassInfoW, category, 20, 32);
// name takes 128 bytes here, not 64, which shifts every later field. classFlags moves to 180, and
// after subCategories (still 128 bytes at 184) the three 128-byte strings give 312 + 384 = 696.
TRELLIS_VST3_FIELD(PClassInfoW, name, 52, 128);
TRELLIS_VST3_FIELD(PClassInfoW, classFlags, 180, 4);
TRELLIS_VST3_FIELD(PClassInfoW, subCategories, 184, 128);
TRELLIS_VST3_FIELD(PClassInfoW, vendor, 312, 128);
TRELLIS_VST3_FIELD(PClassInfoW, version, 440, 128);
TRELLIS_VST3_FIELD(PClassInfoW, sdkVersion, 568, 128);

TRELLIS_VST3_STRUCT(ProcessSetup, 24, 8);
TRELLIS_VST3_FIELD(ProcessSetup, processMode, 0, 4);
TRELLIS_VST3_FIELD(ProcessSetup, symbolicSampleSize, 4, 4);
TRELLIS_VST3_FIELD(ProcessSetup, maxSamplesPerBlock, 8, 4);
// Three 4-byte fields end at 12, so 4 bytes of padding push the 8-byte sampleRate to 16. The total
// is 24 with alignment 8.
TRELLIS_VST3_FIELD(ProcessSetup, sampleRate, 16, 8);

TRELLIS_VST3_STRUCT(AudioBusBuffers, 24, 8);
TRELLIS_VST3_FIELD(AudioBusBuffers, numChannels, 0, 4);
// numChannels takes 4 bytes, and padding moves silenceFlags to the next 8-byte boundary.
TRELLIS_VST3_FIELD(AudioBusBuffers, silenceFlags, 8, 8);
TRELLIS_VST3_FIELD(AudioBusBuffers, channelBuffers32, 16, 8);
// channelBuffers32 and channelBuffers64 share offset 16 and the same 8 bytes. They overlap, so
// only one of them holds a pointer at a time, and the struct stays 24 bytes.
TRELLIS_VST3_FIELD(AudioBusBuffers, channelBuffers64, 16, 8);

TRELLIS_VST3_STRUCT(ProcessData, 80, 8);
TRELLIS_VST3_FIELD(ProcessData, processMode, 0, 4);
TRELLIS_VST3_FIELD(ProcessData, symbolicSampleSize, 4, 4);
TRELLIS_VST3_FIELD(ProcessData, numSamples, 8, 4);
TRELLIS_VST3_FIELD(ProcessData, numInputs, 12, 4);
TRELLIS_VST3_FIELD(ProcessData, numOutputs, 16, 4);
// Five 4-byte fields end at 20, and padding aligns the first pointer to 24. Seven pointers of 8
// bytes then run to 80, the checked size.
TRELLIS_VST3_FIELD(ProcessData, inputs, 24, 8);
TRELLIS_VST3_FIELD(ProcessData, outputs, 32, 8);
TRELLIS_VST3_FIELD(ProcessData, inputParameterChanges, 40, 8);
TRELLIS_VST3_FIELD(ProcessData, outputParameterChanges, 48, 8);
TRELLIS_VST3_FIELD(ProcessData, inputEvents, 56, 8);
TRELLIS_VST3_FIELD(ProcessData, outputEvents, 64, 8);
TRELLIS_VST3_FIELD(ProcessData, processContext, 72, 8);

// Only size and alignment are pinned for FrameRate and Chord, not their fields. Their placement
// inside ProcessContext is checked at offsets 96 and 88.
TRELLIS_VST3_STRUCT(FrameRate, 8, 4);
TRELLIS_VST3_STRUCT(Chord, 4, 2);
TRELLIS_VST3_STRUCT(ProcessContext, 112, 8);
TRELLIS_VST3_FIELD(ProcessContext, state, 0, 4);
// state ends at 4, and padding moves the first 8-byte field to offset 8.
TRELLIS_VST3_FIELD(ProcessContext, sampleRate, 8, 8);
TRELLIS_VST3_FIELD(ProcessContext, projectTimeSamples, 16, 8);
TRELLIS_VST3_FIELD(ProcessContext, systemTime, 24, 8);
// The field name is used exactly as spelled in the declaration. The check would not compile if it
// differed.
TRELLIS_VST3_FIELD(ProcessContext, continousTimeSamples, 32, 8);
TRELLIS_VST3_FIELD(ProcessContext, projectTimeMusic, 40, 8);
TRELLIS_VST3_FIELD(ProcessContext, barPositionMusic, 48, 8);
TRELLIS_VST3_FIELD(ProcessContext, cycleStartMusic, 56, 8);
TRELLIS_VST3_FIELD(ProcessContext, cycleEndMusic, 64, 8);
TRELLIS_VST3_FIELD(ProcessContext, tempo, 72, 8);
TRELLIS_VST3_FIELD(ProcessContext, timeSigNumerator, 80, 4);
TRELLIS_VST3_FIELD(ProcessContext, timeSigDenominator, 84, 4);
TRELLIS_VST3_FIELD(ProcessContext, chord, 88, 4);
TRELLIS_VST3_FIELD(ProcessContext, smpteOffsetSubframes, 92, 4);
TRELLIS_VST3_FIELD(ProcessContext, frameRate, 96, 8);
// samplesToNextClock ends at 108. Tail padding rounds the struct up to 112, the next multiple of
// its 8-byte alignment.
TRELLIS_VST3_FIELD(ProcessContext, samplesToNextClock, 104, 4);

TRELLIS_VST3_STRUCT(BusInfo, 276, 4);
TRELLIS_VST3_FIELD(BusInfo, mediaType, 0, 4);
TRELLIS_VST3_FIELD(BusInfo, direction, 4, 4);
TRELLIS_VST3_FIELD(BusInfo, channelCount, 8, 4);
// name is one String128, 256 bytes from 12 to 268, with no padding around it.
TRELLIS_VST3_FIELD(BusInfo, name, 12, 256);
TRELLIS_VST3_FIELD(BusInfo, busType, 268, 4);
TRELLIS_VST3_FIELD(BusInfo, flags, 272, 4);

TRELLIS_VST3_STRUCT(RoutingInfo, 12, 4);
TRELLIS_VST3_FIELD(RoutingInfo, mediaType, 0, 4);
TRELLIS_VST3_FIELD(RoutingInfo, busIndex, 4, 4);
TRELLIS_VST3_FIELD(RoutingInfo, channel, 8, 4);

TRELLIS_VST3_STRUCT(ParameterInfo, 792, 8);
TRELLIS_VST3_FIELD(ParameterInfo, id, 0, 4);
TRELLIS_VST3_FIELD(ParameterInfo, title, 4, 256);
TRELLIS_VST3_FIELD(ParameterInfo, shortTitle, 260, 256);
TRELLIS_VST3_FIELD(ParameterInfo, units, 516, 256);
TRELLIS_VST3_FIELD(ParameterInfo, stepCount, 772, 4);
// 4 + 3 * 256 + 4 = 776, which is already a multiple of 8. The 8-byte value therefore needs no
// padding, and it gives the struct its alignment of 8.
TRELLIS_VST3_FIELD(ParameterInfo, defaultNormalizedValue, 776, 8);
TRELLIS_VST3_FIELD(ParameterInfo, unitId, 784, 4);
TRELLIS_VST3_FIELD(ParameterInfo, flags, 788, 4);

TRELLIS_VST3_STRUCT(ViewRect, 16, 4);
TRELLIS_VST3_FIELD(ViewRect, left, 0, 4);
TRELLIS_VST3_FIELD(ViewRect, top, 4, 4);
TRELLIS_VST3_FIELD(ViewRect, right, 8, 4);
TRELLIS_VST3_FIELD(ViewRect, bottom, 12, 4);

TRELLIS_VST3_STRUCT(UnitInfo, 268, 4);
TRELLIS_VST3_FIELD(UnitInfo, id, 0, 4);
TRELLIS_VST3_FIELD(UnitInfo, parentUnitId, 4, 4);
// 8 + 256 = 264, so programListId ends the struct at 268.
TRELLIS_VST3_FIELD(UnitInfo, name, 8, 256);
TRELLIS_VST3_FIELD(UnitInfo, programListId, 264, 4);

TRELLIS_VST3_STRUCT(ProgramListInfo, 264, 4);
TRELLIS_VST3_FIELD(ProgramListInfo, id, 0, 4);
TRELLIS_VST3_FIELD(ProgramListInfo, name, 4, 256);
// 4 + 256 + 4 = 264 bytes, with alignment 4.
TRELLIS_VST3_FIELD(ProgramListInfo, programCount, 260, 4);

// Constants.
static_assert(kNoInterface == -1 && kResultOk == 0 && kResultTrue == 0 && kResultFalse == 1, "results");
// Together with the line above, these checks pin the error results 2 through 6. kResultOk and
// kResultTrue are both 0, so comparing against either one tests the same value.
static_assert(kInvalidArgument == 2 && kNotImplemented == 3 && kInternalError == 4, "results");
static_assert(kNotInitialized == 5 && kOutOfMemory == 6, "results");
// Media types, directions and bus types each count from 0. As a result, kAudio, kInput and kMain
// are all equal to 0.
static_assert(kAudio == 0 && kEvent == 1 && kInput == 0 && kOutput == 1 && kMain == 0 && kAux == 1, "buses");
// The bus flags are single bits, so they can be combined: 1 | 2 = 3 sets both.
static_assert(kDefaultActive == 1 && kIsControlVoltage == 2, "bus flags");
static_assert(kSimple == 0 && kAdvanced == 1 && kOfflineProcessing == 2, "io modes");
static_assert(kRealtime == 0 && kPrefetch == 1 && kOffline == 2, "process modes");
static_assert(kSample32 == 0 && kSample64 == 1, "sample sizes");
// kInfiniteTail has all 32 bits set, while kNoTail is 0.
static_assert(kNoTail == 0 && kInfiniteTail == 0xFFFFFFFFu, "tail");
// Each speaker constant is a single bit.
static_assert(kSpeakerL == 0x1 && kSpeakerR == 0x2 && kSpeakerM == 0x80000, "speakers");
// The arrangements are unions of speaker bits. kArrStereo is kSpeakerL | kSpeakerR = 0x1 | 0x2 =
// 0x3, kArrMono is just kSpeakerM, and kArrEmpty has no speakers.
static_assert(kArrEmpty == 0 && kArrMono == 0x80000 && kArrStereo == 0x3, "arrangements");
// The parameter flags are single bits. For example, a read-only list parameter carries 0x2 | 0x8 =
// 0xA.
static_assert(kCanAutomate == 0x1 && kIsReadOnly == 0x2 && kIsWrapAround == 0x4 && kIsList == 0x8, "param flags");
static_assert(kIsHidden == 0x10 && kIsProgramChange == 0x8000 && kIsBypass == 0x10000, "param flags");
// The restart flags are single bits 0 through 4, so several can be passed together in one value.
static_assert(kReloadComponent == 0x1 && kIoChanged == 0x2 && kParamValuesChanged == 0x4, "restart flags");
static_assert(kLatencyChanged == 0x8 && kParamTitlesChanged == 0x10, "restart flags");
// 2147483647 is the largest signed 32-bit value.
static_assert(kManyInstances == 2147483647, "cardinality");
// These factory flags are single bits, so any mix of them can be combined into one flags word.
static_assert(kClassesDiscardable == 0x1 && kLicenseCheck == 0x2 && kComponentNonDiscardable == 0x8, "factory");
static_assert(kUnicode == 0x10, "factory flags");
static_assert(kDistributable == 1 && kSimpleModeSupported == 2, "component flags");
// These lengths match the char arrays pinned above. For example, kCategorySize is PClassInfo's
// 32-byte category and kUrlSize is PFactoryInfo's 256-byte url. In PClassInfoW, kClassNameSize
// counts 64 units of 2 bytes, which is the 128-byte name.
static_assert(kCategorySize == 32 && kClassNameSize == 64 && kVendorSize == 64 && kVersionSize == 64, "sizes");
static_assert(kSubCategoriesSize == 128 && kUrlSize == 256 && kEmailSize == 128, "sizes");
static_assert(kIBSeekSet == 0 && kIBSeekCur == 1 && kIBSeekEnd == 2, "seek modes");
// kNoParamId is all 32 bits set in an unsigned id. kNoParentUnitId and kNoProgramListId below are
// signed -1 instead.
static_assert(kNoParamId == 0xFFFFFFFFu && kRootUnitId == 0 && kNoParentUnitId == -1, "ids");
static_assert(kNoProgramListId == -1, "ids");

}  // namespace trellis::vst3::layout_checks

#undef TRELLIS_VST3_IID
#undef TRELLIS_VST3_SLOT
#undef TRELLIS_VST3_SLOTS
#undef TRELLIS_VST3_UNKNOWN
#undef TRELLIS_VST3_STRUCT
#undef TRELLIS_VST3_FIELD
