// Parameter-change plumbing between the host, the editor and the plug-in.
#include "trellis/IApiBase.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace trellis {

IApiBase::IApiBase(const Config& config) : IPluginCore(config) {}

// The timer's callback captures this, so the timer is stopped and freed here.
IApiBase::~IApiBase() { DestroyTimer(); }

// The order is: the parameter takes the value, the host is told the normalized value, then the
// plug-in reacts with source UI.
void IApiBase::SetParameterValue(int paramIdx, double normalizedValue) {
  GetParam(paramIdx)->SetNormalized(normalizedValue);
  InformHostOfParamChange(paramIdx, normalizedValue);
  OnParamChange(paramIdx, kParamSourceUI, -1);
}

// Runs the full SetParameterValue path first, then lets the editor-side OnParamChangeUI react.
void IApiBase::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
  SetParameterValue(paramIdx, normalizedValue);
  GetParam(paramIdx)->SetNormalized(normalizedValue);
  OnParamChangeUI(paramIdx, kParamSourceUI);
}

void IApiBase::DirtyParametersFromUI() {
  // Reports every parameter's current normalized value to the host, one call per parameter.
  for (int i = 0; i < NParams(); ++i) InformHostOfParamChange(i, GetParam(i)->GetNormalized());
}

bool IApiBase::EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize) {
  // Without a platform resize, the binding is not involved and the request counts as granted.
  return needsPlatformResize ? EditorResize(viewWidth, viewHeight) : true;
}

void IApiBase::SendMidiMsgFromUI(const IMidiMsg& msg) { DeferMidiMsg(msg); }

void IApiBase::SendSysexMsgFromUI(const ISysEx& msg) { DeferSysexMsg(msg); }

void IApiBase::SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void* data) {
  OnMessage(msgTag, ctrlTag, dataSize, data);
}

void IApiBase::SendParameterValueFromAPI(int paramIdx, double value, bool normalized) noexcept {
  // The queue carries real values: a normalized value is converted here, and OnTimer passes values
  // on with normalized set to false.
  if (normalized) value = GetParam(paramIdx)->FromNormalized(value);
  mParamChangeFromProcessor.Push(ParamTuple{paramIdx, value});
}

void IApiBase::CreateTimer() {
  // Any running timer is destroyed first, so repeated calls leave only one. The period follows
  // whether the editor is open at this moment.
  DestroyTimer();
  mTimer = Timer::Create([this](Timer& timer) { OnTimer(timer); },
                         EditorIsOpen() ? kIdleTimerPeriodMs : kBackgroundTimerPeriodMs);
}

void IApiBase::OnEditorOpenChanged(bool open) {
  // Before CreateTimer there is no timer to adjust; CreateTimer picks the period itself.
  if (mTimer) mTimer->SetInterval(open ? kIdleTimerPeriodMs : kBackgroundTimerPeriodMs);
}

void IApiBase::DestroyTimer() {
  if (mTimer) {
    mTimer->Stop();
    mTimer.reset();
  }
}

void IApiBase::OnTimer(Timer&) {
  // The queues are drained only while there is a UI, but OnIdle runs on every tick.
  if (HasUI()) {
    ParamTuple p;
    while (mParamChangeFromProcessor.Pop(p)) SendParameterValueFromDelegate(p.idx, p.value, false);
    IMidiMsg msg;
    while (mMidiMsgsFromProcessor.Pop(msg)) SendMidiMsgFromDelegate(msg);
    SysExData sysex;
    while (mSysExDataFromProcessor.Pop(sysex)) {
      // s points into the local copy and is valid only for this call.
      ISysEx s{sysex.offset, sysex.data, sysex.size};
      SendSysexMsgFromDelegate(s);
    }
  }
  OnIdle();
}

void IApiBase::SetHost(const char* name, int version) {
  // A null or empty name is stored as empty and matches no host.
  mHostName = (name && *name) ? name : "";
  SetHostIdentity(static_cast<EHost>(LookUpHost(name)), version);
  // Host-specific setup runs before the identification is announced.
  HostSpecificInit();
  OnHostIdentified();
}

// Lowercases up to 255 characters of the name. Returns the host number (an EHost value) of the
// first table entry whose needle occurs anywhere in it, or 0 when none does.
int IApiBase::LookUpHost(const char* name) {
  // Order matters: "wavelab elements" before "wavelab", "standalone" and "www" last.
  static const struct {
    const char* needle;
    int host;
  } kHosts[] = {
      {"reaper", 1},        {"protools", 2},   {"cubase", 3},        {"nuendo", 4},
      {"cakewalk", 5},      {"vegas", 6},      {"fruity", 7},        {"samplitude", 8},
      {"live", 9},          {"tracktion", 10}, {"ntracks", 11},      {"melodyne", 12},
      {"vstmanlib", 13},    {"aulab", 14},     {"forte", 15},        {"chainer", 16},
      {"audition", 17},     {"orion", 18},     {"bias", 19},         {"sawstudio", 20},
      {"logic", 21},        {"garageband", 22}, {"digital", 23},     {"audiomulch", 25},
      {"presonus", 26},     {"vst3plugintesthost", 27}, {"ardour", 28}, {"renoise", 29},
      {"openmpt", 30},      {"wavelab elements", 32}, {"wavelab", 31}, {"twistedwave", 33},
      {"bitwig studio", 34}, {"reason", 36},   {"gwvst", 37},        {"waveform", 38},
      {"audacity", 39},     {"acoustica", 40}, {"plugindoctor", 41}, {"izotope rx", 42},
      {"savihost", 43},     {"blue cat's vst host", 44}, {"mixbus", 45}, {"standalone", 24},
      {"www", 35},
  };
  // Zero-filled, so the copy stays terminated for strstr even when the name is cut at 255
  // characters.
  char lower[256] = {};
  if (name) {
    for (int i = 0; i < 255 && name[i]; ++i)
      lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  }
  // The first match in table order wins, so a longer needle must come before any needle it
  // contains.
  for (const auto& entry : kHosts)
    if (std::strstr(lower, entry.needle)) return entry.host;
  return 0;
}

}  // namespace trellis
