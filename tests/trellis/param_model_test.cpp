// Parameter model: range set-up, constrain and stepping, shapes, display and parsing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "trellis/IParam.h"

using trellis::IParam;

namespace {

// Formats a real, not normalised, value; withDisplayText false asks for the number even where a
// display text exists.
std::string Display(const IParam& param, double value, bool withDisplayText = true) {
  std::string text;
  param.GetDisplay(value, false, text, withDisplayText);
  return text;
}

// A five-value enum, 0 to 4, with a text for each; the counter in the range-for's init-statement
// gives the indices 0 to 4.
IParam& MakeRatioEnum(IParam& param) {
  param.InitEnum("Ratio", 0, 5);
  for (int i = 0; const char* text : {"4:1", "8:1", "12:1", "20:1", "All In"}) param.SetDisplayText(i++, text);
  return param;
}

}  // namespace

TEST(ParamInit, RangeSpansAtLeastOneStep) {
  IParam param;
  // A range of zero width: the test expects 0 to 1, one step of 1.0.
  param.InitDouble("Degenerate", 0.0, 0.0, 0.0, 1.0);
  EXPECT_EQ(param.GetMin(), 0.0);
  EXPECT_EQ(param.GetMax(), 1.0);
}

TEST(ParamInit, DefaultOutsideRangeIsConstrainedButKeptRaw) {
  IParam param;
  // The default 7.3 lies above the maximum 6: the held value is clamped to 6, while GetDefault
  // gives back 7.3 raw and 1.0 normalised.
  param.InitDouble("Gain", 7.3, -6.0, 6.0, 0.5, "dB", trellis::kParamFlagStepped);
  EXPECT_EQ(param.Value(), 6.0);
  EXPECT_EQ(param.GetDefault(false), 7.3);
  EXPECT_EQ(param.GetDefault(true), 1.0);

  param.Set(0.0);
  param.SetToDefault();
  EXPECT_EQ(param.Value(), 7.3) << "SetToDefault stores the raw default";

  // Off-step default: constrained to the step for the value, raw for the default.
  IParam offStep;
  // 0.74 over a step of 0.5 is 1.48 steps, which rounds to 1, giving 0.5.
  offStep.InitDouble("Steps", 0.74, 0.0, 2.0, 0.5, "", trellis::kParamFlagStepped);
  EXPECT_EQ(offStep.Value(), 0.5);
  EXPECT_EQ(offStep.GetDefault(), 0.74);
}

// Precision is the number of decimals a step needs: 0.25 needs 2, 0.2 needs 1, and 1e-9 yields 6,
// the most any row shows.
TEST(ParamInit, PrecisionFollowsStep) {
  const struct {
    double step;
    int precision;
  } cases[] = {{1.0, 0}, {10.0, 0}, {0.5, 1}, {0.1, 1}, {0.2, 1}, {0.01, 2},
               {0.05, 2}, {0.25, 2}, {0.001, 3}, {1e-9, 6}};
  for (const auto& c : cases) {
    IParam param;
    param.InitDouble("P", 0.0, 0.0, 100.0, c.step);
    EXPECT_EQ(param.GetDisplayPrecision(), c.precision) << "step " << c.step;
  }
}

TEST(ParamInit, OutermostInitialiserDecidesTypeAndIntegerTypesAreStepped) {
  IParam boolParam, enumParam, intParam, freqParam;
  boolParam.InitBool("Bypass", true);
  enumParam.InitEnum("Mode", 1, 3);
  intParam.InitInt("Voices", 4, 1, 16);
  freqParam.InitFrequency("Cutoff", 1000.0, 20.0, 20000.0, 1.0);

  EXPECT_EQ(boolParam.Type(), trellis::kParamTypeBool);
  EXPECT_EQ(enumParam.Type(), trellis::kParamTypeEnum);
  EXPECT_EQ(intParam.Type(), trellis::kParamTypeInt);
  EXPECT_EQ(freqParam.Type(), trellis::kParamTypeDouble);
  EXPECT_EQ(freqParam.Unit(), trellis::kUnitFrequency);
  EXPECT_STREQ(freqParam.GetLabel(), "Hz");

  EXPECT_TRUE(boolParam.GetStepped());
  EXPECT_TRUE(enumParam.GetStepped());
  EXPECT_EQ(boolParam.Value(), 1.0);
  // An integer parameter rounds 7.6 to 8, and the three-value enum spans 0 to 2.
  intParam.Set(7.6);
  EXPECT_EQ(intParam.Value(), 8.0);
  EXPECT_EQ(enumParam.GetMax(), 2.0);
}

TEST(ParamInit, EnumAndPitchTexts) {
  IParam listEnum;
  listEnum.InitEnum("Shape", 0, {"Sine", "Saw", "Square"});
  EXPECT_EQ(listEnum.NDisplayTexts(), 3);
  EXPECT_EQ(listEnum.GetMax(), 2.0);
  double value = -1.0;
  EXPECT_STREQ(listEnum.GetDisplayTextAtIdx(2, &value), "Square");
  EXPECT_EQ(value, 2.0);

  IParam variadic;
  // The texts after the label and group arguments become the entries for values 0 and 1.
  variadic.InitEnum("Meter", 1, 2, "", trellis::kParamFlagsNone, "", "Output", "Gain Red.");
  EXPECT_EQ(Display(variadic, 1.0), "Gain Red.");

  IParam pitchC4, pitchC3;
  // The last argument picks the octave naming: with true note 60 shows as C 4, with false as C 3,
  // so under the latter note 0 is C -2.
  pitchC4.InitPitch("Note", 0, 0, 127, trellis::kParamFlagsNone, "", true);
  pitchC3.InitPitch("Note", 0, 0, 127, trellis::kParamFlagsNone, "", false);
  EXPECT_EQ(Display(pitchC4, 60.0), "C 4");
  EXPECT_EQ(Display(pitchC3, 60.0), "C 3");
  EXPECT_EQ(Display(pitchC4, 61.0), "C#4");
  EXPECT_EQ(Display(pitchC3, 0.0), "C -2");

  IParam offsetPitch;
  // With the range 48 to 72, value 0 is note 48, shown as C 3 under the C 4 naming.
  offsetPitch.InitPitch("Note", 0, 48, 72, trellis::kParamFlagsNone, "", true);
  EXPECT_EQ(Display(offsetPitch, 0.0), "C 3") << "the value is an index into the note range";
}

TEST(ParamConstrain, SteppedRoundsHalvesAwayFromZeroThenClamps) {
  IParam param;
  param.InitDouble("Steps", 0.0, -2.0, 2.0, 0.5, "", trellis::kParamFlagStepped);
  // Counted in steps of 0.5 from the range, each input is rounded with halves away from zero and
  // then clamped: 0.75 is 1.5 steps, rounding to 2 and giving 1.0; -0.25 is -0.5 steps, rounding
  // to -1 and giving -0.5; 1.9 is 3.8 steps, rounding to 4 and giving 2.0.
  const struct {
    double in, out;
  } cases[] = {{0.74, 0.5}, {0.75, 1.0}, {-0.25, -0.5}, {-0.24, 0.0}, {1.9, 2.0}, {7.0, 2.0}, {-7.0, -2.0}};
  for (const auto& c : cases) EXPECT_EQ(param.Constrain(c.in), c.out) << "input " << c.in;

  IParam continuous;
  continuous.InitDouble("Attack", 20.0, 5.0, 2000.0, 1.0);
  continuous.Set(85.44);
  EXPECT_EQ(continuous.Value(), 85.44) << "a step alone does not quantise";
  continuous.Set(1.0);
  // Without the stepped flag only the range applies, so 1.0 clamps to the minimum 5.
  EXPECT_EQ(continuous.Value(), 5.0);
}

TEST(ParamShape, LinearPowAndExpMappings) {
  IParam linear;
  linear.InitDouble("Threshold", 0.0, -60.0, 0.0, 0.1);
  // Linear: (-15 + 60) / 60 = 0.75.
  EXPECT_DOUBLE_EQ(linear.ToNormalized(-15.0), 0.75);
  EXPECT_DOUBLE_EQ(linear.FromNormalized(0.25), -45.0);
  linear.SetNormalized(0.5);
  EXPECT_DOUBLE_EQ(linear.Value(), -30.0);
  EXPECT_DOUBLE_EQ(linear.GetNormalized(), 0.5);

  IParam pow;
  pow.InitDouble("Time", 0.0, 0.0, 100.0, 0.01, "", trellis::kParamFlagsNone, "", IParam::ShapePowCurve(2.0));
  // Power 2: 0.5² × 100 = 25, and the inverse takes the square root.
  EXPECT_DOUBLE_EQ(pow.FromNormalized(0.5), 25.0);
  EXPECT_DOUBLE_EQ(pow.ToNormalized(25.0), 0.5);

  IParam freq;
  freq.InitFrequency("Cutoff", 1000.0, 20.0, 20000.0, 0.1);
  // The exponential shape maps 0.5 to 20 × (20000 / 20)^0.5 ≈ 632.46, and 200 to log(200 / 20) /
  // log(1000) = 1/3.
  EXPECT_NEAR(freq.FromNormalized(0.5), 632.4555, 1e-3) << "midpoint is the geometric mean";
  EXPECT_NEAR(freq.ToNormalized(200.0), 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(freq.FromNormalized(1.0), 20000.0, 1e-9);

  // Values outside the range normalise to the ends.
  EXPECT_EQ(freq.ToNormalized(5.0), 0.0);
  EXPECT_EQ(freq.ToNormalized(1e6), 1.0);
  EXPECT_EQ(linear.ToNormalized(12.0), 1.0);

  // A non-positive lower end is replaced by 1e-8 for the logarithm.
  IParam fromZero;
  fromZero.InitFrequency("Rate", 1.0, 0.0, 100.0, 0.1);
  // The test needs only a finite normalised value and a lower end that maps back within 1e-6 of 0.
  EXPECT_TRUE(std::isfinite(fromZero.ToNormalized(1.0)));
  EXPECT_NEAR(fromZero.FromNormalized(0.0), 0.0, 1e-6);
}

TEST(ParamShape, PowCurveDisplayTypeThresholds) {
  const struct {
    double power;
    int displayType;
  } cases[] = {{3.0, 6}, {2.5, 4}, {2.0, 4}, {1.5, 0}, {1.0, 0}, {0.6, 3}, {0.4, 3}, {0.3, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(IParam::ShapePowCurve(c.power).GetDisplayType(), c.displayType) << "power " << c.power;
  EXPECT_EQ(IParam::ShapeExp().GetDisplayType(), 1);
  EXPECT_EQ(IParam::ShapeLinear().GetDisplayType(), 0);
}

TEST(ParamDisplay, BuiltInFormatting) {
  const struct {
    const char* what;
    double step;
    int flags;
    double value;
    const char* expected;
  } cases[] = {
      {"one decimal", 0.1, 0, -12.34, "-12.3"},
      {"whole numbers round", 1.0, 0, 249.6, "250"},
      {"whole numbers round away from zero", 1.0, 0, -2.5, "-3"},
      {"rounding to zero shows no sign", 1.0, 0, -0.4, "0"},
      {"sign flag adds plus", 0.1, trellis::kParamFlagSignDisplay, 3.0, "+3.0"},
      {"sign flag keeps minus", 0.1, trellis::kParamFlagSignDisplay, -3.0, "-3.0"},
      {"sign flag leaves zero bare", 0.1, trellis::kParamFlagSignDisplay, 0.0, "0.0"},
      {"sign flag ignored without decimals", 1.0, trellis::kParamFlagSignDisplay, 3.0, "3"},
      {"negative zero", 0.1, 0, -0.0, "0.0"},
      {"negative zero, no decimals", 1.0, 0, -0.0, "0"},
      {"negated display", 0.1, trellis::kParamFlagNegateDisplay, 5.0, "-5.0"},
      {"two decimals", 0.01, 0, 12.5, "12.50"},
  };
  // Each row builds a fresh parameter over -1000 to 1000 so only the step and flags shape the
  // text; a step of 1.0 shows no decimals, and -0.4 rounded to 0 prints no minus sign.
  for (const auto& c : cases) {
    IParam param;
    param.InitDouble("P", 0.0, -1000.0, 1000.0, c.step, "", c.flags);
    EXPECT_EQ(Display(param, c.value), c.expected) << c.what;
  }
}

TEST(ParamDisplay, DisplayTextsLabelsAndNormalisedInput) {
  IParam ratio;
  MakeRatioEnum(ratio);
  EXPECT_EQ(Display(ratio, 1.0), "8:1");
  EXPECT_EQ(Display(ratio, 1.0, false), "1");

  std::string text;
  // The normalised input is scaled to 0 to 4 first: 0.25 × 4 = 1, index 1.
  ratio.GetDisplay(0.25, true, text);
  EXPECT_EQ(text, "8:1") << "normalised 0.25 of 0..4 is index 1";

  IParam onOff;
  // The last two arguments are the texts for false and true, and the bool has no label.
  onOff.InitBool("Sidechain", false, "", trellis::kParamFlagsNone, "", "Off", "On");
  EXPECT_STREQ(onOff.GetLabel(), "");
  onOff.GetDisplayWithLabel(text);
  EXPECT_EQ(text, "Off");

  IParam gain;
  gain.InitDouble("Threshold", -12.34, -60.0, 0.0, 0.1, "dB");
  gain.GetDisplayWithLabel(text);
  // The label follows the number after one space.
  EXPECT_EQ(text, "-12.3 dB");

  // A text for one value on a continuous parameter hides the label only there.
  gain.SetDisplayText(-60.0, "-inf");
  EXPECT_STREQ(gain.GetLabel(), "dB");
  gain.Set(-60.0);
  gain.GetDisplayWithLabel(text);
  EXPECT_EQ(text, "-inf");
  // The label for another value does not depend on the value held.
  EXPECT_STREQ(gain.GetLabelFor(-12.0), "dB");
  EXPECT_STREQ(gain.GetUnitLabel(), "dB");
  gain.Set(-12.0);
  // With a text for -60, the label for that value is empty even while -12 is held.
  EXPECT_STREQ(gain.GetLabelFor(-60.0), "");

  // Display texts never replace: the first entry of a value wins.
  IParam twice;
  twice.InitEnum("Twice", 0, 2);
  // The second text for value 0 is not used: lookup returns the first, and value 1 has none.
  twice.SetDisplayText(0, "first");
  twice.SetDisplayText(0, "second");
  EXPECT_EQ(twice.NDisplayTexts(), 2);
  EXPECT_STREQ(twice.GetDisplayText(0.0), "first");
  EXPECT_STREQ(twice.GetDisplayText(1.0), "");

  IParam custom;
  custom.InitDouble("Custom", 0.0, 0.0, 10.0, 0.1, "", 0, "", IParam::ShapeLinear(), trellis::kUnitCustom,
                    [](double value, std::string& out) { out = value > 5.0 ? "high" : "low"; });
  EXPECT_EQ(Display(custom, 7.0), "high");
}

TEST(ParamParse, StringToValue) {
  IParam gain;
  gain.InitDouble("Gain", 0.0, -60.0, 0.0, 0.1, "dB");
  IParam time;
  time.InitDouble("Release", 250.0, 1.0, 1000.0, 1.0, "mS");
  IParam negated;
  negated.InitDouble("Depth", 0.0, -10.0, 10.0, 0.1, "", trellis::kParamFlagNegateDisplay);
  IParam ratio;
  MakeRatioEnum(ratio);
  IParam floor;
  floor.InitDouble("Floor", 0.0, -60.0, 0.0, 0.1);
  floor.SetDisplayText(-100.0, "-inf");
  IParam withFunc;
  withFunc.InitDouble("Func", 0.0, 0.0, 10.0, 1.0, "", trellis::kParamFlagNegateDisplay, "", IParam::ShapeLinear(),
                      trellis::kUnitCustom, nullptr, [](const char*) { return 42.0; });

  const struct {
    const char* what;
    const IParam& param;
    const char* text;
    double expected;
  } cases[] = {
      {"number with unit", time, "250 mS", 250.0},
      {"clamped", time, "5000", 1000.0},
      {"no number reads as 0, then clamps", time, "fast", 1.0},
      {"leading number only", gain, "-12.5dB", -12.5},
      {"negated display parses back", negated, "-5", 5.0},
      {"enum text", ratio, "All In", 4.0},
      {"enum text in any case", ratio, "all in", 4.0},
      {"a continuous parameter's text in any case", floor, "-INF", -100.0},
      {"enum ignores numbers", ratio, "3", 0.0},
      {"display text value is not constrained", floor, "-inf", -100.0},
      {"function result is constrained, not negated", withFunc, "anything", 10.0},
  };
  // "fast" holds no number, reads as 0 and clamps to the minimum 1; the negated display turns "-5"
  // back into 5; enum texts match ignoring case, but a bare number matches none and gives 0; a
  // display text's value, -100, is returned even below the range; the parse function's 42 is
  // clamped to 10 without the negate flag applying.
  for (const auto& c : cases) EXPECT_EQ(c.param.StringToValue(c.text), c.expected) << c.what;

  double mapped = 0.0;
  // MapDisplayText reports whether the text is a display text and, if so, writes its value: "12:1"
  // is entry 2.
  EXPECT_TRUE(ratio.MapDisplayText("12:1", &mapped));
  EXPECT_EQ(mapped, 2.0);
  EXPECT_FALSE(ratio.MapDisplayText("12:2", &mapped));
}

TEST(ParamDisplay, RoundTripsThroughTextForEveryStepOfARange) {
  IParam param;
  param.InitDouble("Compensation", 0.0, -20.0, 20.0, 0.1, "dB");
  // 401 values from -20.0 to 20.0 at the 0.1 step; each must read back within 1e-9 of the value it
  // was printed from.
  for (int i = -200; i <= 200; ++i) {
    const double value = i / 10.0;
    std::string text;
    param.GetDisplay(value, false, text);
    EXPECT_NEAR(param.StringToValue(text.c_str()), value, 1e-9) << text;
  }
}

TEST(ParamJson, DescribesTheParameter) {
  IParam gain;
  gain.InitDouble("Threshold", 0.0, -60.0, 0.0, 0.1, "dB");
  std::string json = "[";
  // GetJSON appends to the string it is given, so the "[" placed first stays.
  gain.GetJSON(json, 0);
  EXPECT_EQ(json,
            "[{\"id\":0, \"name\":\"Threshold\", \"type\":\"float\", \"min\":-60.000000, \"max\":0.000000, "
            "\"default\":0.000000, \"display_type\":0, \"rate\":\"control\"}");

  IParam untyped;  // never initialised: no type entry
  std::string bare;
  // An uninitialised parameter spans 0 to 1 with default 0 and writes no "type" key; the id is the
  // one passed in.
  untyped.GetJSON(bare, 3);
  EXPECT_EQ(bare,
            "{\"id\":3, \"name\":\"\", \"min\":0.000000, \"max\":1.000000, \"default\":0.000000, "
            "\"display_type\":0, \"rate\":\"control\"}");

  IParam ratio;
  MakeRatioEnum(ratio);
  std::string enumJson;
  ratio.GetJSON(enumJson, 1);
  EXPECT_NE(enumJson.find("\"type\":\"enum\""), std::string::npos);
}

TEST(ParamInit, LongTextsAreTruncatedToTheField) {
  IParam param;
  const std::string longName(40, 'x');
  // The 40-character name and label are each cut to kMaxTextLength characters.
  param.InitDouble(longName.c_str(), 0.0, 0.0, 1.0, 0.1, longName.c_str());
  EXPECT_EQ(std::string(param.GetName()), std::string(IParam::kMaxTextLength, 'x'));
  EXPECT_EQ(std::string(param.GetLabel()).size(), static_cast<size_t>(IParam::kMaxTextLength));
}
