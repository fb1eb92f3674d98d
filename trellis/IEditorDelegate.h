// The plug-in side of the editor: owns the parameter list and the editor's size
// limits, and declares the hooks through which values and messages move between
// the plug-in, the host and the editor. Free of graphics code: the class that owns
// a graphics context derives from this one.
#pragma once

#include <memory>
#include <vector>

#include "trellis/EParamSource.h"
#include "trellis/IByteChunk.h"
#include "trellis/IParam.h"
#include "trellis/MidiTypes.h"

namespace trellis {

struct IKeyPress;  // defined with the editor's input types

class IEditorDelegate {
 public:
  static constexpr int kNoTag = -1;
  static constexpr int kDefaultMinSize = 10;
  static constexpr int kDefaultMaxSize = 100000;

  // Creates `nParams` default parameters; the list never changes size afterwards.
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // Main thread. Returns the platform window handle, or null when there is no editor.
  virtual void* OpenWindow(void* parent);
  // Main thread.
  virtual void CloseWindow() {}
  // Main thread: the host imposed a window size.
  virtual void OnParentWindowResize(int width, int height);
  // Main thread: the editor's window exists; pushes every parameter to the controls.
  virtual void OnUIOpen();
  // Main thread.
  virtual void OnUIClose() {}

  // Any thread: a parameter's value changed. Forwards to OnParamChange(int).
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);
  // Any thread: the plug-in's reaction to a changed value.
  virtual void OnParamChange(int paramIdx);
  // Editor or idle thread: a value reached or left the editor.
  virtual void OnParamChangeUI(int paramIdx, EParamSource source);
  // Main thread: every parameter changed at once (state load, preset, activation).
  virtual void OnParamReset(EParamSource source);
  // Idle timer thread.
  virtual void OnMidiMsgUI(const IMidiMsg& msg);
  // Idle timer thread.
  virtual void OnSysexMsgUI(const ISysEx& msg);
  // Editor thread: an arbitrary message from a control. Returns true when handled.
  virtual bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* data);
  // Main thread: after a state or preset load; pushes every parameter to the controls.
  virtual void OnRestoreState();
  // Main thread: a key the host forwards. Returns true when the editor used it.
  virtual bool OnKeyDown(const IKeyPress& key);
  // Main thread.
  virtual bool OnKeyUp(const IKeyPress& key);

  // Plug-in side to editor (idle timer thread).
  virtual void SendControlValueFromDelegate(int ctrlTag, double normalizedValue);
  virtual void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize = 0, const void* data = nullptr);
  virtual void SendArbitraryMsgFromDelegate(int msgTag, int dataSize = 0, const void* data = nullptr);
  virtual void SendMidiMsgFromDelegate(const IMidiMsg& msg);
  virtual void SendSysexMsgFromDelegate(const ISysEx& msg);
  // The base only reports the push; the graphics-owning subclass updates the controls.
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);

  // Editor to plug-in side (editor display thread).
  virtual void DirtyParametersFromUI() {}
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) = 0;
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue);
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) = 0;
  // Returns true when the new size was accepted.
  virtual bool EditorResizeFromUI(int width, int height, bool needsPlatformResize);
  virtual void SendMidiMsgFromUI(const IMidiMsg& msg);
  virtual void SendSysexMsgFromUI(const ISysEx& msg);
  virtual void SendArbitraryMsgFromUI(int msgTag, int ctrlTag = kNoTag, int dataSize = 0, const void* data = nullptr);
  virtual void DeferMidiMsg(const IMidiMsg& msg);
  virtual void DeferSysexMsg(const ISysEx& msg);

  // Main thread: true when the size lies within the limits; otherwise clamps both
  // dimensions into their ranges and returns false.
  virtual bool ConstrainEditorResize(int& width, int& height) const;
  // Main thread: editor data beside the parameters (none by default).
  virtual bool SerializeEditorState(IByteChunk& chunk) const;
  virtual int UnserializeEditorState(const IByteChunk& chunk, int startPos);
  // Main thread: the host's pixel density.
  virtual void SetScreenScale(float scale);

  // Parameters. GetParam returns null for an index outside the list.
  IParam* GetParam(int paramIdx);
  const IParam* GetParam(int paramIdx) const;
  int NParams() const { return static_cast<int>(mParams.size()); }

  // Editor size and limits, in points.
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }
  void SetEditorSize(int width, int height);
  void SetSizeConstraints(int minWidth, int maxWidth, int minHeight, int maxHeight);

 private:
  std::vector<std::unique_ptr<IParam>> mParams;
  int mEditorWidth = 0;
  int mEditorHeight = 0;
  int mMinWidth = kDefaultMinSize;
  int mMaxWidth = kDefaultMaxSize;
  int mMinHeight = kDefaultMinSize;
  int mMaxHeight = kDefaultMaxSize;
};

}  // namespace trellis
