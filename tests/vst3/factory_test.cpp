// The bundle as a host finds it: the module exports only its three entries,
// the factory describes one audio module class the same way through each of
// its class-information calls and as moduleinfo.json says, and creates it
// only for its own class id.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host/vst3/Text.h"
#include "tests/vst3/Vst3TestSupport.h"

namespace vst3Test {
namespace {

// Views a Tuid's 16 bytes as the char pointer that the factory's and component's C calls take for
// class and interface ids.
const char* Raw(const Tuid& id) { return reinterpret_cast<const char*>(id.bytes); }

// Copies a raw 16-byte class id into a Tuid so that TextOf can format it. The result is the text
// that moduleinfo.json's CID field must contain.
std::string TextOfCid(const unsigned char* cid) {
  Tuid id{};
  std::memcpy(id.bytes, cid, 16);
  return std::string(TextOf(id).View());
}

TEST(Vst3Bundle, ExportsOnlyTheFactoryAndTheModuleEntryAndExit) {
  const std::string so = std::string(VANTOR_VST3_BUNDLE_DIR) + "/Contents/x86_64-linux/Vantor.so";
  // Lists only the defined dynamic symbols of the shared object. Each nm line splits into address,
  // kind and name, and any line that does not yield all three words is skipped.
  FILE* nm = popen(("nm -D --defined-only " + so).c_str(), "r");
  ASSERT_TRUE(nm);
  std::set<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof(line), nm)) {
    std::istringstream words(line);
    std::string address, kind, name;
    if (words >> address >> kind >> name) symbols.insert(name);
  }
  // A nonzero close status means nm itself failed, for example on a missing file. That is reported
  // here rather than as a symbol mismatch.
  ASSERT_EQ(pclose(nm), 0);
  // Comparing whole sets means any extra exported symbol fails, as does a missing one.
  EXPECT_EQ(symbols, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

TEST(Vst3Bundle, TheFactoryDescribesOneDynamicsEffectAlikeInEveryForm) {
  auto module = LoadBundle();
  ASSERT_TRUE(module);
  IPluginFactory* factory = module->factory();
  PFactoryInfo info{};
  ASSERT_EQ(factory->vtbl->getFactoryInfo(factory, &info), kResultOk);
  EXPECT_STREQ(info.vendor, "Quillmere Audio");
  EXPECT_STREQ(info.email, "mailto:support@quillmere.audio");
  // The flags must be kUnicode alone, with no other bit set.
  EXPECT_EQ(info.flags, kUnicode);
  ASSERT_EQ(factory->vtbl->countClasses(factory), 1);

  PClassInfo one{};
  ASSERT_EQ(factory->vtbl->getClassInfo(factory, 0, &one), kResultOk);
  EXPECT_STREQ(one.category, "Audio Module Class");
  EXPECT_STREQ(one.name, "Vantor");
  // The same cardinality appears as the number 2147483647 in moduleinfo.json below.
  EXPECT_EQ(one.cardinality, kManyInstances);
  // Index 1 is past the only class and must be refused. The test reads one.cid afterwards, so it
  // must still hold index 0's id.
  EXPECT_EQ(factory->vtbl->getClassInfo(factory, 1, &one), kInvalidArgument);

  IPluginFactory3* f3 = module->factory3();
  ASSERT_TRUE(f3);
  PClassInfo2 two{};
  ASSERT_EQ(f3->vtbl->getClassInfo2(f3, 0, &two), kResultOk);
  // All three class-information forms must name the identical 16-byte id.
  EXPECT_EQ(std::memcmp(two.cid, one.cid, 16), 0);
  EXPECT_STREQ(two.subCategories, "Fx|Dynamics");
  EXPECT_STREQ(two.vendor, "Quillmere Audio");
  EXPECT_STREQ(two.version, "4.1.2");
  EXPECT_STREQ(two.sdkVersion, "VST 3.7.14");
  EXPECT_EQ(two.classFlags, 0u);
  PClassInfoW wide{};
  ASSERT_EQ(f3->vtbl->getClassInfoUnicode(f3, 0, &wide), kResultOk);
  EXPECT_EQ(std::memcmp(wide.cid, one.cid, 16), 0);
  // The Unicode form stores name, vendor and version texts as 64-unit UTF-16 buffers, so ReadText
  // converts them back for comparison.
  EXPECT_EQ(vst3Host::ReadText(wide.name, 64), "Vantor");
  EXPECT_EQ(vst3Host::ReadText(wide.vendor, 64), "Quillmere Audio");
  EXPECT_EQ(vst3Host::ReadText(wide.version, 64), "4.1.2");
  EXPECT_EQ(vst3Host::ReadText(wide.sdkVersion, 64), "VST 3.7.14");
  // The category fields stay 8-bit even in the Unicode form.
  EXPECT_STREQ(wide.subCategories, "Fx|Dynamics");
  EXPECT_STREQ(wide.category, "Audio Module Class");

  // moduleinfo.json describes exactly this, for hosts that read it instead.
  std::ifstream file(std::string(VANTOR_VST3_BUNDLE_DIR) + "/Contents/Resources/moduleinfo.json");
  ASSERT_TRUE(file);
  std::stringstream json;
  json << file.rdbuf();
  const std::string text = json.str();
  // Each fragment is searched for as a substring, so the spacing after each colon and inside the
  // list must match exactly.
  for (const std::string& expected :
       {"\"CID\": \"" + TextOfCid(one.cid) + "\"", std::string("\"Category\": \"Audio Module Class\""),
        std::string("\"Name\": \"Vantor\""), std::string("\"Vendor\": \"Quillmere Audio\""),
        std::string("\"Version\": \"4.1.2\""), std::string("\"SDKVersion\": \"VST 3.7.14\""),
        std::string("\"Sub Categories\": [\"Fx\", \"Dynamics\"]"), std::string("\"Unicode\": true"),
        std::string("\"Cardinality\": 2147483647"), std::string("\"E-Mail\": \"mailto:support@quillmere.audio\"")})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  // A separate controller would appear as a second class entry.
  EXPECT_EQ(text.find("Component Controller Class"), std::string::npos) << "one object, one class";
  // The artwork sits where the module looks for it.
  EXPECT_TRUE(std::ifstream(std::string(VANTOR_VST3_BUNDLE_DIR) + "/Contents/Resources/smallknob.png"));
}

TEST(Vst3Bundle, CreatesOnlyItsOwnClassAndHandsOutOnlyKnownInterfaces) {
  auto module = LoadBundle();
  ASSERT_TRUE(module);
  IPluginFactory* factory = module->factory();
  PClassInfo info{};
  ASSERT_EQ(factory->vtbl->getClassInfo(factory, 0, &info), kResultOk);
  const char* cid = reinterpret_cast<const char*>(info.cid);
  // Seeded with a non-null sentinel, so the check below proves that a failed create clears the
  // pointer to nullptr.
  void* obj = reinterpret_cast<void*>(1);
  // An id that matches neither the class nor any interface.
  const Tuid unknown = IidFromWords(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF);
  // An unknown class with a known interface may fail with any code, while the known class with an
  // unknown interface below must fail with exactly kNoInterface.
  EXPECT_NE(factory->vtbl->createInstance(factory, Raw(unknown), Raw(kIComponentIid), &obj), kResultOk);
  EXPECT_EQ(obj, nullptr);
  obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->vtbl->createInstance(factory, cid, Raw(unknown), &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  // One object answers component, processor and controller; every pointer it
  // hands out leads back to the same object.
  ASSERT_EQ(factory->vtbl->createInstance(factory, cid, Raw(kIComponentIid), &obj), kResultOk);
  auto* component = static_cast<IComponent*>(obj);
  // Each successful query adds a reference, so both face and back are released every round. That
  // leaves only the creation reference for the final release.
  for (const Tuid* iid : {&kFUnknownIid, &kIPluginBaseIid, &kIComponentIid, &kIAudioProcessorIid,
                          &kIEditControllerIid, &kIProcessContextRequirementsIid, &kIUnitInfoIid}) {
    void* face = nullptr;
    ASSERT_EQ(component->vtbl->queryInterface(component, Raw(*iid), &face), kResultOk) << TextOf(*iid).View();
    auto* unknownFace = static_cast<FUnknown*>(face);
    void* back = nullptr;
    ASSERT_EQ(unknownFace->vtbl->queryInterface(unknownFace, Raw(kIComponentIid), &back), kResultOk);
    // Asking any face for IComponent must return the very pointer created, which shows every
    // interface belongs to one object.
    EXPECT_EQ(back, component);
    static_cast<FUnknown*>(back)->vtbl->release(static_cast<FUnknown*>(back));
    unknownFace->vtbl->release(unknownFace);
  }
  for (const Tuid* iid : {&unknown, &kIPlugViewIid, &kIPluginFactoryIid, &kIBStreamIid}) {
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(component->vtbl->queryInterface(component, Raw(*iid), &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
  }
  // The component is its own controller: it names no other class.
  char controllerId[16] = {};
  EXPECT_NE(component->vtbl->getControllerClassId(component, controllerId), kResultOk);
  // Release returns the remaining count. Zero proves that every reference taken above was balanced
  // and that the object is gone.
  EXPECT_EQ(component->vtbl->release(component), 0u);
}

TEST(Vst3Bundle, ModuleEntryAndExitMayBeCalledAgain) {
  auto first = LoadBundle();
  auto second = LoadBundle();
  ASSERT_TRUE(first && second);
  // The plugin is built from the second load only.
  auto plugin = MakePlugin(second);
  ASSERT_TRUE(plugin);
  first.reset();
  // The module still works after another owner's exit.
  EXPECT_EQ(plugin->controller()->vtbl->getParameterCount(plugin->controller()), 14);
}

}  // namespace
}  // namespace vst3Test
