// Parameter model: initialisers, constrain and normalised mapping, display and parsing.
#include "trellis/IParam.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace trellis {

namespace {

// Copies at most IParam::kMaxTextLength characters; longer text is truncated.
void CopyTextField(char (&field)[IParam::kTextFieldSize], const char* text) {
  // A null text becomes an empty field; snprintf always ends the field with a terminator, so a
  // long name is cut short rather than overflowing.
  std::snprintf(field, sizeof(field), "%s", text ? text : "");
}

// The integer text of a whole value; values too large for int keep the same digits.
void FormatRounded(double value, char* buffer, size_t size) {
  // 3.6 gives "4". Values at or beyond the int limit, such as 3e10, go through "%.0f" and print
  // "30000000000" instead of overflowing the cast.
  const double rounded = std::round(value);
  if (std::fabs(rounded) < 2147483647.0)
    std::snprintf(buffer, size, "%d", static_cast<int>(rounded));
  else
    std::snprintf(buffer, size, "%.0f", rounded);
}

}  // namespace

// ---- Shapes ----

std::unique_ptr<IParam::Shape> IParam::ShapeLinear::Clone() const { return std::make_unique<ShapeLinear>(*this); }

// The returned numbers are reported as display_type by GetJSON.
int IParam::ShapeLinear::GetDisplayType() const { return 0; }

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const {
  // Normalised 0 gives the minimum and 1 gives the maximum. For 0..100, 0.25 gives 25.
  return param.GetMin() + param.GetRange() * normalized;
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const {
  return (value - param.GetMin()) / param.GetRange();
}

IParam::ShapePowCurve::ShapePowCurve(double power) : mPower(power) {}

std::unique_ptr<IParam::Shape> IParam::ShapePowCurve::Clone() const {
  return std::make_unique<ShapePowCurve>(*this);
}

int IParam::ShapePowCurve::GetDisplayType() const {
  // Power 3 gives 6, 2 gives 4, 0.5 gives 3, 0.3 gives 5, and 1 or anything near it gives 0.
  if (mPower > 2.5) return 6;
  if (mPower > 1.5) return 4;
  if (mPower < 0.4) return 5;
  if (mPower < 2.0 / 3.0) return 3;
  return 0;
}

double IParam::ShapePowCurve::NormalizedToValue(double normalized, const IParam& param) const {
  // For 0..100 with power 2, normalised 0.5 gives 25; ValueToNormalized undoes this, taking 25 to
  // sqrt(0.25) = 0.5.
  return param.GetMin() + param.GetRange() * std::pow(normalized, mPower);
}

double IParam::ShapePowCurve::ValueToNormalized(double value, const IParam& param) const {
  return std::pow((value - param.GetMin()) / param.GetRange(), 1.0 / mPower);
}

std::unique_ptr<IParam::Shape> IParam::ShapeExp::Clone() const { return std::make_unique<ShapeExp>(*this); }

void IParam::ShapeExp::Init(const IParam& param) {
  // A logarithmic mapping needs a positive lower end.
  const double lowest = param.GetMin() <= 0.0 ? 1e-8 : param.GetMin();
  // For 20..20000 Hz, normalised 0 gives exp(log 20) = 20, 1 gives 20000, and 0.5 gives about 632.
  // A non-positive minimum makes 0 map to 1e-8, which FromNormalized then clamps back up to the
  // minimum.
  mAddend = std::log(lowest);
  mMultiplier = std::log(param.GetMax() / lowest);
}

int IParam::ShapeExp::GetDisplayType() const { return 1; }

double IParam::ShapeExp::NormalizedToValue(double normalized, const IParam&) const {
  // Depends on Init having run after the bounds were set, because the param argument is ignored.
  return std::exp(normalized * mMultiplier + mAddend);
}

double IParam::ShapeExp::ValueToNormalized(double value, const IParam&) const {
  return (std::log(value) - mAddend) / mMultiplier;
}

// ---- Initialisation ----

IParam::IParam() : mShape(std::make_unique<ShapeLinear>()) {}

IParam::~IParam() = default;

void IParam::InitDouble(const char* name, double defaultValue, double minValue, double maxValue, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit,
                        DisplayFunc displayFunc, TextToValueFunc textToValueFunc) {
  // The type is set only while it is still none, so a caller such as InitBool or InitInt that sets
  // it first keeps its own type through the nested calls.
  if (mType == kParamTypeNone) mType = kParamTypeDouble;

  CopyTextField(mName, name);
  CopyTextField(mLabel, label);
  CopyTextField(mGroup, group);

  // The range always spans at least one step.
  mMin = minValue;
  // With min 0, max 0 and step 1, the maximum becomes 1.
  mMax = std::max(maxValue, minValue + step);
  mStep = step;
  mDefault = defaultValue;
  mFlags = flags;
  mUnit = unit;
  mDisplayFunc = std::move(displayFunc);
  mTextToValueFunc = std::move(textToValueFunc);

  // The bounds, step and flags must be assigned before this line, because Constrain reads all of
  // them.
  mValue.store(Constrain(defaultValue));

  // One displayed digit per decimal place of the step: 0.1 -> 1, 0.25 -> 2, 1 -> 0.
  mDisplayPrecision = 0;
  // Step 0.25 gives 0.25, then 2.5, then 25 (a whole number), so the precision is 2. The cap stops
  // steps that never reach a whole number.
  for (double scaledStep = step; mDisplayPrecision < kMaxDisplayPrecision && scaledStep != std::floor(scaledStep);
       scaledStep *= 10.0)
    ++mDisplayPrecision;

  // The shape is cloned so the caller's temporary can be dropped, and it is initialised only now,
  // because ShapeExp reads the final bounds.
  mShape = shape.Clone();
  mShape->Init(*this);
}

void IParam::InitInt(const char* name, int defaultValue, int minValue, int maxValue, const char* label, int flags,
                     const char* group) {
  if (mType == kParamTypeNone) mType = kParamTypeInt;
  // The stepped flag and a step of 1 make Constrain round every value to a whole number.
  InitDouble(name, defaultValue, minValue, maxValue, 1.0, label, flags | kParamFlagStepped, group, ShapeLinear(),
             kUnitCustom);
}

void IParam::InitEnumWithTexts(const char* name, int defaultValue, int count, const char* label, int flags,
                               const char* group, std::initializer_list<const char*> texts) {
  if (mType == kParamTypeNone) mType = kParamTypeEnum;
  // Texts beyond count are ignored. Values without a text stay without one, so they display as
  // numbers.
  InitInt(name, defaultValue, 0, count - 1, label, flags, group);
  int value = 0;
  for (const char* text : texts) {
    if (value >= count) break;
    SetDisplayText(value++, text);
  }
}

void IParam::InitEnum(const char* name, int defaultValue, std::initializer_list<const char*> texts, int flags,
                      const char* group) {
  const int count = static_cast<int>(texts.size());
  InitEnumWithTexts(name, defaultValue, count, "", flags, group, texts);
}

void IParam::InitBool(const char* name, bool defaultValue, const char* label, int flags, const char* group,
                      const char* offText, const char* onText) {
  if (mType == kParamTypeNone) mType = kParamTypeBool;
  // Afterwards, value 0 shows offText and value 1 shows onText.
  InitEnum(name, defaultValue ? 1 : 0, 2, label, flags, group);
  SetDisplayText(0, offText);
  SetDisplayText(1, onText);
}

void IParam::InitPitch(const char* name, int defaultValue, int lowestNote, int highestNote, int flags,
                       const char* group, bool middleCisC4) {
  static constexpr const char* kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                                 "F#", "G ", "G#", "A ", "A#", "B "};
  InitEnum(name, defaultValue, highestNote - lowestNote + 1, "", flags, group);
  // Note 60 gives "C 4" when middleCisC4 is set and "C 3" otherwise (60 / 12 = 5, minus 1 or 2).
  const int octaveOffset = middleCisC4 ? 1 : 2;
  for (int note = lowestNote; note <= highestNote; ++note) {
    char text[kTextFieldSize];
    std::snprintf(text, sizeof(text), "%s%i", kNoteNames[note % 12], note / 12 - octaveOffset);
    // Entries are keyed by their offset from lowestNote, matching the enum's range, which starts
    // at 0.
    SetDisplayText(note - lowestNote, text);
  }
}

void IParam::InitFrequency(const char* name, double defaultValue, double minValue, double maxValue, double step,
                           int flags, const char* group) {
  // The exponential shape makes each step of the normalised range multiply the frequency by the
  // same factor.
  InitDouble(name, defaultValue, minValue, maxValue, step, "Hz", flags, group, ShapeExp(), kUnitFrequency);
}

void IParam::InitSeconds(const char* name, double defaultValue, double minValue, double maxValue, double step,
                         int flags, const char* group) {
  InitDouble(name, defaultValue, minValue, maxValue, step, "Seconds", flags, group, ShapeLinear(), kUnitSeconds);
}

void IParam::InitMilliseconds(const char* name, double defaultValue, double minValue, double maxValue, int flags,
                              const char* group) {
  InitDouble(name, defaultValue, minValue, maxValue, 1.0, "ms", flags, group, ShapeLinear(), kUnitMilliseconds);
}

void IParam::InitGain(const char* name, double defaultValue, double minValue, double maxValue, double step, int flags,
                      const char* group) {
  InitDouble(name, defaultValue, minValue, maxValue, step, "dB", flags, group, ShapeLinear(), kUnitDB);
}

void IParam::InitPercentage(const char* name, double defaultValue, double minValue, double maxValue, int flags,
                            const char* group) {
  InitDouble(name, defaultValue, minValue, maxValue, 1.0, "%", flags, group, ShapeLinear(), kUnitPercentage);
}

void IParam::InitAngleDegrees(const char* name, double defaultValue, double minValue, double maxValue, int flags,
                              const char* group) {
  InitDouble(name, defaultValue, minValue, maxValue, 1.0, "degrees", flags, group, ShapeLinear(), kUnitDegrees);
}

void IParam::SetDisplayText(double value, const char* text) {
  DisplayTextEntry entry;
  entry.value = value;
  CopyTextField(entry.text, text);
  // Entries are appended, never replaced. For a duplicate value, lookups by value return the
  // earlier text.
  mDisplayTexts.push_back(entry);
}

// ---- Values ----

double IParam::Constrain(double value) const noexcept {
  // Rounding is to multiples of the step counted from zero: with step 0.5, 1.3 gives 1.5. Clamping
  // comes last, so the result stays in range even when rounding passes a bound.
  if (mFlags & kParamFlagStepped) value = std::round(value / mStep) * mStep;  // halves away from zero
  return std::clamp(value, mMin, mMax);
}

double IParam::FromNormalized(double normalized) const noexcept {
  // Constraining after the shape keeps results such as ShapeExp's 1e-8 floor, or an unrounded int,
  // inside the parameter's legal values.
  return Constrain(mShape->NormalizedToValue(normalized, *this));
}

double IParam::ToNormalized(double value) const noexcept {
  // For an int 0..10, 3.4 is constrained to 3 and gives 0.3. The final clamp guards against pow
  // and log results straying just outside 0..1.
  return std::clamp(mShape->ValueToNormalized(Constrain(value), *this), 0.0, 1.0);
}

double IParam::GetDefault(bool normalized) const { return normalized ? ToNormalized(mDefault) : mDefault; }

void IParam::GetBounds(double& minValue, double& maxValue) const {
  minValue = mMin;
  maxValue = mMax;
}

// ---- Display texts ----

const char* IParam::GetLabelFor(double value) const {
  // A value that has its own text (an enum's "8:1", a minimum's "Off") needs
  // no unit after it.
  return GetDisplayText(value)[0] != '\0' ? "" : mLabel;
}

const char* IParam::GetDisplayText(double value) const {
  // Matching is exact equality, which works because stepped values come out of Constrain as whole
  // numbers.
  for (const DisplayTextEntry& entry : mDisplayTexts)
    if (entry.value == value) return entry.text;
  return "";
}

const char* IParam::GetDisplayTextAtIdx(int index, double* value) const {
  // The index is into insertion order and must lie within the texts added so far.
  const DisplayTextEntry& entry = mDisplayTexts[static_cast<size_t>(index)];
  if (value) *value = entry.value;
  return entry.text;
}

bool IParam::MapDisplayText(const char* text, double* value) const {
  for (const DisplayTextEntry& entry : mDisplayTexts) {
    // The comparison ignores case, so "off" finds "Off". The first matching entry wins.
    if (::strcasecmp(entry.text, text) == 0) {
      if (value) *value = entry.value;
      return true;
    }
  }
  return false;
}

// ---- Formatting and parsing ----

void IParam::GetDisplay(double value, bool normalized, std::string& display, bool withDisplayText) const {
  // A display function bypasses display texts, negation and precision, and receives the value
  // without negation.
  if (normalized) value = FromNormalized(value);

  if (mDisplayFunc) {
    mDisplayFunc(value, display);
    return;
  }

  if (withDisplayText) {
    const char* text = GetDisplayText(value);
    // Texts are looked up by the stored value, before any negation.
    if (text[0] != '\0') {
      display.assign(text, std::min<size_t>(std::strlen(text), kMaxDisplayLength));
      return;
    }
  }

  if (mFlags & kParamFlagNegateDisplay) value = -value;

  char buffer[128];
  // After negation, -0.0 == 0.0 also takes this branch. With precision 2 it prints "0.00".
  if (value == 0.0) {
    // Format +0.0 so that a negative zero never shows a minus sign.
    if (mDisplayPrecision == 0)
      std::snprintf(buffer, sizeof(buffer), "%d", 0);
    else
      std::snprintf(buffer, sizeof(buffer), "%.*f", mDisplayPrecision, 0.0);
  } else if (mDisplayPrecision == 0) {
    // Whole-number precision never shows a plus sign, even with kParamFlagSignDisplay.
    FormatRounded(value, buffer, sizeof(buffer));
  } else if (mFlags & kParamFlagSignDisplay) {
    char format[16];
    std::snprintf(format, sizeof(format), "%%+.%df", mDisplayPrecision);
    std::snprintf(buffer, sizeof(buffer), format, value);
  } else {
    std::snprintf(buffer, sizeof(buffer), "%.*f", mDisplayPrecision, value);
  }
  // Output longer than kMaxDisplayLength is cut short.
  display.assign(buffer, std::min<size_t>(std::strlen(buffer), kMaxDisplayLength));
}

void IParam::GetDisplayWithLabel(std::string& display, bool withDisplayText) const {
  GetDisplay(display, withDisplayText);
  const char* label = GetLabel();
  // The space is added only when a label exists, so an unlabelled value has no trailing blank.
  if (label[0] != '\0') {
    display += ' ';
    display += label;
  }
}

double IParam::StringToValue(const char* text) const {
  if (!text) text = "";
  // "nan" is a number to strtod but names no value: it reads like text
  // without a number, so no caller ever receives a NaN from a text.
  if (mTextToValueFunc) {
    const double v = mTextToValueFunc(text);
    // Whatever the custom parser returns is still forced into range, with NaN becoming 0 first.
    return Constrain(std::isnan(v) ? 0.0 : v);
  }

  double mapped = 0.0;
  // A value matched from a text is returned as stored, without Constrain.
  if (!mDisplayTexts.empty() && MapDisplayText(text, &mapped)) return mapped;

  // An unknown text on a switch selects the first entry, not the default.
  if (mType == kParamTypeBool || mType == kParamTypeEnum) return 0.0;

  // strtod reads only the leading number, so "12 dB" gives 12, and text without a number gives 0.
  double value = std::strtod(text, nullptr);
  if (std::isnan(value)) value = 0.0;
  // This mirrors the display's negation: typing "-6" on a negated display stores 6 before
  // constraining.
  if (mFlags & kParamFlagNegateDisplay) value = -value;
  return Constrain(value);
}

void IParam::GetJSON(std::string& json, int id) const {
  char buffer[512];
  json += "{";
  std::snprintf(buffer, sizeof(buffer), "\"id\":%i, \"name\":\"%s\", ", id, mName);
  json += buffer;
  switch (mType) {
    case kParamTypeBool: json += "\"type\":\"bool\", "; break;
    case kParamTypeInt: json += "\"type\":\"int\", "; break;
    case kParamTypeEnum: json += "\"type\":\"enum\", "; break;
    case kParamTypeDouble: json += "\"type\":\"float\", "; break;
    // A parameter that was never initialised gets no type field at all.
    case kParamTypeNone: break;
  }
  // One field per call: "%f" of an extreme bound alone can take over 300 characters.
  const std::pair<const char*, double> bounds[] = {{"min", mMin}, {"max", mMax}, {"default", mDefault}};
  for (const auto& [key, value] : bounds) {
    std::snprintf(buffer, sizeof(buffer), "\"%s\":%f, ", key, value);
    json += buffer;
  }
  // The number comes from the shape's GetDisplayType, for example 1 for the exponential shape.
  std::snprintf(buffer, sizeof(buffer), "\"display_type\":%i, ", mShape->GetDisplayType());
  json += buffer;
  json += "\"rate\":\"control\"}";
}

}  // namespace trellis
