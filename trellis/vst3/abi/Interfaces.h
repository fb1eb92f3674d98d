// The VST3 interfaces this project implements or calls, as function-pointer
// tables: FUnknown's three slots first, then each base interface's, then the
// interface's own, in their published order. An interface pointer is a
// pointer to an object whose first word is the table (`vtbl`); the first
// argument of every slot is that pointer. TUID arguments arrive as pointers
// to 16 raw bytes.
#pragma once

#include "trellis/vst3/abi/Structs.h"

namespace trellis::vst3 {

// The three FUnknown slots every table starts with, in this order; Self gives each slot its own
// interface type, so an implementation's functions need no cast to fit.
#define TRELLIS_VST3_UNKNOWN_SLOTS(Self)                              \
  tresult (*queryInterface)(Self * self, const char* iid, void** obj); \
  uint32_t (*addRef)(Self * self);                                     \
  uint32_t (*release)(Self * self);

// IPluginBase's two slots, placed right after the FUnknown ones in each table that derives from
// it: IPluginBase, IComponent and IEditController.
#define TRELLIS_VST3_PLUGIN_BASE_SLOTS(Self)               \
  tresult (*initialize)(Self * self, FUnknown * context); \
  tresult (*terminate)(Self * self);

// Declares the table type and an interface struct holding only the table pointer; an
// implementation puts such a struct at the start of its object, or of a wrapper, and recovers the
// object from the interface address.
#define TRELLIS_VST3_INTERFACE(Name) \
  struct Name##Vtbl;                 \
  struct Name {                      \
    const Name##Vtbl* vtbl;          \
  };

// Declared up front so any table can name an interface defined later, as IPlugViewVtbl's setFrame
// names IPlugFrame.
TRELLIS_VST3_INTERFACE(FUnknown)
TRELLIS_VST3_INTERFACE(IPluginFactory)
TRELLIS_VST3_INTERFACE(IPluginFactory2)
TRELLIS_VST3_INTERFACE(IPluginFactory3)
TRELLIS_VST3_INTERFACE(IPluginBase)
TRELLIS_VST3_INTERFACE(IComponent)
TRELLIS_VST3_INTERFACE(IAudioProcessor)
TRELLIS_VST3_INTERFACE(IProcessContextRequirements)
TRELLIS_VST3_INTERFACE(IEditController)
TRELLIS_VST3_INTERFACE(IBStream)
TRELLIS_VST3_INTERFACE(IComponentHandler)
TRELLIS_VST3_INTERFACE(IUnitInfo)
TRELLIS_VST3_INTERFACE(IParamValueQueue)
TRELLIS_VST3_INTERFACE(IEventList)
TRELLIS_VST3_INTERFACE(IHostApplication)
TRELLIS_VST3_INTERFACE(IPlugView)
TRELLIS_VST3_INTERFACE(IPlugFrame)
TRELLIS_VST3_INTERFACE(IPlugViewContentScaleSupport)
TRELLIS_VST3_INTERFACE(IRunLoop)
TRELLIS_VST3_INTERFACE(IEventHandler)
TRELLIS_VST3_INTERFACE(ITimerHandler)
TRELLIS_VST3_INTERFACE(IParameterChanges)

struct FUnknownVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(FUnknown)
};
// Each id below is compared with Matches against the 16 raw bytes a caller passes, so it must
// equal the published id exactly or a host's queryInterface calls fail.
inline constexpr Tuid kFUnknownIid = IidFromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

// Each factory table repeats the previous one's slots in the same order before adding its own, so
// a pointer to the IPluginFactory3 table can be read as either earlier table.
struct IPluginFactoryVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IPluginFactory)
  tresult (*getFactoryInfo)(IPluginFactory* self, PFactoryInfo* info);
  // countClasses bounds the index the getClassInfo slots accept.
  int32_t (*countClasses)(IPluginFactory* self);
  tresult (*getClassInfo)(IPluginFactory* self, int32_t index, PClassInfo* info);
  // createInstance takes the class id and interface id as 16-byte FIDString arrays and writes an
  // interface pointer holding a reference for the caller.
  tresult (*createInstance)(IPluginFactory* self, FIDString cid, FIDString iid, void** obj);
};
inline constexpr Tuid kIPluginFactoryIid = IidFromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

struct IPluginFactory2Vtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IPluginFactory2)
  tresult (*getFactoryInfo)(IPluginFactory2* self, PFactoryInfo* info);
  int32_t (*countClasses)(IPluginFactory2* self);
  tresult (*getClassInfo)(IPluginFactory2* self, int32_t index, PClassInfo* info);
  tresult (*createInstance)(IPluginFactory2* self, FIDString cid, FIDString iid, void** obj);
  tresult (*getClassInfo2)(IPluginFactory2* self, int32_t index, PClassInfo2* info);
};
inline constexpr Tuid kIPluginFactory2Iid = IidFromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

struct IPluginFactory3Vtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IPluginFactory3)
  tresult (*getFactoryInfo)(IPluginFactory3* self, PFactoryInfo* info);
  int32_t (*countClasses)(IPluginFactory3* self);
  tresult (*getClassInfo)(IPluginFactory3* self, int32_t index, PClassInfo* info);
  tresult (*createInstance)(IPluginFactory3* self, FIDString cid, FIDString iid, void** obj);
  tresult (*getClassInfo2)(IPluginFactory3* self, int32_t index, PClassInfo2* info);
  tresult (*getClassInfoUnicode)(IPluginFactory3* self, int32_t index, PClassInfoW* info);
  tresult (*setHostContext)(IPluginFactory3* self, FUnknown* context);
};
inline constexpr Tuid kIPluginFactory3Iid = IidFromWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

// IPluginBase has no slots of its own beyond initialize and terminate from the shared macro.
struct IPluginBaseVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IPluginBase)
  TRELLIS_VST3_PLUGIN_BASE_SLOTS(IPluginBase)
};
inline constexpr Tuid kIPluginBaseIid = IidFromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

struct IComponentVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IComponent)
  TRELLIS_VST3_PLUGIN_BASE_SLOTS(IComponent)
  tresult (*getControllerClassId)(IComponent* self, char* classId);
  tresult (*setIoMode)(IComponent* self, IoMode mode);
  // MediaType and BusDirection pick which bus list the index refers to, for count, info and
  // activation alike.
  int32_t (*getBusCount)(IComponent* self, MediaType type, BusDirection dir);
  tresult (*getBusInfo)(IComponent* self, MediaType type, BusDirection dir, int32_t index, BusInfo* bus);
  tresult (*getRoutingInfo)(IComponent* self, RoutingInfo* inInfo, RoutingInfo* outInfo);
  tresult (*activateBus)(IComponent* self, MediaType type, BusDirection dir, int32_t index, TBool state);
  // setState and getState pass the state as an IBStream the callee reads or writes through the
  // IBStream slots.
  tresult (*setActive)(IComponent* self, TBool state);
  tresult (*setState)(IComponent* self, IBStream* state);
  tresult (*getState)(IComponent* self, IBStream* state);
};
inline constexpr Tuid kIComponentIid = IidFromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

// Unlike IComponent, IAudioProcessor carries no IPluginBase slots: its own slots follow the
// FUnknown three directly.
struct IAudioProcessorVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IAudioProcessor)
  tresult (*setBusArrangements)(IAudioProcessor* self, SpeakerArrangement* inputs, int32_t numIns,
                                SpeakerArrangement* outputs, int32_t numOuts);
  tresult (*getBusArrangement)(IAudioProcessor* self, BusDirection dir, int32_t index, SpeakerArrangement* arr);
  // The sample size arrives as a symbolic int32_t code, not a byte count.
  tresult (*canProcessSampleSize)(IAudioProcessor* self, int32_t symbolicSampleSize);
  uint32_t (*getLatencySamples)(IAudioProcessor* self);
  tresult (*setupProcessing)(IAudioProcessor* self, ProcessSetup* setup);
  tresult (*setProcessing)(IAudioProcessor* self, TBool state);
  tresult (*process)(IAudioProcessor* self, ProcessData* data);
  uint32_t (*getTailSamples)(IAudioProcessor* self);
};
inline constexpr Tuid kIAudioProcessorIid = IidFromWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

struct IProcessContextRequirementsVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IProcessContextRequirements)
  uint32_t (*getProcessContextRequirements)(IProcessContextRequirements* self);
};
inline constexpr Tuid kIProcessContextRequirementsIid =
    IidFromWords(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

// IEditController opens with IPluginBase's slots too, so its setState and getState sit at
// different positions from IComponent's.
struct IEditControllerVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IEditController)
  TRELLIS_VST3_PLUGIN_BASE_SLOTS(IEditController)
  tresult (*setComponentState)(IEditController* self, IBStream* state);
  tresult (*setState)(IEditController* self, IBStream* state);
  tresult (*getState)(IEditController* self, IBStream* state);
  int32_t (*getParameterCount)(IEditController* self);
  tresult (*getParameterInfo)(IEditController* self, int32_t paramIndex, ParameterInfo* info);
  // The string slots pass char16 buffers the callee fills or reads; their length is not part of
  // the signature.
  tresult (*getParamStringByValue)(IEditController* self, ParamID id, ParamValue valueNormalized, char16* string);
  tresult (*getParamValueByString)(IEditController* self, ParamID id, char16* string, ParamValue* valueNormalized);
  // These two convert one parameter's value between the normalized range and its plain value, by
  // parameter id.
  ParamValue (*normalizedParamToPlain)(IEditController* self, ParamID id, ParamValue valueNormalized);
  ParamValue (*plainParamToNormalized)(IEditController* self, ParamID id, ParamValue plainValue);
  ParamValue (*getParamNormalized)(IEditController* self, ParamID id);
  tresult (*setParamNormalized)(IEditController* self, ParamID id, ParamValue value);
  // The handler given here is the object the view later sends beginEdit, performEdit, endEdit and
  // restartComponent to.
  tresult (*setComponentHandler)(IEditController* self, IComponentHandler* handler);
  IPlugView* (*createView)(IEditController* self, FIDString name);
};
inline constexpr Tuid kIEditControllerIid = IidFromWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

struct IBStreamVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IBStream)
  tresult (*read)(IBStream* self, void* buffer, int32_t numBytes, int32_t* numBytesRead);
  tresult (*write)(IBStream* self, void* buffer, int32_t numBytes, int32_t* numBytesWritten);
  tresult (*seek)(IBStream* self, int64_t pos, int32_t mode, int64_t* result);
  tresult (*tell)(IBStream* self, int64_t* pos);
};
inline constexpr Tuid kIBStreamIid = IidFromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

// beginEdit, performEdit and endEdit bracket one parameter gesture; restartComponent takes a set
// of flags such as kParamValuesChanged.
struct IComponentHandlerVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IComponentHandler)
  tresult (*beginEdit)(IComponentHandler* self, ParamID id);
  tresult (*performEdit)(IComponentHandler* self, ParamID id, ParamValue valueNormalized);
  tresult (*endEdit)(IComponentHandler* self, ParamID id);
  tresult (*restartComponent)(IComponentHandler* self, int32_t flags);
};
inline constexpr Tuid kIComponentHandlerIid = IidFromWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

// Units and program lists are reached by position through the count and info slots, and by id in
// the program slots.
struct IUnitInfoVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IUnitInfo)
  int32_t (*getUnitCount)(IUnitInfo* self);
  tresult (*getUnitInfo)(IUnitInfo* self, int32_t unitIndex, UnitInfo* info);
  int32_t (*getProgramListCount)(IUnitInfo* self);
  tresult (*getProgramListInfo)(IUnitInfo* self, int32_t listIndex, ProgramListInfo* info);
  tresult (*getProgramName)(IUnitInfo* self, ProgramListID listId, int32_t programIndex, char16* name);
  tresult (*getProgramInfo)(IUnitInfo* self, ProgramListID listId, int32_t programIndex, const char* attributeId,
                            char16* attributeValue);
  tresult (*hasProgramPitchNames)(IUnitInfo* self, ProgramListID listId, int32_t programIndex);
  tresult (*getProgramPitchName)(IUnitInfo* self, ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                 char16* name);
  UnitID (*getSelectedUnit)(IUnitInfo* self);
  tresult (*selectUnit)(IUnitInfo* self, UnitID unitId);
  tresult (*getUnitByBus)(IUnitInfo* self, MediaType type, BusDirection dir, int32_t busIndex, int32_t channel,
                          UnitID* unitId);
  // One int32_t carries either a program list id or a unit id.
  tresult (*setUnitProgramData)(IUnitInfo* self, int32_t listOrUnitId, int32_t programIndex, IBStream* data);
};
inline constexpr Tuid kIUnitInfoIid = IidFromWords(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

// One IParamValueQueue per changed parameter; addParameterData takes the id by pointer and writes
// the new queue's index.
struct IParameterChangesVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IParameterChanges)
  int32_t (*getParameterCount)(IParameterChanges* self);
  IParamValueQueue* (*getParameterData)(IParameterChanges* self, int32_t index);
  IParamValueQueue* (*addParameterData)(IParameterChanges* self, const ParamID* id, int32_t* index);
};
inline constexpr Tuid kIParameterChangesIid = IidFromWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

struct IParamValueQueueVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IParamValueQueue)
  ParamID (*getParameterId)(IParamValueQueue* self);
  int32_t (*getPointCount)(IParamValueQueue* self);
  // Each point gives a sample offset within the block and a normalized value.
  tresult (*getPoint)(IParamValueQueue* self, int32_t index, int32_t* sampleOffset, ParamValue* value);
  tresult (*addPoint)(IParamValueQueue* self, int32_t sampleOffset, ParamValue value, int32_t* index);
};
inline constexpr Tuid kIParamValueQueueIid = IidFromWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

// Events are never read by an effect without event buses: the slots that
// carry an Event struct take it untyped.
struct IEventListVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IEventList)
  int32_t (*getEventCount)(IEventList* self);
  tresult (*getEvent)(IEventList* self, int32_t index, void* event);
  tresult (*addEvent)(IEventList* self, void* event);
};
inline constexpr Tuid kIEventListIid = IidFromWords(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

struct IHostApplicationVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IHostApplication)
  tresult (*getName)(IHostApplication* self, char16* name);
  // Unlike the factory's createInstance, the two 16-byte ids come as non-const char pointers.
  tresult (*createInstance)(IHostApplication* self, char* cid, char* iid, void** obj);
};
inline constexpr Tuid kIHostApplicationIid = IidFromWords(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

// attached's parent is the native window handle; for X11EmbedWindowID the view reads it as an X11
// window id.
struct IPlugViewVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IPlugView)
  tresult (*isPlatformTypeSupported)(IPlugView* self, FIDString type);
  tresult (*attached)(IPlugView* self, void* parent, FIDString type);
  tresult (*removed)(IPlugView* self);
  tresult (*onWheel)(IPlugView* self, float distance);
  tresult (*onKeyDown)(IPlugView* self, char16 key, int16_t keyCode, int16_t modifiers);
  tresult (*onKeyUp)(IPlugView* self, char16 key, int16_t keyCode, int16_t modifiers);
  // ViewRect holds left, top, right and bottom in pixels; width is right minus left and height
  // bottom minus top.
  tresult (*getSize)(IPlugView* self, ViewRect* size);
  tresult (*onSize)(IPlugView* self, ViewRect* newSize);
  tresult (*onFocus)(IPlugView* self, TBool state);
  tresult (*setFrame)(IPlugView* self, IPlugFrame* frame);
  // canResize and checkSizeConstraint answer kResultTrue or kResultFalse; checkSizeConstraint may
  // rewrite the rectangle it is given.
  tresult (*canResize)(IPlugView* self);
  tresult (*checkSizeConstraint)(IPlugView* self, ViewRect* rect);
};
inline constexpr Tuid kIPlugViewIid = IidFromWords(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

// resizeView asks the host to resize its window for the view; the host then calls the view's
// onSize.
struct IPlugFrameVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IPlugFrame)
  tresult (*resizeView)(IPlugFrame* self, IPlugView* view, ViewRect* newSize);
};
inline constexpr Tuid kIPlugFrameIid = IidFromWords(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

// The factor is a float; the view rejects non-finite or non-positive ones.
struct IPlugViewContentScaleSupportVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IPlugViewContentScaleSupport)
  tresult (*setContentScaleFactor)(IPlugViewContentScaleSupport* self, ScaleFactor factor);
};
inline constexpr Tuid kIPlugViewContentScaleSupportIid =
    IidFromWords(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

// registerEventHandler has onFDIsSet called when the descriptor becomes readable, registerTimer
// has onTimer called every given number of milliseconds; both are keyed by the handler pointer,
// which the unregister slots take.
struct IRunLoopVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IRunLoop)
  tresult (*registerEventHandler)(IRunLoop* self, IEventHandler* handler, FileDescriptor fd);
  tresult (*unregisterEventHandler)(IRunLoop* self, IEventHandler* handler);
  tresult (*registerTimer)(IRunLoop* self, ITimerHandler* handler, TimerInterval milliseconds);
  tresult (*unregisterTimer)(IRunLoop* self, ITimerHandler* handler);
};
inline constexpr Tuid kIRunLoopIid = IidFromWords(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

// onFDIsSet returns void, so the host gets no result back from the handler.
struct IEventHandlerVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(IEventHandler)
  void (*onFDIsSet)(IEventHandler* self, FileDescriptor fd);
};
inline constexpr Tuid kIEventHandlerIid = IidFromWords(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

// onTimer likewise returns nothing; the handler must do its work within the call.
struct ITimerHandlerVtbl {
  TRELLIS_VST3_UNKNOWN_SLOTS(ITimerHandler)
  void (*onTimer)(ITimerHandler* self);
};
inline constexpr Tuid kITimerHandlerIid = IidFromWords(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

#undef TRELLIS_VST3_INTERFACE

}  // namespace trellis::vst3
