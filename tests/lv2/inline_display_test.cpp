// The mixer-strip picture (Ardour's inline display), through lilv: the
// Turtle offers it, the host's queue_draw is called from run() while the
// reduction it shows moves (never faster than 30 times a second of audio),
// and render, called while run() runs on another thread, gives images of the
// asked size in premultiplied ARGB32 that show the reduction where it
// happened. The extension's layouts are written here from their published
// description, not taken from the plug-in's code.
#include <cairo.h>
#include <gtest/gtest.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/lv2/Lv2TestHost.h"

namespace lv2Test {
namespace {

constexpr const char* kInterfaceUri = "http://harrisonconsoles.com/lv2/inlinedisplay#interface";
constexpr const char* kQueueDrawUri = "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw";

struct Image {
  unsigned char* data;
  int width;
  int height;
  int stride;
};
struct DisplayInterface {
  Image* (*render)(LV2_Handle instance, uint32_t width, uint32_t maxHeight);
};
struct QueueDraw {
  void* handle;
  void (*queue_draw)(void* handle);
};

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;

// A host's side of queue_draw: counts the calls.
struct DrawRequests {
  std::atomic<int> count{0};
  QueueDraw feature{this, [](void* h) { static_cast<DrawRequests*>(h)->count.fetch_add(1); }};
  LV2_Feature Feature() { return {kQueueDrawUri, &feature}; }
};

// A stereo instance with queue_draw, compressing (threshold -24 dB, the
// release quicker than its default so the picture shows each hit).
std::unique_ptr<Instance> CompressingInstance(DrawRequests& requests) {
  FeatureSet features;
  features.maxBlock = kBlock;
  features.extra.push_back(requests.Feature());
  auto instance = Instance::Create(kStereoUri, kRate, features);
  if (instance) {
    instance->Control(0) = -24.0f;
    instance->Control(4) = 120.0f;
  }
  return instance;
}

// Something like a bar of music: a kick every half second, a snare between,
// a bass line whose level swells, at 48 kHz.
std::vector<float> Beat(size_t frames) {
  std::vector<float> x(frames);
  uint32_t state = 12345;
  for (size_t i = 0; i < frames; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(state >> 8) / double(1u << 24)) * 2.0 - 1.0;
    const double t = static_cast<double>(i) / kRate;
    const double sinceKick = std::fmod(t, 0.5), sinceSnare = std::fmod(t + 0.25, 0.5);
    const double kick = 0.9 * std::exp(-sinceKick * 14.0) * std::sin(2.0 * M_PI * 55.0 * sinceKick);
    const double snare = 0.5 * std::exp(-sinceSnare * 25.0) * noise;
    const double bass = (0.1 + 0.08 * std::sin(2.0 * M_PI * 0.4 * t)) * std::sin(2.0 * M_PI * 82.4 * t);
    x[i] = static_cast<float>(kick + snare + bass);
  }
  return x;
}

// `blocks` blocks of the beat (or silence), from frame `start` on.
void RunProgram(Instance& instance, size_t start, int blocks, bool silent) {
  static const std::vector<float> program = Beat(static_cast<size_t>(kRate) * 8);
  for (int b = 0; b < blocks; ++b) {
    for (int c = 0; c < instance.Ports().channels; ++c)
      for (uint32_t i = 0; i < kBlock; ++i)
        instance.In(c)[i] = silent ? 0.0f : program[(start + b * kBlock + i) % program.size()];
    instance.Run(kBlock);
  }
}

const Image* Render(Instance& instance, uint32_t width, uint32_t maxHeight) {
  const auto* display =
      static_cast<const DisplayInterface*>(lilv_instance_get_extension_data(instance.Lilv(), kInterfaceUri));
  return display ? display->render(lilv_instance_get_handle(instance.Lilv()), width, maxHeight) : nullptr;
}

uint32_t PixelAt(const Image& image, int x, int y) {
  uint32_t p;
  std::memcpy(&p, image.data + static_cast<ptrdiff_t>(y) * image.stride + 4 * x, 4);
  return p;
}

// Premultiplied ARGB32: no colour channel exceeds the alpha.
int PixelsNotPremultiplied(const Image& image) {
  int bad = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = PixelAt(image, x, y);
      const uint32_t a = p >> 24;
      bad += ((p >> 16) & 0xff) > a || ((p >> 8) & 0xff) > a || (p & 0xff) > a;
    }
  return bad;
}

// Pixels of row y, between x0 and x1, that differ from the top-left pixel
// (the background, in a picture whose oldest part shows no reduction).
int DifferentInRow(const Image& image, int y, int x0, int x1) {
  int n = 0;
  for (int x = x0; x < x1; ++x) n += PixelAt(image, x, y) != PixelAt(image, 0, 0);
  return n;
}

void WritePng(const Image& image, const std::string& path) {
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(image.data, CAIRO_FORMAT_ARGB32, image.width, image.height, image.stride);
  EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

TEST(InlineDisplay, TheTurtleOffersItAndAsksForNothing) {
  for (const char* uri : {kStereoUri, kMonoUri}) {
    SCOPED_TRACE(uri);
    const LilvPlugin* plugin = FindPlugin(uri);
    ASSERT_TRUE(plugin);
    LilvNode* interface = lilv_new_uri(World(), kInterfaceUri);
    EXPECT_TRUE(lilv_plugin_has_extension_data(plugin, interface));
    lilv_node_free(interface);
    auto holds = [](LilvNodes* nodes, const char* wanted) {
      bool found = false;
      LILV_FOREACH (nodes, i, nodes)
        found = found || !std::strcmp(lilv_node_as_uri(lilv_nodes_get(nodes, i)), wanted);
      lilv_nodes_free(nodes);
      return found;
    };
    EXPECT_TRUE(holds(lilv_plugin_get_optional_features(plugin), kQueueDrawUri));
    EXPECT_TRUE(holds(lilv_plugin_get_optional_features(plugin), LV2_URID__map));
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    EXPECT_EQ(lilv_nodes_size(required), 0u);
    lilv_nodes_free(required);
  }
}

// Sizes as a mixer strip asks for them: the picture is as wide as asked and
// half as high, within the height allowed; too small gets none.
TEST(InlineDisplay, SizeFollowsTheStrip) {
  auto instance = Instance::Create(kMonoUri, kRate);
  ASSERT_TRUE(instance);
  const struct {
    uint32_t width, maxHeight;
    int expectWidth, expectHeight;  // 0: no picture
  } cases[] = {
      {200, 100, 200, 100}, {200, 400, 200, 100}, {60, 200, 60, 30},      {200, 40, 200, 40},
      {137, 61, 137, 61},   {8, 100, 0, 0},       {100, 4, 0, 0},         {5000, 5000, 1024, 512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.maxHeight));
    const Image* image = Render(*instance, c.width, c.maxHeight);
    if (c.expectWidth == 0) {
      EXPECT_EQ(image, nullptr);
      continue;
    }
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->data, nullptr);
    EXPECT_EQ(image->width, c.expectWidth);
    EXPECT_EQ(image->height, c.expectHeight);
    EXPECT_GE(image->stride, 4 * image->width);
    EXPECT_EQ(PixelsNotPremultiplied(*image), 0);
    // No audio yet: no reduction, so the top row is all background.
    EXPECT_EQ(DifferentInRow(*image, 0, 0, image->width), 0);
  }
}

// A steady tone 6 dB under full scale reduced at 4:1 settles 3/4 of its
// level above the threshold down: the curve's amber edge sits that deep on a
// grid just deep enough to hold it (6, 12, 24 or 48 dB over the height).
TEST(InlineDisplay, TheCurveSitsAtTheReductionOnItsGrid) {
  const struct {
    float thresholdDb;
    double reductionDb, gridDb;
  } cases[] = {{-10.0f, 3.0, 6.0}, {-18.0f, 9.0, 12.0}, {-30.0f, 18.0, 24.0}, {-50.0f, 33.0, 48.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("threshold " + std::to_string(c.thresholdDb));
    FeatureSet features;
    features.maxBlock = kBlock;
    auto instance = Instance::Create(kMonoUri, kRate, features);
    ASSERT_TRUE(instance);
    instance->Control(0) = c.thresholdDb;
    instance->Activate();
    for (size_t b = 0; b < static_cast<size_t>(3 * kRate / kBlock); ++b) {
      for (uint32_t i = 0; i < kBlock; ++i)
        instance->In(0)[i] =
            static_cast<float>(0.5 * std::sin(2.0 * M_PI * 110.0 * static_cast<double>(b * kBlock + i) / kRate));
      instance->Run(kBlock);
    }
    const Image* image = Render(*instance, 200, 100);
    ASSERT_NE(image, nullptr);
    // The lowest pixel of the amber edge in a column of the last two
    // seconds: redder than the fill's darker orange (red 0x71), and not the
    // readout's cream digits.
    int edge = -1;
    for (int y = 0; y < image->height; ++y) {
      const uint32_t p = PixelAt(*image, 100, y);
      if (((p >> 16) & 0xff) > 0x90 && (p & 0xff) < 100) edge = y;
    }
    EXPECT_NEAR(edge, c.reductionDb / c.gridDb * image->height, 2.0);
    instance->Deactivate();
  }
}

TEST(InlineDisplay, RenderWhileRunRunsShowsTheReduction) {
  DrawRequests requests;
  auto instance = CompressingInstance(requests);
  ASSERT_TRUE(instance);
  instance->Activate();

  // Three seconds of audio on the "audio thread", as fast as it goes, while
  // the "GUI thread" renders at a strip's sizes.
  const int blocks = static_cast<int>(3 * kRate / kBlock);
  std::atomic<bool> running{true};
  std::thread audio([&] {
    RunProgram(*instance, 0, blocks, false);
    running = false;
  });
  const uint32_t sizes[][2] = {{60, 30}, {200, 100}, {120, 200}, {200, 40}};
  int renders = 0, bad = 0;
  while (running || renders < 8) {
    const auto* size = sizes[renders % 4];
    const Image* image = Render(*instance, size[0], size[1]);
    ++renders;
    if (!image || image->width != static_cast<int>(size[0]) || image->height > static_cast<int>(size[1]) ||
        PixelsNotPremultiplied(*image) != 0)
      ++bad;
  }
  audio.join();
  EXPECT_EQ(bad, 0) << "of " << renders << " pictures";

  // The picture reaches four seconds back over its 200 pixels: its oldest
  // quarter is from before the audio started, the rest hangs from the top
  // (the bass alone keeps some reduction, the hits pull it down), and the
  // current reduction stands in cream digits at the bottom right.
  const Image* image = Render(*instance, 200, 100);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(DifferentInRow(*image, 0, 0, 45), 0);
  EXPECT_GT(DifferentInRow(*image, 0, 55, 200), 140);
  int cream = 0;
  for (int y = 70; y < 100; ++y)
    for (int x = 100; x < 200; ++x) cream += ((PixelAt(*image, x, y) >> 8) & 0xff) > 200;
  EXPECT_GT(cream, 10);
  WritePng(*image, "inline-display.png");
  // And as a narrow strip shows it.
  WritePng(*Render(*instance, 80, 60), "inline-display-narrow.png");
  image = Render(*instance, 200, 100);

  // queue_draw came with the moving picture, no more than 30 times a second.
  const int asked = requests.count.load();
  EXPECT_GT(asked, 30);
  EXPECT_LE(asked, 3 * 30 + 1);

  // Silence: the reduction releases (about a second and a half from this
  // depth to nothing visible) and scrolls out over the picture's four
  // seconds; then run() asks for no more drawing, and the top row is
  // background again.
  RunProgram(*instance, 0, static_cast<int>(7 * kRate / kBlock), true);
  const int afterScrolling = requests.count.load();
  EXPECT_GT(afterScrolling, asked);
  RunProgram(*instance, 0, static_cast<int>(kRate / kBlock), true);
  EXPECT_EQ(requests.count.load(), afterScrolling);
  image = Render(*instance, 200, 100);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(DifferentInRow(*image, 0, 0, 200), 0);
  instance->Deactivate();
}

}  // namespace
}  // namespace lv2Test
