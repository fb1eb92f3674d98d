// vantor-make-vst3-moduleinfo OUTPUT_FILE: writes the VST3 bundle's
// moduleinfo.json from the factory and class information the module itself
// serves, so the description cannot drift from the code.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "trellis/vst3/Vst3Factory.h"

namespace {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Writes fixed, hand-indented JSON describing the factory and a single class, the processor. The
// processor's name and version appear both at the top level and in the class entry.
void WriteModuleInfo(std::ostream& o) {
  using namespace trellis::vst3;
  const PFactoryInfo factory = FactoryInfo();
  const PClassInfo2 processor = ProcessorClassInfo();
  unsigned char cidBytes[16];
  // The processor's 16 class-ID bytes are copied into a Tuid so that TextOf can produce the text
  // for the CID field.
  for (int i = 0; i < 16; ++i) cidBytes[i] = processor.cid[i];
  Tuid cid{};
  for (int i = 0; i < 16; ++i) cid.bytes[i] = cidBytes[i];

  o << "{\n";
  o << "  \"Name\": " << Quoted(processor.name) << ",\n";
  o << "  \"Version\": " << Quoted(processor.version) << ",\n";
  o << "  \"Factory Info\": {\n";
  o << "    \"Vendor\": " << Quoted(factory.vendor) << ",\n";
  o << "    \"URL\": " << Quoted(factory.url) << ",\n";
  o << "    \"E-Mail\": " << Quoted(factory.email) << ",\n";
  o << "    \"Flags\": {\n";
  o << "      \"Unicode\": " << ((factory.flags & kUnicode) ? "true" : "false") << ",\n";
  o << "      \"Classes Discardable\": " << ((factory.flags & kClassesDiscardable) ? "true" : "false") << ",\n";
  o << "      \"Component Non Discardable\": " << ((factory.flags & kComponentNonDiscardable) ? "true" : "false")
    << "\n";
  o << "    }\n";
  o << "  },\n";
  o << "  \"Classes\": [\n";
  o << "    {\n";
  o << "      \"CID\": " << Quoted(TextOf(cid).View()) << ",\n";
  o << "      \"Category\": " << Quoted(processor.category) << ",\n";
  o << "      \"Name\": " << Quoted(processor.name) << ",\n";
  o << "      \"Vendor\": " << Quoted(processor.vendor) << ",\n";
  o << "      \"Version\": " << Quoted(processor.version) << ",\n";
  o << "      \"SDKVersion\": " << Quoted(processor.sdkVersion) << ",\n";
  o << "      \"Sub Categories\": [";
  // Sub-categories arrive as one '|'-separated string and become a JSON array: "Fx|Dynamics" gives
  // ["Fx", "Dynamics"], and an empty string gives [].
  std::string_view rest = processor.subCategories;
  bool first = true;
  while (!rest.empty()) {
    const size_t bar = rest.find('|');
    o << (first ? "" : ", ") << Quoted(rest.substr(0, bar));
    first = false;
    // When no further bar follows, the rest is emptied, which ends the loop after the last piece.
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
  o << "],\n";
  o << "      \"Class Flags\": " << processor.classFlags << ",\n";
  o << "      \"Cardinality\": " << processor.cardinality << "\n";
  o << "    }\n";
  o << "  ]\n";
  o << "}\n";
}

}  // namespace

// Exits with 2 on a wrong argument count and with 1 when the temporary file cannot be written or
// renamed.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  // Written beside the target, then renamed: a half-written file never stands in the bundle.
  const std::string temporary = path + ".tmp";
  {
    // The inner scope closes the stream before the rename below.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return 1;
    WriteModuleInfo(out);
    out.flush();
    // Checking the stream after the flush catches failed writes, so they stop before the rename.
    if (!out) return 1;
  }
  // If the rename fails, the temporary file stays behind.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
    return 1;
  }
  return 0;
}
