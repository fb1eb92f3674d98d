// presets.ttl and the manifest: the factory presets as pset:Presets of both
// plug-ins, grouped into banks as the editor's preset menu groups them.
#include <cstdint>
#include <cstring>
#include <string>

#include "plugin/presets/FactoryPresetGroups.h"
#include "tools/lv2ttl/Turtle.h"
#include "tools/lv2ttl/Writers.h"
#include "trellis/lv2/Lv2Edition.h"

namespace lv2ttl {

namespace {

using trellis::lv2::kEditionCount;
using trellis::lv2::kEditions;

std::string BankUri(int group) {
  return "<https://quillmere.audio/plugins/vantor/presets#bank-" +
         Symbol(quillmere::PresetGroupName(static_cast<quillmere::EPresetGroup>(group))) + ">";
}

// The slots that hold factory presets: the empty slot (the defaults) and the 94.
int FactorySlots(VantorTables& tables) {
  int n = 0;
  while (n < quillmere::FactoryPresetGroupTableSize() && tables.IsPresetInitialized(n)) ++n;
  return n;
}

// The instance's state chunk of the values the tables hold now: every
// parameter as a little-endian double, in index order.
std::string Base64StateChunk(VantorTables& tables) {
  std::string bytes;
  for (int p = 0; p < tables.NParams(); ++p) {
    const double v = tables.GetParam(p)->Value();
    char raw[sizeof v];
    std::memcpy(raw, &v, sizeof v);
    bytes.append(raw, sizeof v);
  }
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

}  // namespace

std::string PresetUri(const char* pluginUri, int slot) {
  return std::string(pluginUri) + "/presets#slot-" + std::to_string(slot);
}

void WritePrefixes(std::ostream& out) {
  out << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
         "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
         "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
         "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
         "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
         "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
         "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
         "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
         "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
         "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
         "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
         "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
         "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
         "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
         "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
         "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";
}

void WriteManifest(std::ostream& out, VantorTables& tables) {
  WritePrefixes(out);
  for (int i = 0; i < kEditionCount; ++i) {
    out << "<" << kEditions[i].uri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << kBinary
        << "> ;\n    rdfs:seeAlso <" << kPluginFile << "> .\n\n";
    out << "<" << kEditions[i].uri << "#ui>\n    a ui:X11UI ;\n    ui:binary <" << kBinary
        << "> ;\n    rdfs:seeAlso <" << kPluginFile << "> .\n\n";
  }
  const int slots = FactorySlots(tables);
  for (int i = 0; i < kEditionCount; ++i) {
    for (int slot = 0; slot < slots; ++slot) {
      out << "<" << PresetUri(kEditions[i].uri, slot) << ">\n    a pset:Preset ;\n    lv2:appliesTo <"
          << kEditions[i].uri << "> ;\n    rdfs:seeAlso <" << kPresetFile << "> .\n\n";
    }
  }
}

void WritePresets(std::ostream& out, VantorTables& tables) {
  WritePrefixes(out);
  for (int g = 0; g < quillmere::kNumPresetGroups; ++g) {
    out << BankUri(g) << "\n    a pset:Bank ;\n    rdfs:label "
        << Quoted(quillmere::PresetGroupName(static_cast<quillmere::EPresetGroup>(g))) << " .\n\n";
  }
  const int slots = FactorySlots(tables);
  for (int i = 0; i < kEditionCount; ++i) {
    for (int slot = 0; slot < slots; ++slot) {
      tables.RestorePreset(slot);
      out << "<" << PresetUri(kEditions[i].uri, slot) << ">\n    a pset:Preset ;\n    lv2:appliesTo <"
          << kEditions[i].uri << "> ;\n    rdfs:label " << Quoted(tables.GetPresetName(slot)) << " ;\n";
      // The empty slot is the defaults, outside every group.
      if (slot > 0) out << "    pset:bank " << BankUri(static_cast<int>(quillmere::FactoryPresetGroup(slot))) << " ;\n";
      out << "    lv2:port ";
      for (int p = 0; p < tables.NParams(); ++p) {
        const trellis::IParam& param = *tables.GetParam(p);
        out << (p ? " , " : "") << "[\n        lv2:symbol " << Quoted(Symbol(param.GetName()))
            << " ;\n        pset:value " << Number(param.Value()) << "\n    ]";
      }
      // The exact values beside the ports' floats: a host restores the state
      // first, and ports that then show these values as floats change nothing.
      // Under the preset's own key: one setting, for the live A/B slot only.
      out << " ;\n    state:state [\n        <" << trellis::lv2::kPresetStateKeyUri << "> \""
          << Base64StateChunk(tables) << "\"^^xsd:base64Binary\n    ]";
      out << " .\n\n";
    }
  }
}

}  // namespace lv2ttl
