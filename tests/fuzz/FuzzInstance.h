// A Vantor instance for the fuzz targets: the plug-in core linked in and
// driven through its own clap_plugin and extension tables, with the project's
// host object on the other side. One instance lives for the whole run (making
// one costs far more than a fuzz input), so each target checks what an input
// did against a snapshot taken just before it.
#pragma once

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/Streams.h"
#include "plugin/vantor.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fuzz {

// Everything a refused load must leave alone: the twelve values, bit for bit,
// the A/B compare slots (which is live, what the other holds) and the preset
// bar's record (name, file and modified mark).
struct InstanceSnapshot {
  std::array<double, 12> values{};
  trellis::ECompareSlot liveSlot = trellis::kCompareSlotA;
  std::vector<double> otherSlot;
  std::string presetText;
  std::string presetPath;
  bool operator==(const InstanceSnapshot& other) const {
    return std::memcmp(values.data(), other.values.data(), sizeof(values)) == 0 && liveSlot == other.liveSlot &&
           otherSlot.size() == other.otherSlot.size() &&
           std::memcmp(otherSlot.data(), other.otherSlot.data(), otherSlot.size() * sizeof(double)) == 0 &&
           presetText == other.presetText && presetPath == other.presetPath;
  }
};

class FuzzInstance {
public:
  FuzzInstance() : plugin_(new vantor({nullptr, Quiet(host_).clap(), false})) {
    clap_ = plugin_->clapPlugin();
    FUZZ_CHECK(clap_->init(clap_), "the instance did not initialise");
    FUZZ_CHECK(plugin_->NParams() == 12, "Vantor has twelve parameters");
    clapHost::OutputStream out;
    FUZZ_CHECK(state()->save(clap_, out.clap()), "the instance did not save its state");
    defaultState_ = out.bytes();
  }
  ~FuzzInstance() { clap_->destroy(clap_); }
  FuzzInstance(const FuzzInstance&) = delete;
  FuzzInstance& operator=(const FuzzInstance&) = delete;

  clapHost::Host& host() { return host_; }
  vantor& plugin() { return *plugin_; }
  const clap_plugin* clap() const { return clap_; }
  template <class Table>
  const Table* extension(const char* id) const {
    const auto* table = static_cast<const Table*>(clap_->get_extension(clap_, id));
    FUZZ_CHECK(table != nullptr, std::string("the instance offers no ") + id);
    return table;
  }

  InstanceSnapshot snapshot() const {
    InstanceSnapshot s;
    for (int i = 0; i < 12; ++i) s.values[static_cast<size_t>(i)] = plugin_->GetParam(i)->Value();
    s.liveSlot = plugin_->ActiveCompareSlot();
    s.otherSlot = plugin_->CompareSlotValues(trellis::CompareSlots::Other(s.liveSlot));
    s.presetText = plugin_->LoadedPresetText();
    s.presetPath = plugin_->LoadedPreset().path;
    return s;
  }

  // Every value finite and inside its parameter's range.
  void checkValuesInRange(const char* after) const {
    for (int i = 0; i < 12; ++i) {
      const trellis::IParam* p = plugin_->GetParam(i);
      const double v = p->Value();
      FUZZ_CHECK(std::isfinite(v) && v >= p->GetMin() && v <= p->GetMax(),
                 std::string(after) + " left " + p->GetName() + " at " + std::to_string(v) + ", outside its range");
    }
  }

  // Puts the instance back at its defaults through a state load, so every
  // input starts from the same place whatever the previous one left.
  void restoreDefaults() {
    host_.calls().clear();  // the record of host calls would grow with every input
    clapHost::InputStream in(defaultState_);
    FUZZ_CHECK(state()->load(clap_, in.clap()), "the instance refused its own default state");
  }
  const std::vector<uint8_t>& defaultState() const { return defaultState_; }
  const clap_plugin_state* state() const { return extension<clap_plugin_state>(CLAP_EXT_STATE); }

private:
  // The host's log keeps every message for tests to read; over millions of
  // inputs that is memory a fuzzer would report, so this host drops them.
  static clapHost::Host& Quiet(clapHost::Host& host) {
    host.logTable.log = [](const clap_host*, clap_log_severity, const char*) {};
    return host;
  }

  clapHost::Host host_;
  vantor* plugin_;
  const clap_plugin* clap_;
  std::vector<uint8_t> defaultState_;
};

}  // namespace fuzz
