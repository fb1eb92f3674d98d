// The VST3 structs an audio effect exchanges with its host, in their Linux
// x86-64 layout: natural alignment, no packing.
#pragma once

#include "trellis/vst3/abi/Types.h"

namespace trellis::vst3 {

// Declares the plain-data records passed by value or pointer across the VST3 binary interface:
// factory and class descriptions, processing setup, per-block process data, bus, routing,
// parameter, unit and program-list descriptions, and view rectangles. Field order and types alone
// fix each layout, since no packing is used, so members must not be reordered, resized or added.
// ProcessData ties the audio path together: it points at arrays of AudioBusBuffers, at a
// ProcessContext and at the two interfaces forward-declared here.
struct IParameterChanges;
struct IEventList;

struct PFactoryInfo {
  char vendor[kVendorSize];
  char url[kUrlSize];
  char email[kEmailSize];
  int32_t flags;
};

struct PClassInfo {
  unsigned char cid[16];
  int32_t cardinality;
  char category[kCategorySize];
  char name[kClassNameSize];
};

struct PClassInfo2 {
  unsigned char cid[16];
  int32_t cardinality;
  char category[kCategorySize];
  char name[kClassNameSize];
  uint32_t classFlags;
  char subCategories[kSubCategoriesSize];
  char vendor[kVendorSize];
  char version[kVersionSize];
  char sdkVersion[kVersionSize];
};

struct PClassInfoW {
  unsigned char cid[16];
  int32_t cardinality;
  char category[kCategorySize];
  char16 name[kClassNameSize];
  uint32_t classFlags;
  char subCategories[kSubCategoriesSize];
  char16 vendor[kVendorSize];
  char16 version[kVersionSize];
  char16 sdkVersion[kVersionSize];
};

struct ProcessSetup {
  int32_t processMode;
  int32_t symbolicSampleSize;
  int32_t maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers {
  int32_t numChannels;
  // numChannels is followed by 4 padding bytes, so silenceFlags sits at offset 8 and the union at
  // 16, for 24 bytes in all.
  uint64_t silenceFlags;
  // Both pointer members share one slot; which one holds the buffers follows the block's
  // symbolicSampleSize (kSample32 or kSample64).
  union {
    float** channelBuffers32;
    double** channelBuffers64;
  };
};

struct FrameRate {
  uint32_t framesPerSecond;
  uint32_t flags;
};

struct Chord {
  uint8_t keyNote;
  uint8_t rootNote;
  int16_t chordMask;
};

struct ProcessContext {
  uint32_t state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64_t systemTime;
  TSamples continousTimeSamples;
  double projectTimeMusic;
  double barPositionMusic;
  double cycleStartMusic;
  double cycleEndMusic;
  double tempo;
  int32_t timeSigNumerator;
  int32_t timeSigDenominator;
  // With natural alignment, chord lands at offset 88 after the two int32 fields at 80 and 84,
  // frameRate at 96, and the struct pads from 108 to 112 bytes.
  Chord chord;
  int32_t smpteOffsetSubframes;
  FrameRate frameRate;
  int32_t samplesToNextClock;
};

struct ProcessData {
  int32_t processMode;
  int32_t symbolicSampleSize;
  int32_t numSamples;
  int32_t numInputs;
  int32_t numOutputs;
  // The five int32 fields end at offset 20, so 4 padding bytes put inputs at 24; numInputs and
  // numOutputs count the entries of these two arrays.
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

struct BusInfo {
  MediaType mediaType;
  BusDirection direction;
  int32_t channelCount;
  String128 name;
  BusType busType;
  uint32_t flags;
};

struct RoutingInfo {
  MediaType mediaType;
  int32_t busIndex;
  int32_t channel;
};

struct ParameterInfo {
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32_t stepCount;
  // The 8-byte value needs no padding: id (4 bytes), three 256-byte String128 fields and stepCount
  // end exactly at offset 776.
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32_t flags;
};

struct ViewRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct UnitInfo {
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

struct ProgramListInfo {
  ProgramListID id;
  String128 name;
  int32_t programCount;
};

}  // namespace trellis::vst3
