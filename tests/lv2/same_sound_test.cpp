// The LV2 edition sounds exactly like the CLAP edition: the same program,
// settings and block partition through Vantor.lv2 (loaded by lilv) and
// through Vantor.clap (the project's CLAP host) give the same samples.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/lv2/ClapReference.h"

namespace lv2Test {
namespace {

enum Port : uint32_t {
  kThreshold = 0, kRatio, kCompensation, kAttack, kRelease, kParallel,
  kHiRes, kDetectorHPF, kSidechainSwitch, kImpetus, kAutoMakeup, kMeter
};

// A busy setting at the start, then the threshold and parallel automated
// between blocks, the way a host moves control ports.
std::vector<PortChange> Automation(int blocks) {
  std::vector<PortChange> changes = {{0, kThreshold, -30.0f}, {0, kRatio, 2.0f},      {0, kAttack, 100.0f},
                                     {0, kRelease, 80.0f},    {0, kImpetus, 30.0f},   {0, kAutoMakeup, 1.0f},
                                     {0, kDetectorHPF, 60.0f}};
  for (int b = 3; b < blocks; b += 4) {
    changes.push_back({b, kThreshold, static_cast<float>(-40.0 + 15.0 * std::sin(b * 0.3))});
    changes.push_back({b, kParallel, static_cast<float>(b % 50)});
  }
  return changes;
}

float MaxDifference(const Channels& a, const Channels& b) {
  float worst = 0.0f;
  for (size_t c = 0; c < a.size(); ++c)
    for (size_t i = 0; i < a[c].size(); ++i) worst = std::max(worst, std::fabs(a[c][i] - b[c][i]));
  return worst;
}

struct Case {
  const char* name;
  Render render;
};

TEST(SameSound, Lv2EqualsClapSampleForSample) {
  auto withSidechainOn = [](std::vector<PortChange> c) {
    c.push_back({0, kSidechainSwitch, 1.0f});
    return c;
  };
  auto withHiRes = [](std::vector<PortChange> c) {
    c.push_back({0, kHiRes, 1.0f});
    c.push_back({40, kMeter, 1.0f});
    return c;
  };
  const Case cases[] = {
      {"stereo", {kStereoUri, false, false, {256}, Automation(100)}},
      {"stereo, uneven blocks", {kStereoUri, false, false, {64, 300, 17, 512, 1}, Automation(100)}},
      {"stereo sidechain", {kStereoUri, true, false, {128}, withSidechainOn(Automation(200))}},
      {"mono", {kMonoUri, false, false, {256}, Automation(100)}},
      {"mono sidechain, uneven blocks", {kMonoUri, true, false, {33, 480}, withSidechainOn(Automation(100))}},
      {"stereo HiRes", {kStereoUri, false, false, {256}, withHiRes(Automation(100))}},
      {"mono HiRes sidechain", {kMonoUri, true, false, {200}, withHiRes(withSidechainOn(Automation(100)))}},
      {"stereo free-wheeling", {kStereoUri, false, true, {512}, Automation(50)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Channels lv2 = RenderLv2(c.render);
    const Channels clap = RenderClap(c.render);
    ASSERT_EQ(lv2.size(), clap.size());
    EXPECT_EQ(MaxDifference(lv2, clap), 0.0f);
    // Not a trivial equality: the compressor acted on the program.
    EXPECT_GT(MaxDifference(lv2, {Program(c.render.frames, 0), Program(c.render.frames, 1)}), 0.01f);
  }
}

// A sidechain port the host leaves unconnected is no sidechain, whatever the
// Sidechain switch says: the output is the CLAP edition's without a
// sidechain port.
TEST(SameSound, UnconnectedSidechainIsNoSidechain) {
  for (const char* uri : {kStereoUri, kMonoUri}) {
    SCOPED_TRACE(uri);
    Render lv2Render{uri, false, false, {256}, Automation(60)};
    lv2Render.changes.push_back({0, kSidechainSwitch, 1.0f});
    Render clapRender = lv2Render;  // sidechain=false: the CLAP host offers no sidechain port
    const Channels lv2 = RenderLv2(lv2Render);
    EXPECT_EQ(MaxDifference(lv2, RenderClap(clapRender)), 0.0f);
    // And it differs from a real sidechain.
    Render withSidechain = lv2Render;
    withSidechain.sidechain = true;
    EXPECT_GT(MaxDifference(lv2, RenderLv2(withSidechain)), 1e-4f);
  }
}

// Values a port should never carry are clamped into the range or ignored:
// the output equals the CLAP edition given the clamped value, or no change.
TEST(SameSound, OutOfRangeAndNonFinitePortsAreClampedOrIgnored) {
  const float inf = INFINITY;
  const struct {
    const char* name;
    std::vector<PortChange> bad;
    std::vector<PortChange> meant;
  } cases[] = {
      {"above range", {{0, kThreshold, 12.0f}, {0, kAttack, 1e9f}}, {{0, kThreshold, 0.0f}, {0, kAttack, 2000.0f}}},
      {"below range", {{0, kThreshold, -500.0f}, {0, kRatio, -3.0f}}, {{0, kThreshold, -60.0f}, {0, kRatio, 0.0f}}},
      {"enum past its last step", {{0, kRatio, 9.0f}, {0, kThreshold, -35.0f}}, {{0, kRatio, 4.0f}, {0, kThreshold, -35.0f}}},
      {"NaN and infinity", {{0, kThreshold, -35.0f}, {5, kThreshold, NAN}, {9, kRelease, inf}, {12, kParallel, -inf}},
       {{0, kThreshold, -35.0f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Render bad{kStereoUri, false, false, {256}, c.bad, 8000};
    Render meant{kStereoUri, false, false, {256}, c.meant, 8000};
    const Channels out = RenderLv2(bad);
    for (const auto& channel : out)
      for (float x : channel) ASSERT_TRUE(std::isfinite(x));
    EXPECT_EQ(MaxDifference(out, RenderClap(meant)), 0.0f);
  }
}

// The latency port says what the CLAP edition reports after its host
// restarted it: nothing without HiRes, the converters' delay with it, and
// the offline converters' delay while free-wheeling.
TEST(SameSound, LatencyPortTracksTheClapLatency) {
  const struct {
    const char* name;
    Render render;
    bool expectLatency;
  } cases[] = {
      {"direct", {kStereoUri, false, false, {256}, {}, 4096}, false},
      {"HiRes", {kStereoUri, false, false, {256}, {{0, kHiRes, 1.0f}}, 4096}, true},
      {"HiRes mono", {kMonoUri, false, false, {256}, {{0, kHiRes, 1.0f}}, 4096}, true},
      {"free-wheeling", {kStereoUri, false, true, {256}, {}, 4096}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float lv2Latency = -1.0f;
    uint32_t clapLatency = 0;
    RenderLv2(c.render, &lv2Latency);
    RenderClap(c.render, &clapLatency);
    EXPECT_EQ(lv2Latency, static_cast<float>(clapLatency));
    EXPECT_EQ(lv2Latency > 0.0f, c.expectLatency);
  }
}

}  // namespace
}  // namespace lv2Test

namespace lv2Test {
namespace {

// Hosts such as Ardour hand the same buffer as input and output: the result
// is the one of separate buffers.
TEST(SameSound, InPlaceBuffersGiveTheSameOutput) {
  for (const char* uri : {kStereoUri, kMonoUri}) {
    SCOPED_TRACE(uri);
    Render r{uri, false, false, {256}, Automation(40), 256 * 40};
    const Channels separate = RenderLv2(r);
    FeatureSet features;
    features.maxBlock = 256;
    auto instance = Instance::Create(uri, 48000.0, features);
    ASSERT_TRUE(instance);
    const int channels = instance->Ports().channels;
    for (int c = 0; c < channels; ++c)
      lilv_instance_connect_port(instance->Lilv(), instance->Ports().firstOut + c, instance->In(c).data());
    instance->Activate();
    const auto changes = Automation(40);
    for (int block = 0; block < 40; ++block) {
      for (const PortChange& ch : changes)
        if (ch.block == block) instance->Control(ch.port) = ch.value;
      for (int c = 0; c < channels; ++c) {
        const std::vector<float> program = Program(r.frames, static_cast<uint32_t>(c));
        std::copy_n(program.begin() + block * 256, 256, instance->In(c).begin());
      }
      instance->Run(256);
      for (int c = 0; c < channels; ++c)
        for (int i = 0; i < 256; ++i)
          ASSERT_EQ(instance->In(c)[static_cast<size_t>(i)], separate[static_cast<size_t>(c)][static_cast<size_t>(block * 256 + i)])
              << "block " << block << " channel " << c << " frame " << i;
    }
  }
}

}  // namespace
}  // namespace lv2Test

namespace lv2Test {
namespace {

// Hosts such as Ardour connect every port again before each block, to
// buffers that change from block to block, and write every control input
// each time whether it moved or not: the output is still the CLAP edition's,
// and the latency and meter outputs land where that block's ports point.
TEST(SameSound, PortsConnectedAgainEveryBlockToOtherBuffersGiveTheSameOutput) {
  constexpr int kBlocks = 40;
  constexpr uint32_t kFrames = 256;
  for (const char* uri : {kStereoUri, kMonoUri}) {
    SCOPED_TRACE(uri);
    std::vector<PortChange> changes = Automation(kBlocks);
    changes.push_back({0, kSidechainSwitch, 1.0f});
    const Render render{uri, true, false, {kFrames}, changes, kFrames * kBlocks};
    const Channels clap = RenderClap(render);
    FeatureSet features;
    features.maxBlock = kFrames;
    auto instance = Instance::Create(uri, 48000.0, features);
    ASSERT_TRUE(instance);
    const PortMap& ports = instance->Ports();
    const auto channels = static_cast<uint32_t>(ports.channels);
    // What the host holds for each control port, starting at the defaults.
    std::vector<float> hostValue(ports.firstIn);
    for (uint32_t p = 0; p < ports.firstIn; ++p) hostValue[p] = instance->Control(p);
    // Two sets of port memory, connected in turns.
    struct PortSet {
      std::vector<float> controls;
      std::vector<std::vector<float>> audio;  // from the first audio port on
    } sets[2];
    for (PortSet& set : sets) {
      set.controls.assign(ports.firstIn, 0.0f);
      set.audio.assign(ports.count - ports.firstIn, std::vector<float>(kFrames));
    }
    std::vector<std::vector<float>> in, side;
    for (uint32_t c = 0; c < channels; ++c) {
      in.push_back(Program(render.frames, c));
      side.push_back(Program(render.frames, c + 7));
    }
    instance->Activate();
    for (int block = 0; block < kBlocks; ++block) {
      for (const PortChange& change : changes)
        if (change.block == block) hostValue[change.port] = change.value;
      PortSet& set = sets[block % 2];
      set.controls = hostValue;
      // The outputs: a value the instance never writes, to see that it did.
      set.controls[kLatencyPort] = -1.0f;
      for (uint32_t p = kFirstMeterPort; p < ports.firstIn; ++p) set.controls[p] = -1.0f;
      for (uint32_t c = 0; c < channels; ++c) {
        std::copy_n(in[c].begin() + block * kFrames, kFrames, set.audio[c].begin());
        std::copy_n(side[c].begin() + block * kFrames, kFrames, set.audio[ports.firstSidechain - ports.firstIn + c].begin());
      }
      for (uint32_t p = 0; p < ports.count; ++p)
        lilv_instance_connect_port(instance->Lilv(), p,
                                   p < ports.firstIn ? &set.controls[p] : set.audio[p - ports.firstIn].data());
      instance->Run(kFrames);
      for (uint32_t c = 0; c < channels; ++c) {
        const std::vector<float>& out = set.audio[ports.firstOut - ports.firstIn + c];
        for (uint32_t i = 0; i < kFrames; ++i)
          ASSERT_EQ(out[i], clap[c][block * kFrames + i]) << "block " << block << " channel " << c << " frame " << i;
      }
      EXPECT_EQ(set.controls[kLatencyPort], 0.0f) << "block " << block;
      for (uint32_t p = kFirstMeterPort; p < ports.firstIn; ++p) EXPECT_GE(set.controls[p], 0.0f) << "block " << block;
    }
  }
}

}  // namespace
}  // namespace lv2Test
