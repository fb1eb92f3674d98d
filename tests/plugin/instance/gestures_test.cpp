// Editor gestures reach the host as output events. There is no editor to
// drag here, so the instance is linked directly and the delegate's calls
// stand in for a control's.
#include <gtest/gtest.h>

#include "host/Events.h"
#include "host/Host.h"
#include "plugin/vantor.h"

namespace {

struct Instance {
  // Links the instance directly, so the delegate's UI calls can be made without an editor. The
  // params table is fetched once, after init succeeds, and reused.
  explicit Instance(clapHost::Host& host) : plugin(new vantor({nullptr, host.clap(), false})) {
    clap = plugin->clapPlugin();
    EXPECT_TRUE(clap->init(clap));
    params = static_cast<const clap_plugin_params*>(clap->get_extension(clap, CLAP_EXT_PARAMS));
  }
  ~Instance() { clap->destroy(clap); }
  vantor* plugin;
  const clap_plugin* clap;
  const clap_plugin_params* params;
};

TEST(Gestures, OutsideProcessingAFlushIsRequestedAndDeliversTheGesture) {
  clapHost::Host host;
  Instance instance(host);
  // Param 0 gets 0.25 normalised, and param 1 gets 0.5 inside the same gesture.
  instance.plugin->BeginInformHostOfParamChangeFromUI(0);
  instance.plugin->SendParameterValueFromUI(0, 0.25);
  instance.plugin->SendParameterValueFromUI(1, 0.5);  // a switch: sent in its real value
  instance.plugin->EndInformHostOfParamChangeFromUI(0);
  // Outside processing, the plug-in must ask the host for a flush to deliver the events.
  EXPECT_GE(host.calls().count("params.request_flush"), 1u);

  clapHost::OutputEvents out;
  instance.params->flush(instance.clap, nullptr, out.clap());
  // Expected order: gesture begin, two values, gesture end.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out.at(0)->type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  const auto* value = out.as<clap_event_param_value>(1, CLAP_EVENT_PARAM_VALUE);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->param_id, 0u);
  EXPECT_DOUBLE_EQ(value->value, 0.25);
  EXPECT_EQ(value->note_id, -1);
  EXPECT_EQ(value->cookie, nullptr);
  const auto* ratio = out.as<clap_event_param_value>(2, CLAP_EVENT_PARAM_VALUE);
  ASSERT_NE(ratio, nullptr);
  // The normalised 0.5 for the switch arrives as its real value, 2.0.
  EXPECT_DOUBLE_EQ(ratio->value, 2.0);
  EXPECT_EQ(out.at(3)->type, CLAP_EVENT_PARAM_GESTURE_END);
  // The plug-in's own parameter 0 reads -45.0 for the normalised 0.25.
  EXPECT_DOUBLE_EQ(instance.plugin->GetParam(0)->Value(), -45.0);

  clapHost::OutputEvents again;
  instance.params->flush(instance.clap, nullptr, again.clap());
  EXPECT_EQ(again.size(), 0u) << "each change leaves once";
}

// Without the host's params extension no flush is requested, yet the queued gesture begin still
// leaves on the next flush.
TEST(Gestures, AHostWithoutParamsExtensionIsNotAskedToFlush) {
  clapHost::Host host;
  host.setExtensionPresent(CLAP_EXT_PARAMS, false);
  Instance instance(host);
  instance.plugin->BeginInformHostOfParamChangeFromUI(3);
  EXPECT_EQ(host.calls().count("params.request_flush"), 0u);
  clapHost::OutputEvents out;
  instance.params->flush(instance.clap, nullptr, out.clap());
  EXPECT_EQ(out.size(), 1u) << "the entry waited for the next flush";
}

}  // namespace
