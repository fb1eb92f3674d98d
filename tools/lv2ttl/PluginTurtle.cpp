// vantor.ttl: the plug-ins' descriptions. Control ports follow the parameter
// table in its real units; switches with the texts Off/On are toggles, other
// switches enumerations with their display texts as scale points.
#include <cstring>
#include <string>

#include "tools/lv2ttl/Turtle.h"
#include "tools/lv2ttl/Writers.h"
#include "trellis/IParam.h"
#include "trellis/clap/InstanceInfo.h"
#include "trellis/lv2/InlineDisplay.h"
#include "trellis/lv2/Lv2Edition.h"

namespace lv2ttl {

namespace {

using trellis::lv2::Edition;
using trellis::lv2::kEditionCount;
using trellis::lv2::kEditions;

// The LV2 units vocabulary has no microseconds term, so WritePlugins defines this URI as a
// units:Unit of its own, and UnitOf returns it for the "uS" and "us" labels.
constexpr const char* kMicroseconds = "<https://quillmere.audio/plugins/vantor#microseconds>";

// The unit of a parameter label, from the LV2 units vocabulary where it has one.
std::string UnitOf(const std::string& label) {
  // Labels are compared exactly, with only the listed spellings accepted. An unknown or empty
  // label returns "", and WriteControlInput then writes no units:unit line for the port.
  if (label == "dB") return "units:db";
  if (label == "mS" || label == "ms") return "units:ms";
  if (label == "uS" || label == "us") return kMicroseconds;
  if (label == "%") return "units:pc";
  if (label == "Hz") return "units:hz";
  return "";
}

// A toggle needs a non-double type and exactly two display texts, "Off" at index 0 and "On" at
// index 1. The texts in the other order, or a third text, make the parameter an enumeration
// instead.
bool IsToggle(const trellis::IParam& p) {
  return p.Type() != trellis::kParamTypeDouble && p.NDisplayTexts() == 2 &&
         !std::strcmp(p.GetDisplayTextAtIdx(0), "Off") && !std::strcmp(p.GetDisplayTextAtIdx(1), "On");
}

// lv2:minorVersion and lv2:microVersion: LV2 reads an odd number as a
// development release, so version a.b.c becomes minor 2*(100a+b), micro 2c.
void WriteVersion(std::ostream& out) {
  // Any component that sscanf does not parse keeps its 0, so a version "1.4" is read as 1.4.0.
  int major = 0, minor = 0, patch = 0;
  std::sscanf(trellis::kPluginIdentity.version, "%d.%d.%d", &major, &minor, &patch);
  // Worked example: version 1.4.3 gives minorVersion 2*(100*1+4) = 208 and microVersion 2*3 = 6,
  // both even.
  out << "    lv2:minorVersion " << 2 * (100 * major + minor) << " ;\n"
      << "    lv2:microVersion " << 2 * patch << " ;\n";
}

// The caller passes the parameter index as the port index. The node is left open after
// lv2:maximum, so each optional line below starts with " ;\n" and the closing bracket follows
// whichever came last.
void WriteControlInput(std::ostream& out, int index, const trellis::IParam& p) {
  out << "[\n        a lv2:InputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol " << Quoted(Symbol(p.GetName())) << " ;\n"
      << "        lv2:name " << Quoted(p.GetName()) << " ;\n"
      << "        lv2:default " << Number(p.GetDefault(false)) << " ;\n"
      << "        lv2:minimum " << Number(p.GetMin()) << " ;\n"
      << "        lv2:maximum " << Number(p.GetMax());
  // The lambda joins the port properties with " , " before every entry but the first, so one
  // lv2:portProperty line carries them all.
  std::string properties;
  auto add = [&](const char* property) { properties += (properties.empty() ? "" : " , ") + std::string(property); };
  // Every non-double type is declared integer, toggles and enumerations included.
  if (p.Type() != trellis::kParamTypeDouble) add("lv2:integer");
  // A continuous control may name a single value (Detector HPF's "Off" at its
  // lowest): a scale point, not a list of choices.
  if (IsToggle(p)) {
    // A toggle gets lv2:toggled and, further down, no scale points.
    add("lv2:toggled");
  } else if (p.NDisplayTexts() > 0 && p.Type() != trellis::kParamTypeDouble) {
    // A double with display texts is never an enumeration; it keeps its continuous range and only
    // gets scale points.
    add("lv2:enumeration");
  }
  // A switch a host should not automate (it changes the latency); the CLAP
  // edition says the same.
  if (p.GetFlags() & trellis::kParamFlagNotAutomatable) {
    // Both properties are added together, and only for parameters that carry the not-automatable
    // flag.
    add("pprops:notAutomatic");
    add("pprops:expensive");
  }
  // The line is omitted when no property applies, because an empty lv2:portProperty would not be
  // valid Turtle.
  if (!properties.empty()) out << " ;\n        lv2:portProperty " << properties;
  // Every parameter with display texts except a toggle gets scale points, doubles included, each
  // pairing a label with the value it stands for.
  if (!IsToggle(p) && p.NDisplayTexts() > 0) {
    out << " ;\n        lv2:scalePoint ";
    for (int i = 0; i < p.NDisplayTexts(); ++i) {
      double value = 0.0;
      // The call returns the text and fills value with the parameter value that text names.
      const char* text = p.GetDisplayTextAtIdx(i, &value);
      out << (i ? " , " : "") << "[ rdfs:label " << Quoted(text) << " ; rdf:value " << Number(value) << " ]";
    }
  }
  // A null unit label is passed on as "", so UnitOf yields no unit.
  const std::string unit = UnitOf(p.GetUnitLabel() ? p.GetUnitLabel() : "");
  if (!unit.empty()) out << " ;\n        units:unit " << unit;
  out << "\n    ]";
}

// Writes a port that has no parameter behind it. extra is appended verbatim after lv2:name, so a
// non-empty extra must begin with " ;\n", as every caller's does.
void WriteSimplePort(std::ostream& out, const char* kind, int index, const std::string& symbol,
                     const std::string& name, const std::string& extra) {
  out << "[\n        a " << kind << " ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol " << Quoted(symbol) << " ;\n"
      << "        lv2:name " << Quoted(name) << extra << "\n    ]";
}

// A mono edition gets no suffix ("in", "In"). In stereo, channel 0 gets "_l" and " L", and channel
// 1 gets "_r" and " R".
std::string ChannelSuffix(const Edition& e, int c, bool symbol) {
  if (e.channels == 1) return "";
  const char* names[] = {"L", "R"};
  return symbol ? std::string("_") + (c == 0 ? "l" : "r") : std::string(" ") + names[c];
}

// Port indices come from LayoutOf for this edition and parameter count, not from the order in
// which the ports are written below.
void WritePlugin(std::ostream& out, const Edition& e, VantorTables& tables) {
  const auto layout = trellis::lv2::LayoutOf(e, tables.NParams());
  out << "<" << e.uri << ">\n"
      << "    a lv2:Plugin , lv2:CompressorPlugin , doap:Project ;\n"
      << "    doap:name " << Quoted(e.name) << " ;\n"
      << "    doap:maintainer <https://quillmere.audio> ;\n"
      << "    rdfs:comment " << Quoted(trellis::kPluginIdentity.description) << " ;\n";
  // WriteVersion ends each line with " ;", so the feature lines can follow directly.
  WriteVersion(out);
  // Without urid:map only the state is missing (lv2apply offers none). The
  // inline display is the mixer strip's picture in Ardour and Mixbus.
  out << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , log:log , <"
      << trellis::lv2::kQueueDrawUri << "> ;\n"
      << "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
      << "    lv2:extensionData state:interface , <" << trellis::lv2::kInlineDisplayInterfaceUri << "> ;\n"
      << "    ui:ui <" << e.uri << "#ui> ;\n"
      << "    lv2:port ";
  // The next lambda writes nothing before the first lv2:port object and " , " before each later
  // one, so the list closes with " ." and no stray comma.
  bool first = true;
  auto next = [&] {
    if (!first) out << " , ";
    first = false;
  };
  // Parameter i becomes control port i.
  for (int i = 0; i < tables.NParams(); ++i) {
    next();
    WriteControlInput(out, i, *tables.GetParam(i));
  }
  next();
  // Latency is reported in frames, between 0 and 65536. notOnGUI keeps it off generic host
  // controls.
  WriteSimplePort(out, "lv2:OutputPort , lv2:ControlPort", layout.Latency(), "latency", "Latency",
                  " ;\n        lv2:portProperty lv2:reportsLatency , lv2:integer , pprops:notOnGUI ;\n"
                  "        lv2:designation lv2:latency ;\n"
                  "        lv2:minimum 0 ;\n        lv2:maximum 65536 ;\n        units:unit units:frame");
  next();
  // The free-wheeling input is a toggle that defaults to 0 and is designated so that a host drives
  // it.
  WriteSimplePort(out, "lv2:InputPort , lv2:ControlPort", layout.FreeWheel(), "free_wheeling", "Free-wheeling",
                  " ;\n        lv2:portProperty lv2:toggled , pprops:notOnGUI ;\n"
                  "        lv2:designation lv2:freeWheeling ;\n"
                  "        lv2:default 0 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1");
  // At most two meter kinds are written, whatever e.meters says, because only two names exist.
  const char* meterNames[] = {"Input Meter", "Lower Meter"};
  const char* meterSymbols[] = {"input_meter", "lower_meter"};
  for (int m = 0; m < e.meters && m < 2; ++m) {
    for (int c = 0; c < e.channels; ++c) {
      next();
      // Meter ports are numbered meter-major. For example, in a stereo edition the lower meter's
      // right channel is port FirstMeter() + 1*2 + 1 = FirstMeter() + 3.
      WriteSimplePort(out, "lv2:OutputPort , lv2:ControlPort", layout.FirstMeter() + m * e.channels + c,
                      meterSymbols[m] + ChannelSuffix(e, c, true), meterNames[m] + ChannelSuffix(e, c, false),
                      " ;\n        lv2:minimum 0 ;\n        lv2:maximum 1");
    }
  }
  // The audio inputs, the audio outputs and the sidechain inputs each get one port per channel,
  // indexed from their own first port in the layout.
  for (int c = 0; c < e.channels; ++c) {
    next();
    WriteSimplePort(out, "lv2:InputPort , lv2:AudioPort", layout.FirstAudioIn() + c, "in" + ChannelSuffix(e, c, true),
                    "In" + ChannelSuffix(e, c, false), "");
  }
  for (int c = 0; c < e.channels; ++c) {
    next();
    WriteSimplePort(out, "lv2:OutputPort , lv2:AudioPort", layout.FirstAudioOut() + c,
                    "out" + ChannelSuffix(e, c, true), "Out" + ChannelSuffix(e, c, false), "");
  }
  for (int c = 0; c < e.channels; ++c) {
    next();
    // The sidechain is marked optional, so the plug-in still works when a host leaves it
    // unconnected.
    WriteSimplePort(out, "lv2:InputPort , lv2:AudioPort", layout.FirstSidechain() + c,
                    "sidechain" + ChannelSuffix(e, c, true), "Sidechain" + ChannelSuffix(e, c, false),
                    " ;\n        lv2:portProperty lv2:isSideChain , lv2:connectionOptional");
  }
  // " ." ends the plug-in's subject after its last port.
  out << " .\n\n";
}

// The UI subject is the edition's URI plus "#ui", the same URI that WritePlugin names in ui:ui and
// that the manifest lists.
void WriteUi(std::ostream& out, const Edition& e, VantorTables& tables) {
  const auto layout = trellis::lv2::LayoutOf(e, tables.NParams());
  out << "<" << e.uri << "#ui>\n"
      << "    a ui:X11UI ;\n"
      << "    ui:binary <" << kBinary << "> ;\n"
      << "    lv2:optionalFeature ui:resize , ui:touch , <http://lv2plug.in/ns/ext/instance-access> , ui:parent ;\n"
      << "    lv2:requiredFeature ui:idleInterface ;\n"
      << "    lv2:extensionData ui:idleInterface , ui:resize ;\n"
      << "    ui:portNotification ";
  // Every port from Latency() up to, but not including, FirstAudioIn() is notified to the UI,
  // except the free-wheeling input. n counts the entries written, so only the first has no
  // separator.
  for (int port = layout.Latency(), n = 0; port < layout.FirstAudioIn(); ++port) {
    if (port == layout.FreeWheel()) continue;
    out << (n++ ? " , " : "") << "[\n        ui:plugin <" << e.uri << "> ;\n        lv2:index " << port
        << " ;\n        ui:protocol ui:floatProtocol\n    ]";
  }
  out << " .\n\n";
}

}  // namespace

// The file is written in this order: prefixes, vendor, the microseconds unit, both state key
// properties, the inline display terms, then every plug-in, then every UI.
void WritePlugins(std::ostream& out, VantorTables& tables) {
  WritePrefixes(out);
  out << "<https://quillmere.audio>\n    a foaf:Organization , foaf:Person ;\n    foaf:name "
      << Quoted(trellis::kPluginIdentity.vendor) << " ;\n    foaf:homepage <https://quillmere.audio> .\n\n";
  // This is the unit that UnitOf returns for microsecond labels, so it must be defined in the same
  // file that uses it.
  out << kMicroseconds << "\n    a units:Unit ;\n    rdfs:label \"microseconds\" ;\n"
      << "    units:symbol \"µs\" ;\n    units:render \"%f µs\" .\n\n";
  out << "<" << trellis::lv2::kStateKeyUri << ">\n    a rdf:Property ;\n    rdfs:label \"Vantor state\" ;\n"
      << "    rdfs:comment \"Every parameter value of the instance as a little-endian double, in parameter order, "
         "then, when the instance holds a second A/B compare setting, a section carrying it.\" ;\n"
      << "    rdfs:range xsd:base64Binary .\n\n";
  out << "<" << trellis::lv2::kPresetStateKeyUri << ">\n    a rdf:Property ;\n    rdfs:label \"Vantor preset\" ;\n"
      << "    rdfs:comment \"One setting: every parameter value as a little-endian double, in parameter order. It "
         "loads into the live A/B compare setting.\" ;\n"
      << "    rdfs:range xsd:base64Binary .\n\n";
  // No vocabulary a host or validator loads defines the inline display's
  // terms: say what they are, so that they are in the range of the
  // properties that name them.
  out << "<" << trellis::lv2::kInlineDisplayInterfaceUri << ">\n    a lv2:ExtensionData .\n\n"
      << "<" << trellis::lv2::kQueueDrawUri << ">\n    a lv2:Feature .\n\n";
  // All plug-in subjects are written first, and the UI subjects follow in a second pass over the
  // same editions.
  for (int i = 0; i < kEditionCount; ++i) WritePlugin(out, kEditions[i], tables);
  for (int i = 0; i < kEditionCount; ++i) WriteUi(out, kEditions[i], tables);
}

}  // namespace lv2ttl
