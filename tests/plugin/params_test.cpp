// The twelve parameters as a host sees them through clap.params.
#include <cstring>

#include "tests/plugin/VantorFixture.h"

namespace vantorTest {
namespace {

// Each test starts from a freshly created instance that still holds its defaults; only
// HostValuesAreStoredSteppedAndClamped activates it before setting values.
class Params : public VantorTest {
 protected:
  void SetUp() override {
    VantorTest::SetUp();
    CreateInstance();
  }
};

// One row per parameter: what paramInfo must report for it, and the text its default value must
// render to.
struct InfoCase {
  clap_id id;
  const char* name;
  uint32_t flags;
  double min, max, defaultValue;
  const char* defaultText;
};

// Continuous parameters are seen normalised and can be modulated (0x8420),
// switches in their real values and stepped (0x8021); HiRes cannot be
// automated (0x8001).
const InfoCase kInfo[] = {
    {kThreshold, "Threshold", 0x8420, 0, 1, 1.0, "0.0 dB"},
    {kRatio, "Ratio", 0x8021, 0, 4, 0, "4:1"},
    {kCompensation, "Compensation", 0x8420, 0, 1, 0.5, "0.0 dB"},
    {kAttack, "Attack", 0x8420, 0, 1, 15.0 / 1995.0, "20 uS"},
    {kRelease, "Release", 0x8420, 0, 1, 249.0 / 999.0, "250 mS"},
    {kParallel, "Parallel", 0x8420, 0, 1, 0, "0.00 %"},
    {kHiRes, "HiRes", 0x8001, 0, 1, 0, "Off"},
    {kDetectorHPF, "Detector HPF", 0x8420, 0, 1, 0, "Off"},
    {kSidechain, "Sidechain", 0x8021, 0, 1, 0, "Off"},
    {kImpetus, "Impetus", 0x8420, 0, 1, 0, "0.00 %"},
    {kAutoMakeup, "Auto Makeup", 0x8021, 0, 1, 0, "Off"},
    {kMeter, "Meter", 0x8021, 0, 1, 0, "Output"},
};

// The loop covers all twelve rows of kInfo, and a new instance must hold each default both in its
// info and in paramValue.
TEST_F(Params, InfoValuesAndDefaultTexts) {
  ASSERT_EQ(plugin->paramCount(), 12u);
  for (const InfoCase& c : kInfo) {
    SCOPED_TRACE(c.name);
    auto info = plugin->paramInfo(c.id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->id, c.id);
    EXPECT_STREQ(info->name, c.name);
    EXPECT_STREQ(info->module, "");
    EXPECT_EQ(info->flags, c.flags);
    EXPECT_EQ(info->cookie, nullptr);
    EXPECT_DOUBLE_EQ(info->min_value, c.min);
    EXPECT_DOUBLE_EQ(info->max_value, c.max);
    EXPECT_NEAR(info->default_value, c.defaultValue, 1e-12);
    auto value = plugin->paramValue(c.id);
    ASSERT_TRUE(value);
    EXPECT_NEAR(*value, c.defaultValue, 1e-12) << "a new instance holds its defaults";
    EXPECT_EQ(plugin->valueToText(c.id, *value).value_or("?"), c.defaultText);
  }
  // Id 12 is just past the twelve counted above, so both queries must refuse it.
  EXPECT_FALSE(plugin->paramInfo(12));
  EXPECT_FALSE(plugin->paramValue(12));
}

struct TextCase {
  clap_id id;
  double hostValue;
  const char* text;
};

TEST_F(Params, ValueToTextFollowsTheDisplayRules) {
  // The rows fit linear maps from the host value: Threshold -60 + 60v dB (0.5 gives -30, 0.8 gives
  // -12), Attack 5 + 1995v uS (1.0 gives 2000), Release 1 + 999v mS (0.5 gives 500.5, shown 501),
  // Compensation -20 + 40v dB (0.75 gives 10), Detector HPF 10 + 190v Hz (1/190 gives 11, 0 gives
  // 10, shown Off). Ratio 7 lies past index 4, so it shows as All In.
  const TextCase cases[] = {
      {kThreshold, 0.5, "-30.0 dB"},       {kThreshold, 0.8, "-12.0 dB"},
      {kRatio, 2, "12:1"},                 {kRatio, 4, "All In"},
      {kHiRes, 1, "On"},                   {kMeter, 1, "Gain Red."},
      {kAttack, 1.0, "2000 uS"},           {kRelease, 0.5, "501 mS"},  // 500.5 rounds half away
      {kCompensation, 0.75, "10.0 dB"},    {kParallel, 0.333333, "33.33 %"},
      {kDetectorHPF, 1.0, "200 Hz"},       {kRatio, 7, "All In"},  // clamped into range
      {kDetectorHPF, 0.0, "Off"},          {kDetectorHPF, 1.0 / 190.0, "11 Hz"},  // no filter only at 10
  };
  // Whatever the instance holds (Detector HPF "Off" at first, 200 Hz after),
  // a text's unit follows the value being shown.
  for (double hpf : {0.0, 1.0}) {
    // Changing the held Detector HPF between passes shows that the text comes from c.hostValue; a
    // text that followed the held value would fail the Off or 200 Hz rows in one of the passes.
    SetParam(kDetectorHPF, hpf);
    for (const TextCase& c : cases) {
      SCOPED_TRACE(std::string("param ") + std::to_string(c.id) + " value " + std::to_string(c.hostValue));
      EXPECT_EQ(plugin->valueToText(c.id, c.hostValue).value_or("<refused>"), c.text);
    }
  }
}

// "12:1" plus its terminator needs 5 bytes, one more than the 4 offered, so the call must fail and
// leave the buffer as it was.
TEST_F(Params, ValueToTextRefusesSmallBuffersAndBadIds) {
  const auto* params = plugin->extension<clap_plugin_params>(CLAP_EXT_PARAMS);
  ASSERT_NE(params, nullptr);
  char text[4] = "xyz";
  EXPECT_FALSE(params->value_to_text(plugin->clap(), kRatio, 2, text, 4)) << "\"12:1\" needs 5 bytes";
  EXPECT_STREQ(text, "xyz") << "left untouched";
  char big[64];
  // An unknown id, a null buffer and a zero size are each refused.
  EXPECT_FALSE(params->value_to_text(plugin->clap(), 12, 0, big, sizeof(big)));
  EXPECT_FALSE(params->value_to_text(plugin->clap(), kRatio, 0, nullptr, 64));
  EXPECT_FALSE(params->value_to_text(plugin->clap(), kRatio, 0, big, 0));
}

// Text is read in display units, with or without the unit: "-12" gives 0.8 on the Threshold map,
// "+5" lies above 0 dB and clamps to 1.0, "10 Hz" is the no-filter end and equals Off, and Off is
// matched in any letter case.
TEST_F(Params, TextToValueParsesNumbersAndDisplayTexts) {
  struct Case {
    clap_id id;
    const char* text;
    double expected;
  } cases[] = {
      {kRatio, "20:1", 3},        {kRatio, "3:1", 0},         {kRatio, "All In", 4},
      {kThreshold, "-12", 0.8},   {kThreshold, "-12 dB", 0.8}, {kThreshold, "+5", 1.0},
      {kAttack, "abc", 0.0},      {kRelease, "250", 249.0 / 999.0}, {kMeter, "Gain Red.", 1},
      {kDetectorHPF, "Off", 0},   {kDetectorHPF, "off", 0},   {kDetectorHPF, "OFF", 0},
      {kDetectorHPF, "10 Hz", 0}, {kDetectorHPF, "200 Hz", 1}, {kSidechain, "on", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = plugin->textToValue(c.id, c.text);
    ASSERT_TRUE(v);
    EXPECT_NEAR(*v, c.expected, 1e-12);
  }
  const auto* params = plugin->extension<clap_plugin_params>(CLAP_EXT_PARAMS);
  double v = 0;
  // A null text and the unknown id 99 are refused, not parsed.
  EXPECT_FALSE(params->text_to_value(plugin->clap(), kRatio, nullptr, &v));
  EXPECT_FALSE(params->text_to_value(plugin->clap(), 99, "1", &v));
}

TEST_F(Params, HostValuesAreStoredSteppedAndClamped) {
  Activate();
  SetParam(kRatio, 2.6);  // switches carry their index, rounded to the step
  EXPECT_EQ(plugin->paramValue(kRatio).value_or(-1), 3.0);
  SetParam(kThreshold, 1.7);  // continuous values are normalised, clamped to [0, 1]
  EXPECT_EQ(plugin->paramValue(kThreshold).value_or(-1), 1.0);
  SetParam(kThreshold, 0.25);
  EXPECT_EQ(plugin->valueToText(kThreshold, *plugin->paramValue(kThreshold)).value_or(""), "-45.0 dB");
  SetParam(kMeter, -3);
  EXPECT_EQ(plugin->paramValue(kMeter).value_or(-1), 0.0);
}

}  // namespace
}  // namespace vantorTest
