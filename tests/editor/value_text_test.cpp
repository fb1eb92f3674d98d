// A parameter's value as text both ways, with Vantor's own parameter table:
// the text matches the host's parameter list, and typed text is read with the
// unit optional, in any case, converted where it converts, named states by
// name, rounded to the step and kept in range; anything else is refused.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "gfx/controls/ParamValueText.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

using namespace quillmere;
using trellis::gfx::ParamValueText;
using trellis::gfx::ParseParamValueText;

TEST(ParamValueText, ShowsTheValueAsTheHostDoes) {
  TestEditorDelegate delegate;
  struct Case {
    int param;
    double value;
    const char* text;
  } cases[] = {{kThreshold, -18.0, "-18.0 dB"}, {kRatio, 1.0, "8:1"},         {kAttack, 150.0, "150 uS"},
               {kParallel, 35.0, "35.00 %"},   {kDetectorHPF, 120.0, "120 Hz"}, {kHiRes, 1.0, "On"},
               {kDetectorHPF, 10.0, "Off"},    {kDetectorHPF, 11.0, "11 Hz"}};
  for (const Case& c : cases) {
    trellis::IParam& param = *delegate.GetParam(c.param);
    // The text, unit included, depends on the value shown alone, not on the
    // value the parameter holds (a knob at "Off" still shows "120 Hz" for 120).
    for (double held : {c.value, param.GetMin(), param.GetMax()}) {
      SCOPED_TRACE(std::string(param.GetName()) + " holding " + std::to_string(held));
      param.Set(held);
      EXPECT_EQ(ParamValueText(param, c.value), c.text);
    }
  }
}

TEST(ParamValueText, ReadsTypedTextLenientlyAndRefusesTheRest) {
  TestEditorDelegate delegate;
  struct Case {
    int param;
    const char* typed;
    std::optional<double> value;
  } cases[] = {
      {kThreshold, "-18", -18.0},       {kThreshold, "-18 dB", -18.0},   {kThreshold, "-18dB", -18.0},
      {kThreshold, " -18 DB ", -18.0},  {kThreshold, "-18.04", -18.0},  {kThreshold, "-99", -60.0},
      {kThreshold, "+3", 0.0},          {kThreshold, "bogus", {}},      {kThreshold, "", {}},
      {kThreshold, "-18 ms", {}},       {kThreshold, "-18 dBx", {}},    {kThreshold, "nan", {}},
      {kThreshold, "inf", {}},          {kRatio, "8:1", 1.0},           {kRatio, "8", 1.0},
      {kRatio, "all in", 4.0},          {kRatio, "ALLIN", 4.0},         {kRatio, "9", {}},
      {kHiRes, "on", 1.0},              {kHiRes, "OFF", 0.0},           {kHiRes, "1", {}},
      {kAttack, "150us", 150.0},        {kAttack, "150 \xc2\xb5s", 150.0}, {kAttack, "150 \xce\xbcs", 150.0},
      {kAttack, "0.15 ms", 150.0},      {kAttack, "0.0015 s", 1500.0},  {kAttack, "150.4", 150.0},
      {kRelease, "0.5 s", 500.0},       {kRelease, "250 MS", 250.0},    {kDetectorHPF, "0.12 kHz", 120.0},
      {kDetectorHPF, "off", 10.0},      {kDetectorHPF, "OFF", 10.0},    {kDetectorHPF, "10 Hz", 10.0},
      {kDetectorHPF, "50 hz", 50.0},    {kDetectorHPF, "10", 10.0},     {kDetectorHPF, "of", {}},
      {kParallel, "35 %", 35.0},        {kParallel, "35.004", 35.0},    {kParallel, "35 dB", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(delegate.GetParam(c.param)->GetName()) + " '" + c.typed + "'");
    const std::optional<double> got = ParseParamValueText(*delegate.GetParam(c.param), c.typed);
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.value, 1e-9);
    }
  }
}

}  // namespace
}  // namespace editortest
