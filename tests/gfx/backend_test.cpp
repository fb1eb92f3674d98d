// The cairo drawing backend, drawn offscreen and checked pixel by pixel: blend
// methods, strokes, clipping, scales and transforms, bitmaps and text placement.
#include <gtest/gtest.h>

#include <fstream>

#include "gfx/IGfxBackend.h"
#include "tests/gfx/GfxTestSupport.h"
#include "tests/gfx/TempDir.h"

using namespace trellis::gfx;
using gfxtest::Near;
using gfxtest::Rgba;
using gfxtest::Unpack;

namespace {

// Each call to Open replaces the backend, so every case in a loop starts from an empty surface.
class BackendTest : public ::testing::Test {
 protected:
  // 40 x 30 points at the given scales, with the whole surface as clip.
  void Open(float drawScale = 1.f, float screenScale = 1.f) {
    backend = std::make_unique<gfxtest::CountingBackend>(delegate, 40, 30, 60, drawScale);
    backend->OnViewInitialized(nullptr);
    // The screen scale is applied before the frame begins.
    if (screenScale != 1.f) backend->SetScreenScale(screenScale);
    backend->BeginFrame();
    backend->PathTransformReset();
    backend->SetClipRegion(IRECT(0, 0, 40, 30));
  }
  // Coordinates are surface pixels, not points; the two only match at a total scale of 1.
  Rgba At(int x, int y) { return Unpack(backend->PixelAt(x, y)); }

  gfxtest::RecordingDelegate delegate;
  std::unique_ptr<gfxtest::CountingBackend> backend;
};

const IColor kBlue(255, 0, 0, 255);
const IColor kRed(255, 255, 0, 0);

// Each method composites red at opacity 0.5 over opaque blue, and the centre of the overlap is
// read back as premultiplied channels. For the default method, red contributes 0.5 * 255 = 128 and
// blue keeps the other half, 127.
TEST_F(BackendTest, BlendMethodsCompositeHalfRedOntoBlue) {
  struct Case {
    EBlend method;
    Rgba expected;  // premultiplied result where red covers blue
  };
  // Source-out leaves nothing because the destination is fully opaque. Dest-out keeps blue scaled
  // by 1 - 0.5, which gives 127, while dest-in scales it by 0.5 and rounds to 128.
  const Case cases[] = {
      {kBlendDefault, {255, 128, 0, 127}}, {kBlendSourceIn, {128, 128, 0, 0}},
      {kBlendSourceOut, {0, 0, 0, 0}},     {kBlendSourceAtop, {255, 128, 0, 127}},
      {kBlendDestOver, {255, 0, 0, 255}},  {kBlendDestIn, {128, 0, 0, 128}},
      {kBlendDestOut, {127, 0, 0, 127}},   {kBlendDestAtop, {128, 0, 0, 128}},
      {kBlendAdd, {255, 128, 0, 255}},     {kBlendXOR, {127, 0, 0, 127}},
  };
  // Open inside the loop gives each method its own surface, so no earlier result leaks in.
  for (const Case& c : cases) {
    Open();
    backend->FillRect(kBlue, IRECT(0, 0, 40, 30));
    const IBlend blend(c.method, 0.5f);
    backend->FillRect(kRed, IRECT(10, 10, 20, 20), &blend);
    EXPECT_TRUE(Near(At(15, 15), c.expected))
        << "method " << c.method << " gave " << gfxtest::Describe(At(15, 15));
  }
  // Outside the ten methods nothing is composited but cleared.
  Open();
  backend->FillRect(kBlue, IRECT(0, 0, 40, 30));
  // 42 matches none of the listed EBlend values; the covered pixel is expected to end up
  // transparent.
  const IBlend unknown(EBlend(42), 1.f);
  backend->FillRect(kRed, IRECT(10, 10, 20, 20), &unknown);
  EXPECT_EQ(At(15, 15).a, 0);
}

// A 6-wide horizontal stroke from x 10 to 30 at y 15. Each case lists sample x positions and
// whether they should carry ink, meaning alpha above 128.
TEST_F(BackendTest, StrokeCapsAndDashes) {
  struct Case {
    const char* name;
    IStrokeOptions options;
    std::vector<std::pair<int, bool>> inkAtX;  // along y = 15
  };
  // Default options give butt caps and no dash.
  IStrokeOptions butt, square, round, dashed, oddDash;
  square.capOption = kCapSquare;
  round.capOption = kCapRound;
  dashed.dash.count = 2;
  dashed.dash.lengths[0] = 4;
  dashed.dash.lengths[1] = 4;
  oddDash.dash.count = 1;
  oddDash.dash.lengths[0] = 4;
  // Butt caps end exactly at 10 and 30. Square and round caps reach half the width, 3 points, past
  // each end, so x 8 is inked and x 6 is not. Dashes of 4 on and 4 off from x 10 ink 10..14 and
  // 18..22, so 11 and 19 are inked while 15 and 23 are not. A one-entry dash list is expected to
  // repeat itself as both on and off.
  const Case cases[] = {
      {"butt", butt, {{8, false}, {11, true}, {29, true}, {31, false}}},
      {"square", square, {{8, true}, {31, true}, {34, false}}},
      {"round", round, {{8, true}, {6, false}}},
      {"dashed", dashed, {{11, true}, {15, false}, {19, true}, {23, false}}},
      {"odd dash list repeats", oddDash, {{11, true}, {15, false}, {19, true}, {23, false}}},
  };
  for (const Case& c : cases) {
    Open();
    backend->PathClear();
    backend->PathMoveTo(10, 15);
    backend->PathLineTo(30, 15);
    backend->PathStroke(kRed, 6.f, c.options);
    for (const auto& [x, ink] : c.inkAtX) {
      EXPECT_EQ(At(x, 15).a > 128, ink) << c.name << " at x " << x;
    }
  }
  // Round caps are round: the corner of a square cap stays empty.
  Open();
  backend->PathMoveTo(10, 15);
  backend->PathLineTo(30, 15);
  backend->PathStroke(kRed, 6.f, round);
  // (7, 12) is 3 left of and 3 above the end point (10, 15), about 4.2 away and so beyond the
  // radius of 3. A round cap leaves it nearly empty, while a square cap would fill it.
  EXPECT_LT(At(7, 12).a, 40);
}

TEST_F(BackendTest, ClipAndScalesMapPointsToPixels) {
  // Draw scale 1.5 and screen scale 2: 3 pixels per point, int(40 * 1.5) * 2 wide.
  Open(1.5f, 2.f);
  EXPECT_EQ(backend->SurfaceWidth(), 120);
  EXPECT_EQ(backend->SurfaceHeight(), 90);
  // At 3 pixels per point, the clip 10..20 becomes pixels 30..60. The full-area fill may ink only
  // that square, so pixels 29 and 60 stay empty and the frame's last region equals it.
  backend->SetClipRegion(IRECT(10, 10, 20, 20));
  backend->FillRect(kRed, IRECT(0, 0, 40, 30));
  EXPECT_EQ(At(30, 30).a, 255);
  EXPECT_EQ(At(59, 59).a, 255);
  EXPECT_EQ(At(29, 45).a, 0);
  EXPECT_EQ(At(60, 45).a, 0);
  ASSERT_FALSE(backend->RegionsPx().empty());
  EXPECT_EQ(backend->RegionsPx().back(), IRECT(30, 30, 60, 60));
}

TEST_F(BackendTest, PathTransformsMoveAndScaleShapes) {
  Open();
  // Translate then scale maps x to 20 + 2x, so the 0..5 rectangle covers pixels 20..30. Pixel 2
  // stays empty and 31 lies outside.
  backend->PathTransformTranslate(20, 0);
  backend->PathTransformScale(2, 1);
  backend->FillRect(kRed, IRECT(0, 0, 5, 10));
  EXPECT_EQ(At(2, 5).a, 0);
  EXPECT_EQ(At(21, 5).a, 255);
  EXPECT_EQ(At(29, 5).a, 255);
  EXPECT_EQ(At(31, 5).a, 0);
  backend->PathTransformReset();
  backend->FillRect(kBlue, IRECT(0, 20, 5, 25));
  EXPECT_EQ(At(2, 22).b, 255);
}

class BackendBitmapTest : public BackendTest {
 protected:
  gfxtest::TempDir tmp;
};

TEST_F(BackendBitmapTest, BitmapPixelsMapOneToOneAtTheirOwnScale) {
  // 200 x 200 pixels of pixel scale 2 in bounds of 30 x 20 points at backing scale 2:
  // 60 x 40 of its pixels appear unscaled, the rest is clipped away.
  const std::string path = (tmp.Root() / "grid.png").string();
  // Red encodes x and green encodes y, so each surface pixel's colour names the source pixel it
  // came from.
  gfxtest::WritePng(path, 200, 200, [](int x, int y) { return (x << 16) | (y << 8) | 0x40; });
  Open(1.f, 2.f);
  std::unique_ptr<APIBitmap> api(backend->LoadAPIBitmap(path.c_str(), 2));
  ASSERT_TRUE(api);
  const IBitmap bitmap(api.get(), 1, false, "grid.png");
  // The bitmap was loaded with pixel scale 2, so its 200 pixels count as 100 points.
  EXPECT_EQ(bitmap.W, 100);
  // The bounds start at point 5, which is pixel 10, so surface pixel (x, y) should show source
  // pixel (x - 10, y - 10). For example, (69, 49) shows red 59 and green 39.
  backend->DrawBitmap(bitmap, IRECT(5, 5, 35, 25), 0, 0, nullptr);
  for (auto [x, y] : {std::pair{10, 10}, {17, 43}, {69, 49}, {60, 31}}) {
    const Rgba p = At(x, y);
    EXPECT_EQ(p.r, x - 10) << x << "," << y;
    EXPECT_EQ(p.g, y - 10) << x << "," << y;
  }
  // Pixel 70 is point 35, the right edge of the bounds, and pixel 9 lies left of the left edge; y
  // 50 is point 25, the bottom edge.
  EXPECT_EQ(At(70, 20).a, 0);
  EXPECT_EQ(At(9, 20).a, 0);
  EXPECT_EQ(At(20, 50).a, 0);
}

TEST_F(BackendBitmapTest, FrameSelectionPicksTheStripOffset) {
  // A vertical strip of 10 frames, 20 x 40 points each; frame k is coloured k * 20.
  const std::string path = (tmp.Root() / "strip.png").string();
  // The frame in rows 40k..40k+39 gets blue (k + 1) * 20, so the blue read back names the frame
  // that was drawn.
  gfxtest::WritePng(path, 20, 400, [](int, int y) { return (y / 40 + 1) * 20; });
  Open();
  std::unique_ptr<APIBitmap> api(backend->LoadAPIBitmap(path.c_str(), 1));
  ASSERT_TRUE(api);
  const IBitmap strip(api.get(), 10, false, "strip.png");
  // The frame argument acts as one-based: 0 and 1 both show the first frame, and 99 is expected to
  // clamp to the tenth.
  const std::pair<int, int> frameToShown[] = {{0, 1}, {1, 1}, {3, 3}, {10, 10}, {99, 10}};
  for (auto [frame, shown] : frameToShown) {
    backend->DrawBitmap(strip, IRECT(0, 0, 20, 30), frame);
    // Sampling both the top and bottom rows of the 30-point bounds checks that the whole visible
    // slice comes from one frame.
    EXPECT_EQ(At(5, 0).b, shown * 20) << "frame " << frame;
    EXPECT_EQ(At(5, 29).b, shown * 20) << "frame " << frame;
  }
}

// Three files and two buffers that must all be rejected: a missing path, 300 bytes of text, and
// the first half of a real PNG.
TEST_F(BackendBitmapTest, UnreadableImagesGiveNoBitmap) {
  Open();
  const std::string missing = (tmp.Root() / "missing.png").string();
  const std::string garbage = tmp.Write("garbage.png", std::string(300, 'x')).string();
  std::string truncatedBytes;
  {
    const std::string good = (tmp.Root() / "good.png").string();
    gfxtest::WritePng(good, 16, 16, [](int, int) { return 0x123456; });
    std::ifstream in(good, std::ios::binary);
    truncatedBytes.assign(std::istreambuf_iterator<char>(in), {});
    // Halving a valid PNG keeps its header, so the loader sees data that starts correctly but ends
    // early.
    truncatedBytes.resize(truncatedBytes.size() / 2);
  }
  const std::string truncated = tmp.Write("truncated.png", truncatedBytes).string();
  for (const std::string& path : {missing, garbage, truncated}) {
    EXPECT_EQ(backend->LoadAPIBitmap(path.c_str(), 1), nullptr) << path;
  }
  EXPECT_EQ(backend->LoadAPIBitmap("mem", truncatedBytes.data(), int(truncatedBytes.size()), 1),
            nullptr);
  // A null buffer with a non-zero length must also give nullptr.
  EXPECT_EQ(backend->LoadAPIBitmap("mem", nullptr, 10, 1), nullptr);
}

// Case is ignored and both jpg and JPEG pass. "xpngx" is expected to pass as well, so matching is
// not exact. The empty string is refused.
TEST(BackendExtensions, SupportedBitmapExtensions) {
  gfxtest::RecordingDelegate delegate;
  // This backend is never initialised or drawn; only its extension check is used.
  IGfxBackend backend(delegate, 10, 10);
  for (const char* ext : {"png", "PNG", "JPEG", "jpg", "xpngx"}) {
    EXPECT_TRUE(backend.BitmapExtSupported(ext)) << ext;
  }
  for (const char* ext : {"svg", "gif", ""}) EXPECT_FALSE(backend.BitmapExtSupported(ext)) << ext;
}

class BackendTextTest : public BackendTest {
 protected:
  // Skips instead of failing when the font file is missing; when the file is present, it must load
  // under the name the tests use.
  void SetUp() override {
    Open();
    if (!std::ifstream(gfxtest::kRobotoPath)) GTEST_SKIP() << "Roboto is not installed";
    ASSERT_TRUE(backend->LoadFont("Roboto-Regular", gfxtest::kRobotoPath));
  }
};

TEST_F(BackendTextTest, TextIsPlacedByItsMetrics) {
  // A second load is answered from the cache.
  EXPECT_TRUE(backend->LoadFont("Roboto-Regular", gfxtest::kRobotoPath));

  const IRECT bounds(2, 4, 38, 26);
  IText style(14.f, COLOR_BLACK, "Roboto-Regular", kAlignFar, kVAlignTop);
  IRECT box = bounds;  // in: the bounds to align in; out: the text's box
  // Returns the advance width and rewrites box to the aligned text box; far and top alignment put
  // the box against the right and top edges.
  const float width = backend->MeasureText(style, "Vantor", box);
  EXPECT_GT(width, 20.f);
  EXPECT_NEAR(box.R, bounds.R, 1e-3) << "the advance ends at the right edge";
  EXPECT_NEAR(box.T, bounds.T, 1e-3);
  EXPECT_NEAR(box.H(), 14.f, 1e-3) << "the style size spans ascender to descender";

  style.align = kAlignNear;
  style.valign = kVAlignBottom;
  box = bounds;
  backend->MeasureText(style, "Vantor", box);
  EXPECT_NEAR(box.L, bounds.L, 1e-3);
  EXPECT_NEAR(box.B, bounds.B, 1e-3);
  // Changing the alignment moves the box but keeps its width.
  EXPECT_NEAR(box.W(), width, 1e-3);

  style.align = kAlignCenter;
  style.valign = kVAlignMiddle;
  box = bounds;
  backend->MeasureText(style, "Vantor", box);
  EXPECT_NEAR(box.MW(), bounds.MW(), 1e-3);
  EXPECT_NEAR(box.MH(), bounds.MH(), 1e-3);

  // Drawn ink stays inside the measured box (with a pixel of anti-aliasing).
  backend->DrawText(style, "Vantor", bounds);
  // Every inked pixel must lie inside the last measured box, the centred one, widened by one pixel
  // on each side. More than 20 inked pixels shows that text was drawn at all.
  int inked = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (At(x, y).a == 0) continue;
      ++inked;
      EXPECT_TRUE(x >= int(box.L) - 1 && x <= int(box.R) + 1 && y >= int(box.T) - 1 &&
                  y <= int(box.B) + 1)
          << "ink at " << x << "," << y;
    }
  }
  EXPECT_GT(inked, 20);
}

// A font name that was never loaded measures as 0 and empties the box, and drawing with it leaves
// the surface fully transparent.
TEST_F(BackendTextTest, UnknownFontIsNeitherMeasuredNorDrawn) {
  const IText style(14.f, COLOR_BLACK, "Nope");
  IRECT box(1, 2, 3, 4);
  EXPECT_EQ(backend->MeasureText(style, "Vantor", box), 0.f);
  EXPECT_TRUE(box.Empty());
  backend->DrawText(style, "Vantor", IRECT(0, 0, 40, 30));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(At(x, y).a, 0);
  }
  // Empty text in the default style also measures as zero.
  EXPECT_EQ(backend->MeasureText(DEFAULT_TEXT, "", box), 0.f);
}

}  // namespace
