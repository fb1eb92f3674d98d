// Platform fonts: header parsing of exact, collection, hostile and truncated
// bytes; loading from files, memory and fontconfig; replay of the fuzz corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gfx/IFontInfo.h"
#include "gfx/linux/LinuxFontLoader.h"
#include "tests/gfx/FontBuilder.h"
#include "tests/gfx/GfxTestSupport.h"
#include "tests/gfx/TempDir.h"

using namespace trellis::gfx;
using gfxtest::BuildCollection;
using gfxtest::BuildFont;
using gfxtest::FontSpec;

namespace {

// Only the two Windows records in English-US may supply the family (name ID 1) and style (name ID
// 2). The UTF-16 family, which includes a character outside the basic plane, is expected back as
// UTF-8.
TEST(FontInfo, ReadsHeaderValuesAndNames) {
  FontSpec fontSpec;
  fontSpec.unitsPerEm = 2048;
  fontSpec.macStyle = 1;
  fontSpec.ascender = 1900;
  fontSpec.descender = -500;
  fontSpec.lineGap = 0;
  fontSpec.names = {{1, 0, 0, 1, u"Mac name"},          // wrong platform: skipped
                {3, 1, 0x0407, 1, u"Deutsch"},      // wrong language: skipped
                {3, 1, 0x0409, 1, u"Fam\u00fcly \U0001F600"},
                {3, 1, 0x0409, 2, u"Regular"}};
  const std::vector<uint8_t> bytes = BuildFont(fontSpec);
  // The third argument is the face index. It must be 0 for a font that is not a collection.
  const IFontInfo info(bytes.data(), bytes.size(), 0);
  ASSERT_TRUE(info.IsValid());
  // The info is expected to point at the caller's bytes rather than a copy, so those bytes must
  // outlive it.
  EXPECT_EQ(info.GetData(), bytes.data());
  EXPECT_EQ(info.GetUnitsPerEM(), 2048);
  EXPECT_EQ(info.GetMacStyle(), 1);
  EXPECT_EQ(info.GetAscender(), 1900);
  EXPECT_EQ(info.GetDescender(), -500);
  EXPECT_EQ(info.GetLineGap(), 0);
  EXPECT_EQ(info.GetFamily(), "Fam\xc3\xbcly \xf0\x9f\x98\x80");
  EXPECT_EQ(info.GetStyle(), "Regular");
  EXPECT_EQ(info.GetFdscOffset(), 0u);

  EXPECT_FALSE(IFontInfo(bytes.data(), bytes.size(), 1).IsValid()) << "a lone font has face 0 only";
}

// A font with no English-US name still loads. Its family and style come back empty instead of the
// load failing.
TEST(FontInfo, NamesWithoutEnglishUSRecordsAreEmpty) {
  FontSpec fontSpec;
  fontSpec.names = {{1, 0, 0, 1, u"Mac only"}};
  const std::vector<uint8_t> bytes = BuildFont(fontSpec);
  const auto font = linux_fonts::LoadFromData(bytes.data(), int(bytes.size()));
  ASSERT_TRUE(font);
  const auto data = font->GetFontData();
  EXPECT_TRUE(data->IsValid());
  EXPECT_EQ(data->GetFamily(), "");
  EXPECT_EQ(data->GetStyle(), "");
}

// In a collection the face index picks which table directory is read. Index 2 lies past the end of
// this two-face collection.
TEST(FontInfo, CollectionsSelectTheirFace) {
  FontSpec first, second;
  first.unitsPerEm = 1000;
  second.unitsPerEm = 2048;
  const std::vector<uint8_t> bytes = BuildCollection({first, second});
  const IFontInfo face0(bytes.data(), bytes.size(), 0);
  const IFontInfo face1(bytes.data(), bytes.size(), 1);
  ASSERT_TRUE(face0.IsValid());
  ASSERT_TRUE(face1.IsValid());
  EXPECT_EQ(face0.GetUnitsPerEM(), 1000);
  EXPECT_EQ(face1.GetUnitsPerEM(), 2048);
  EXPECT_FALSE(IFontInfo(bytes.data(), bytes.size(), 2).IsValid());

  // The second argument sets the collection header's version. With this value even face 0 is
  // refused.
  const std::vector<uint8_t> badVersion = BuildCollection({first}, 0x00030000);
  EXPECT_FALSE(IFontInfo(badVersion.data(), badVersion.size(), 0).IsValid());
}

TEST(FontInfo, RefusesBytesThatAreNotUsableFonts) {
  const std::vector<uint8_t> good = BuildFont(FontSpec{});
  // The unmodified font loads, so each refusal below comes from the single change made to it.
  ASSERT_TRUE(linux_fonts::LoadFromData(good.data(), int(good.size())));

  // Every proper prefix cuts into a table and is refused.
  for (size_t size = 0; size < good.size(); ++size) {
    const std::vector<uint8_t> prefix(good.begin(), good.begin() + long(size));
    EXPECT_FALSE(linux_fonts::LoadFromData(prefix.data(), int(prefix.size()))) << size << " bytes";
  }

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Each case is a copy of the good font with `value` written at byte `at`. `bytes.at` throws if a
  // patch would run past the end.
  const auto patched = [&](const char* name, size_t at, std::vector<uint8_t> value) {
    std::vector<uint8_t> bytes = good;
    for (size_t i = 0; i < value.size(); ++i) bytes.at(at + i) = value[i];
    cases.push_back({name, bytes});
  };
  patched("unknown signature", 0, {'w', 'O', 'F', 'F'});
  patched("huge table count", 4, {0xFF, 0xFF});
  // 12 bytes of offset table come first, then 16-byte table records (tag, checksum, offset,
  // length). 12 + 8 is the offset field of the first record, which the case names treat as head.
  patched("head offset past the end", 12 + 8, {0x7F, 0xFF, 0xFF, 0xF0});
  // 12 + 12 is the first record's length field. 0x00010000 claims 65536 bytes, past the end of the
  // built font.
  patched("head length past the end", 12 + 12, {0x00, 0x01, 0x00, 0x00});
  // A 16-byte head is too short to hold the fields the reader takes from it.
  patched("head shorter than its fields", 12 + 12, {0x00, 0x00, 0x00, 0x10});
  // This is the third table record. Bytes 10 and 11 are the low half of its big-endian offset, so
  // this reading assumes the name table starts below 65536.
  const size_t nameRecord = 12 + 2 * 16;
  const size_t nameOffset = (size_t(good[nameRecord + 10]) << 8) | good[nameRecord + 11];
  // The name table starts with format, count and string offset, two bytes each. Writing 0x1000 at
  // +2 claims 4096 records.
  patched("name record count past the table", nameOffset + 2, {0x10, 0x00});
  FontSpec noHead;
  noHead.withHead = false;
  cases.push_back({"no head table", BuildFont(noHead)});
  FontSpec noHhea;
  noHhea.withHhea = false;
  cases.push_back({"no hhea table", BuildFont(noHhea)});
  FontSpec noName;
  noName.withName = false;
  cases.push_back({"no name table", BuildFont(noName)});
  std::vector<uint8_t> ttcfTruncated = BuildCollection({FontSpec{}});
  // A collection header puts its tag, version and face count in the first 12 bytes. Cutting at 14
  // leaves half of the first face offset.
  ttcfTruncated.resize(14);
  cases.push_back({"collection cut inside its offsets", ttcfTruncated});

  for (const Case& c : cases) {
    EXPECT_FALSE(linux_fonts::LoadFromData(c.bytes.data(), int(c.bytes.size()))) << c.name;
  }

  // A string that points outside the name table gives an empty name, not a read.
  std::vector<uint8_t> strayString = good;
  // Name records start 6 bytes into the table, and byte 10 of a record is the high byte of its
  // string offset. 0x7F pushes that offset to at least 0x7F00, outside the table.
  strayString[nameOffset + 6 + 10] = 0x7F;
  const IFontInfo stray(strayString.data(), strayString.size(), 0);
  EXPECT_EQ(stray.GetFamily(), "");
  // Null data and a zero size are both refused with nullptr.
  EXPECT_EQ(linux_fonts::LoadFromData(nullptr, 10), nullptr);
  EXPECT_EQ(linux_fonts::LoadFromData(good.data(), 0), nullptr);
}

TEST(LinuxFonts, FilesAreReadAndCheckedWhole) {
  gfxtest::TempDir tmp;
  const std::vector<uint8_t> good = BuildFont(FontSpec{});
  const std::string goodPath =
      tmp.Write("good.ttf", std::string(good.begin(), good.end())).string();
  const std::string empty = tmp.Write("empty.ttf", "").string();
  const std::string truncated =
      tmp.Write("truncated.ttf", std::string(good.begin(), good.begin() + 60)).string();
  // The file is a real PNG under a .ttf name, so the contents, not the extension, cause the
  // refusal.
  const std::string png = (tmp.Root() / "image.ttf").string();
  gfxtest::WritePng(png, 4, 4, [](int, int) { return 0; });

  const auto font = linux_fonts::LoadFromFile(goodPath.c_str());
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->IsSystem());
  const auto copy1 = font->GetFontData(), copy2 = font->GetFontData();
  // Two calls must return distinct buffers, so one caller's edits cannot reach another's.
  EXPECT_NE(copy1->Bytes(), copy2->Bytes()) << "each caller gets its own copy";
  EXPECT_EQ(copy1->GetSize(), good.size());
  EXPECT_EQ(copy1->GetFaceIdx(), 0);

  // A missing file and a directory are refused in the same way as bad contents.
  for (const std::string& path : {empty, truncated, png, (tmp.Root() / "missing.ttf").string(),
                                  tmp.Root().string()}) {
    EXPECT_FALSE(linux_fonts::LoadFromFile(path.c_str())) << path;
  }
  EXPECT_FALSE(linux_fonts::LoadFromFile(""));
  EXPECT_FALSE(linux_fonts::LoadFromFile(nullptr));
}

TEST(LinuxFonts, InstalledFontsByFileAndFamily) {
  // The test depends on a font installed on the machine, so it skips rather than fails without it.
  if (!std::ifstream(gfxtest::kRobotoPath)) GTEST_SKIP() << "Roboto is not installed";
  const auto regular = linux_fonts::LoadFromFile(gfxtest::kRobotoPath);
  ASSERT_TRUE(regular);
  const auto data = regular->GetFontData();
  EXPECT_EQ(data->GetFamily(), "Roboto");
  EXPECT_EQ(data->GetUnitsPerEM(), 2048);

  const auto bold = linux_fonts::LoadByFamily("Roboto", kTextStyleBold);
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->GetFontData()->GetStyle(), "Bold");
  // A family string carrying its own style property is also accepted.
  EXPECT_TRUE(linux_fonts::LoadByFamily("Roboto:style=Italic", kTextStyleNormal));
  EXPECT_FALSE(linux_fonts::LoadByFamily("", kTextStyleNormal));
  EXPECT_FALSE(linux_fonts::LoadByFamily(nullptr, kTextStyleNormal));

  // Through the graphics context: registered once, then answered from the cache.
  gfxtest::RecordingDelegate delegate;
  IGfxBackend g(delegate, 10, 10);
  EXPECT_TRUE(g.LoadFont("bold", "Roboto", kTextStyleBold));
  // The two-argument form is given a file name that does not exist, so registering under "missing"
  // fails.
  EXPECT_FALSE(g.LoadFont("missing", "no-such-font.ttf"));
  IRECT box(0, 0, 10, 10);
  // Text using the font id whose load failed measures zero width instead of falling back to
  // another font.
  EXPECT_EQ(g.MeasureText(IText(14.f, COLOR_BLACK, "missing"), "x", box), 0.f);
}

// Inputs the header fuzzer found interesting stay as a regression corpus.
TEST(FontInfo, FuzzCorpusParsesWithoutFaults) {
  // `FONT_CORPUS_DIR` is supplied at compile time. A missing directory skips the test.
  const std::filesystem::path corpus = FONT_CORPUS_DIR;
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Face 1 is tried as well so that inputs parsed as collections reach their second face.
    for (int face : {0, 1}) {
      const IFontInfo info(bytes.data(), bytes.size(), face);
      // The invariant checked here is that a valid info has data and an invalid one has none.
      EXPECT_EQ(info.IsValid(), info.GetData() != nullptr);
    }
    // The result is ignored; only completing without a fault is checked.
    linux_fonts::LoadFromData(bytes.data(), int(bytes.size()));
    ++files;
  }
  // Guards against an empty directory passing silently.
  EXPECT_GT(files, 0);
}

}  // namespace
