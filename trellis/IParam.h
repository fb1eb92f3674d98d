// One plug-in parameter: its current value in real units (an atomic, read by the
// audio thread), range, default and step, the rules that turn a value into text
// and back, and a replaceable shape that maps real values to and from [0, 1].
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace trellis {

enum EParamValueType : int32_t {
  kParamTypeNone = 0,
  kParamTypeBool = 1,
  kParamTypeInt = 2,
  kParamTypeEnum = 3,
  kParamTypeDouble = 4,
};

// Only stored and reported; no rule of the parameter depends on the unit.
enum EParamUnit : int32_t {
  kUnitPercentage = 0,
  kUnitSeconds = 1,
  kUnitMilliseconds = 2,
  kUnitDB = 4,
  kUnitDegrees = 8,
  kUnitFrequency = 12,
  kUnitCustom = 21,
};

// Bits of IParam's flags.
enum EParamFlags : int {
  kParamFlagsNone = 0,
  kParamFlagNotAutomatable = 1,  // the host is told it cannot automate the parameter
  kParamFlagStepped = 2,         // every stored value is rounded to a multiple of step
  kParamFlagNegateDisplay = 4,   // shown negated; typed numbers are negated back
  kParamFlagSignDisplay = 8,     // fractional values carry an explicit + or -
};

class IParam {
 public:
  // Fixed text fields hold at most this many characters plus the terminator.
  static constexpr int kMaxTextLength = 31;
  static constexpr int kTextFieldSize = kMaxTextLength + 1;
  // Display texts produced by GetDisplay are at most this long.
  static constexpr int kMaxDisplayLength = 32;
  static constexpr int kMaxDisplayPrecision = 6;

  using DisplayFunc = std::function<void(double value, std::string& display)>;
  using TextToValueFunc = std::function<double(const char* text)>;

  // The mapping between real values and the normalised range [0, 1].
  class Shape {
   public:
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Clone() const = 0;
    // Called once the parameter's range is set.
    virtual void Init(const IParam&) {}
    virtual int GetDisplayType() const = 0;
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  class ShapeLinear : public Shape {
   public:
    std::unique_ptr<Shape> Clone() const override;
    int GetDisplayType() const override;
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  // value = min + range * n^power: powers above 1 give more resolution near min.
  class ShapePowCurve : public Shape {
   public:
    explicit ShapePowCurve(double power);
    std::unique_ptr<Shape> Clone() const override;
    int GetDisplayType() const override;
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
    double Power() const { return mPower; }

   private:
    double mPower;
  };

  // value = exp(n * multiplier + addend): equal ratios take equal travel, as for
  // frequencies. Over [20, 20000] the midpoint maps to the geometric mean.
  class ShapeExp : public Shape {
   public:
    std::unique_ptr<Shape> Clone() const override;
    void Init(const IParam& param) override;
    int GetDisplayType() const override;
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;

   private:
    double mMultiplier = 1.0;
    double mAddend = 1.0;
  };

  struct DisplayTextEntry {
    double value = 0.0;
    char text[kTextFieldSize] = {};
  };

  IParam();
  ~IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // Initialisation: main thread, in the instance constructor, before any other
  // thread sees the parameter. The outermost initialiser decides the type.
  void InitDouble(const char* name, double defaultValue, double minValue, double maxValue, double step,
                  const char* label = "", int flags = kParamFlagsNone, const char* group = "",
                  const Shape& shape = ShapeLinear(), EParamUnit unit = kUnitCustom,
                  DisplayFunc displayFunc = nullptr, TextToValueFunc textToValueFunc = nullptr);
  void InitInt(const char* name, int defaultValue, int minValue, int maxValue, const char* label = "",
               int flags = kParamFlagsNone, const char* group = "");
  // Display texts for 0 .. count - 1 are taken from `texts` when any are given.
  template <typename... Texts>
  void InitEnum(const char* name, int defaultValue, int count, const char* label = "",
                int flags = kParamFlagsNone, const char* group = "", Texts... texts) {
    static_assert((std::is_convertible_v<Texts, const char*> && ...), "display texts must be C strings");
    InitEnumWithTexts(name, defaultValue, count, label, flags, group, {static_cast<const char*>(texts)...});
  }
  void InitEnum(const char* name, int defaultValue, std::initializer_list<const char*> texts,
                int flags = kParamFlagsNone, const char* group = "");
  void InitBool(const char* name, bool defaultValue, const char* label = "", int flags = kParamFlagsNone,
                const char* group = "", const char* offText = "Off", const char* onText = "On");
  // `defaultValue` is an index into the note range, not a note number.
  void InitPitch(const char* name, int defaultValue = 60, int lowestNote = 0, int highestNote = 128,
                 int flags = kParamFlagsNone, const char* group = "", bool middleCisC4 = false);
  void InitFrequency(const char* name, double defaultValue, double minValue, double maxValue, double step,
                     int flags = kParamFlagsNone, const char* group = "");
  void InitSeconds(const char* name, double defaultValue, double minValue, double maxValue, double step,
                   int flags = kParamFlagsNone, const char* group = "");
  void InitMilliseconds(const char* name, double defaultValue, double minValue, double maxValue,
                        int flags = kParamFlagsNone, const char* group = "");
  void InitGain(const char* name, double defaultValue, double minValue, double maxValue, double step,
                int flags = kParamFlagsNone, const char* group = "");
  void InitPercentage(const char* name, double defaultValue, double minValue, double maxValue,
                      int flags = kParamFlagsNone, const char* group = "");
  void InitAngleDegrees(const char* name, double defaultValue, double minValue, double maxValue,
                        int flags = kParamFlagsNone, const char* group = "");

  // Appends a value/text pair; never replaces, so the first of equal values wins.
  void SetDisplayText(double value, const char* text);
  void SetDisplayPrecision(int precision) { mDisplayPrecision = precision; }

  // Value operations, real units unless named otherwise. Any thread; the audio
  // thread may call these: they neither allocate nor lock.
  double Value() const noexcept { return mValue.load(); }
  int Int() const noexcept { return static_cast<int>(Value()); }
  double GetNormalized() const noexcept { return ToNormalized(Value()); }
  void Set(double value) noexcept { mValue.store(Constrain(value)); }
  void SetNormalized(double normalized) noexcept { mValue.store(FromNormalized(normalized)); }
  void SetToDefault() noexcept { mValue.store(mDefault); }
  double Constrain(double value) const noexcept;
  double FromNormalized(double normalized) const noexcept;
  double ToNormalized(double value) const noexcept;

  // Queries.
  const char* GetName() const { return mName; }
  const char* GetGroup() const { return mGroup; }
  // The unit shown after the current value: "" when that value has a text of
  // its own ("8:1", "Off"), else the unit label.
  const char* GetLabel() const { return GetLabelFor(Value()); }
  // The same for any `value` in real units.
  const char* GetLabelFor(double value) const;
  // The unit label whatever the value ("Hz" also while the value reads "Off").
  const char* GetUnitLabel() const { return mLabel; }
  void GetBounds(double& minValue, double& maxValue) const;
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  double GetDefault(bool normalized = false) const;
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  int GetFlags() const { return mFlags; }
  bool GetCanAutomate() const { return !(mFlags & kParamFlagNotAutomatable); }
  bool GetStepped() const { return mFlags & kParamFlagStepped; }
  bool GetNegateDisplay() const { return mFlags & kParamFlagNegateDisplay; }
  bool GetSignDisplay() const { return mFlags & kParamFlagSignDisplay; }
  EParamValueType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  int GetDisplayType() const { return mShape->GetDisplayType(); }

  // Display texts.
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  // The text of the first entry whose value equals `value` exactly, else "".
  const char* GetDisplayText(double value) const;
  // The caller keeps `index` in range.
  const char* GetDisplayTextAtIdx(int index, double* value = nullptr) const;
  // Finds the first entry whose text equals `text`, ignoring ASCII case.
  bool MapDisplayText(const char* text, double* value) const;

  // Formatting and parsing: main thread; these may allocate.
  void GetDisplay(double value, bool normalized, std::string& display, bool withDisplayText = true) const;
  void GetDisplay(std::string& display, bool withDisplayText = true) const {
    GetDisplay(Value(), false, display, withDisplayText);
  }
  void GetDisplayWithLabel(std::string& display, bool withDisplayText = true) const;
  double StringToValue(const char* text) const;
  // Appends one JSON object describing the parameter, with `id` as its index.
  void GetJSON(std::string& json, int id) const;

 private:
  void InitEnumWithTexts(const char* name, int defaultValue, int count, const char* label, int flags,
                         const char* group, std::initializer_list<const char*> texts);

  EParamValueType mType = kParamTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::atomic<double> mValue{0.0};
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  int mFlags = kParamFlagsNone;
  char mName[kTextFieldSize] = {};
  char mLabel[kTextFieldSize] = {};
  char mGroup[kTextFieldSize] = {};
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunc;
  TextToValueFunc mTextToValueFunc;
  std::vector<DisplayTextEntry> mDisplayTexts;
};

}  // namespace trellis
