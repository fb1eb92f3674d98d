// Default behaviour of the editor delegate: forwarding hooks and editor size limits.
#include "trellis/IEditorDelegate.h"

#include <algorithm>

namespace trellis {

// A negative nParams reserves nothing and skips the loop, giving an empty list. Each slot holds a
// default IParam, whose shape is linear until one of its Init calls replaces it.
IEditorDelegate::IEditorDelegate(int nParams) {
  mParams.reserve(static_cast<size_t>(std::max(nParams, 0)));
  for (int i = 0; i < nParams; ++i) mParams.push_back(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() = default;

void* IEditorDelegate::OpenWindow(void*) { return nullptr; }

void IEditorDelegate::OnParentWindowResize(int, int) {}

// Each value is pushed already normalised (the final true). In this base,
// SendParameterValueFromDelegate only calls OnParamChangeUI with kParamSourceDelegate, so a
// subclass must override one of them for controls to move.
void IEditorDelegate::OnUIOpen() {
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, mParams[i]->GetNormalized(), true);
}

// Source and sample offset are dropped here, so a subclass that overrides only the one-argument
// form still sees every change from every source.
void IEditorDelegate::OnParamChange(int paramIdx, EParamSource, int) { OnParamChange(paramIdx); }

void IEditorDelegate::OnParamChange(int) {}

void IEditorDelegate::OnParamChangeUI(int, EParamSource) {}

// Each parameter gets both hooks, plug-in side first and then UI, in index order; -1 marks the
// change as not tied to a sample position.
void IEditorDelegate::OnParamReset(EParamSource source) {
  for (int i = 0; i < NParams(); ++i) {
    OnParamChange(i, source, -1);
    OnParamChangeUI(i, source);
  }
}

void IEditorDelegate::OnMidiMsgUI(const IMidiMsg&) {}

void IEditorDelegate::OnSysexMsgUI(const ISysEx&) {}

bool IEditorDelegate::OnMessage(int, int, int, const void*) { return false; }

// Same push as OnUIOpen: after a load, every control is brought back in line with the restored
// values.
void IEditorDelegate::OnRestoreState() {
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, mParams[i]->GetNormalized(), true);
}

bool IEditorDelegate::OnKeyDown(const IKeyPress&) { return false; }

bool IEditorDelegate::OnKeyUp(const IKeyPress&) { return false; }

void IEditorDelegate::SendControlValueFromDelegate(int, double) {}

void IEditorDelegate::SendControlMsgFromDelegate(int, int, int, const void*) {}

void IEditorDelegate::SendArbitraryMsgFromDelegate(int, int, const void*) {}

// The base loops delegate MIDI straight into the UI hook, with no queue between them.
void IEditorDelegate::SendMidiMsgFromDelegate(const IMidiMsg& msg) { OnMidiMsgUI(msg); }

void IEditorDelegate::SendSysexMsgFromDelegate(const ISysEx& msg) { OnSysexMsgUI(msg); }

void IEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double, bool) {
  OnParamChangeUI(paramIdx, kParamSourceDelegate);
}

// paramIdx must lie in [0, NParams()): unlike GetParam, this indexes the list directly. The value
// is stored before the hook runs, so OnParamChangeUI already reads the new value.
void IEditorDelegate::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
  mParams[static_cast<size_t>(paramIdx)]->SetNormalized(normalizedValue);
  OnParamChangeUI(paramIdx, kParamSourceUI);
}

bool IEditorDelegate::EditorResizeFromUI(int, int, bool) { return false; }

// UI MIDI goes through DeferMidiMsg, which this base ignores; a subclass queues it there for the
// audio side.
void IEditorDelegate::SendMidiMsgFromUI(const IMidiMsg& msg) { DeferMidiMsg(msg); }

void IEditorDelegate::SendSysexMsgFromUI(const ISysEx& msg) { DeferSysexMsg(msg); }

void IEditorDelegate::SendArbitraryMsgFromUI(int, int, int, const void*) {}

void IEditorDelegate::DeferMidiMsg(const IMidiMsg&) {}

void IEditorDelegate::DeferSysexMsg(const ISysEx&) {}

// With the default limits 10..100000, 5 x 200 becomes 10 x 200 and the result is false. std::clamp
// needs each minimum to be no greater than its maximum, which SetSizeConstraints does not check.
bool IEditorDelegate::ConstrainEditorResize(int& width, int& height) const {
  if (width >= mMinWidth && width <= mMaxWidth && height >= mMinHeight && height <= mMaxHeight) return true;
  width = std::clamp(width, mMinWidth, mMaxWidth);
  height = std::clamp(height, mMinHeight, mMaxHeight);
  return false;
}

// Nothing is written, yet the save counts as successful; the matching read returns startPos
// unchanged, so whatever follows in the chunk is read from the same place.
bool IEditorDelegate::SerializeEditorState(IByteChunk&) const { return true; }

int IEditorDelegate::UnserializeEditorState(const IByteChunk&, int startPos) { return startPos; }

void IEditorDelegate::SetScreenScale(float) {}

// Indices outside [0, NParams()), including negative ones, give null rather than reaching the
// vector.
IParam* IEditorDelegate::GetParam(int paramIdx) {
  return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr;
}

const IParam* IEditorDelegate::GetParam(int paramIdx) const {
  return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr;
}

// Stored as given; no size limits are applied here.
void IEditorDelegate::SetEditorSize(int width, int height) {
  mEditorWidth = width;
  mEditorHeight = height;
}

void IEditorDelegate::SetSizeConstraints(int minWidth, int maxWidth, int minHeight, int maxHeight) {
  mMinWidth = minWidth;
  mMaxWidth = maxWidth;
  mMinHeight = minHeight;
  mMaxHeight = maxHeight;
}

}  // namespace trellis
