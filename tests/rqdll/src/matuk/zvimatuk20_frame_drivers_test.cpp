// The per-frame driver exports of the masking library, called through the loaded library:
// the nine names are exported, the settings arrive in their order (a chroma shift, the
// luma amount), a work plane that cannot be had answers 0 with the frame untouched, and
// refusals answer 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "rqdll/src/matuk/zvimatuk20.h"
#include "tests/support/engine_library.h"
#include "tests/support/failed_primitive.h"
#include "tests/support/param_names.h"

namespace {

constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;

const char* const kDriverNames[] = {"sharpenInterleavedYCbCr8u", "sharpenInterleavedYCbCr16s",
                                    "sharpenInterleavedYCbCr32s", "sharpenArgbYCbCr",
                                    "sharpenRgb",                "sharpenLumaChannel",
                                    "upscale2xInPlaceRGB",       "upscale2xInPlaceRGB16",
                                    "upsample2xChannel"};

class FrameDriverExports : public zvtest::EngineLibraryTest<kLibraryPath> {};

TEST_F(FrameDriverExports, TheNineNamesAreExported) {
  const auto names = zvtest::exportedNames(kLibraryPath);
  for (const char* name : kDriverNames) {
    EXPECT_TRUE(names.count(name)) << name;
    EXPECT_NE(symbol<void*>(name), nullptr) << name;
  }
}

std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = std::uint8_t(rng());
  return v;
}

TEST_F(FrameDriverExports, SettingsArriveInTheirOrder) {
  auto sharpen = symbol<decltype(&sharpenInterleavedYCbCr8u)>("sharpenInterleavedYCbCr8u");
  ASSERT_NE(sharpen, nullptr);
  const int w = 32, h = 24;
  const auto run = [&](int shiftX, int shiftY) {
    std::vector<std::uint8_t> f = randomBytes(std::size_t(w) * h * 3, 3);
    // amount, epsilon, sigmaX, sigmaY, edgeGain, blur X, blur Y, shift X, shift Y, guide X, guide Y, guide weight
    EXPECT_EQ(1, sharpen(f.data(), 3, 3 * w, w, h, 1.0, 0.01, 0.4, 0.4, 0.0, 0.0, 0.0, shiftX, shiftY, 0.0, 0.0, 0.0));
    return f;
  };
  const auto plain = run(0, 0), right = run(2, 0);
  // Shifted right by two: Cb of pixel x is the unshifted Cb of pixel x - 2; luma unchanged.
  for (int y = 0; y < h; ++y)
    for (int x = 2; x < w; ++x) {
      const std::size_t p = (std::size_t(y) * w + x) * 3;
      ASSERT_EQ(plain[p], right[p]);
      ASSERT_EQ(plain[p - 6 + 1], right[p + 1]);
      ASSERT_EQ(plain[p - 6 + 2], right[p + 2]);
    }
  auto luma = symbol<decltype(&sharpenLumaChannel)>("sharpenLumaChannel");
  std::vector<std::uint8_t> plane(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane[std::size_t(y) * w + x] = x < w / 2 ? 80 : 160;
  EXPECT_EQ(1, luma(0, plane.data(), 1, w, w, h, 3.0, 0.0, 1.5, 1.5, 0.0));
  EXPECT_LT(plane[std::size_t(h / 2) * w + w / 2 - 1], 80);   // undershoot on the dark side
  EXPECT_GT(plane[std::size_t(h / 2) * w + w / 2], 160);      // overshoot on the bright side
  EXPECT_EQ(80, plane[std::size_t(h / 2) * w + 2]);          // flat far from the edge
}

// Each export with the library's primitive allocator failing from its first request: 0
// and the frame untouched.
struct FailureRow {
  std::string label;
  std::function<int(const zvtest::LoadedLibrary&, std::vector<std::uint8_t>&)> call;
  // The enlargement is sharpened and converted in the frame itself, so a step that fails
  // late leaves the frame holding what the steps before it wrote.
  bool stepsInTheFrame = false;
};

class OutOfMemory : public FrameDriverExports, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(OutOfMemory, ZeroAndTheFrameUntouched) {
  std::vector<std::uint8_t> frame = randomBytes(64 * 64 * 12, 9);
  const auto before = frame;
  library_.failPrimitiveAllocations(1000);
  const int result = GetParam().call(library_, frame);
  library_.failPrimitiveAllocations(0);
  EXPECT_EQ(0, result);
  EXPECT_TRUE(frame == before);
}

const float kSigmas[4] = {0.f, 6.f, 6.f, 6.f};
const float kOwn[4] = {0.2f, 0.2f, 0.2f, 0.2f};

const FailureRow kFailureRows[] = {
        FailureRow{"ycbcr8u",
                   [](const auto& l, auto& f) {
                     return l.template symbol<decltype(&sharpenInterleavedYCbCr8u)>("sharpenInterleavedYCbCr8u")(
                         f.data(), 3, 192, 64, 64, 2.0, 0.01, 1.5, 1.5, 2.0, 1.0, 1.0, 0, 0, 1.5, 1.5, 0.5);
                   }},
        FailureRow{"ycbcr32s",
                   [](const auto& l, auto& f) {
                     return l.template symbol<decltype(&sharpenInterleavedYCbCr32s)>("sharpenInterleavedYCbCr32s")(
                         reinterpret_cast<int*>(f.data()), 768, 64, 64, 2.0, 0.01, 1.5, 1.5, 2.0, 1.0, 1.0, 0, 0, 1.5,
                         1.5, 0.5);
                   }},
        FailureRow{"rgb16",
                   [](const auto& l, auto& f) {
                     return l.template symbol<decltype(&sharpenRgb)>("sharpenRgb")(
                         1, f.data(), 384, 64, 64, 2.0, 0.01, 1.5, 1.5, 2.0, 1.0, 1.0, 0, 0, 1.5, 1.5, 0.5, 0);
                   }},
        FailureRow{"luma16",
                   [](const auto& l, auto& f) {
                     return l.template symbol<decltype(&sharpenLumaChannel)>("sharpenLumaChannel")(
                         1, f.data(), 4, 512, 64, 64, 2.0, 0.01, 1.5, 1.5, 2.0);
                   }},
        FailureRow{"upscale8",
                   [](const auto& l, auto& f) {
                     return l.template symbol<decltype(&upscale2xInPlaceRGB)>("upscale2xInPlaceRGB")(
                         f.data(), 64, 64, kSigmas, kOwn, 1.5f, 1.0f, 2.0f, 1, 0);
                   },
                   true},
        FailureRow{"upscale16",
                   [](const auto& l, auto& f) {
                     return l.template symbol<decltype(&upscale2xInPlaceRGB16)>("upscale2xInPlaceRGB16")(
                         reinterpret_cast<short*>(f.data()), 64, 64, kSigmas, kOwn, 1.0f, 1.0f, 2.0f, 1, 0);
                   },
                   true},
        FailureRow{"channel",
                   [](const auto& l, auto& f) {
                     return l.template symbol<decltype(&upsample2xChannel)>("upsample2xChannel")(
                         f.data(), 3, 96, 32, 32, f.data() + 4096, 192, 2, 2);
                   }}};

INSTANTIATE_TEST_SUITE_P(Exports, OutOfMemory, ::testing::ValuesIn(kFailureRows), zvtest::ParamName());

// Each export with one primitive call of the library failing at the start, in the middle or
// at the end of the run: 0, with the frame as it was or wholly written.
class FailedPrimitive : public FrameDriverExports, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(FailedPrimitive, AFailedPrimitiveFailsTheCall) {
  const std::vector<std::uint8_t> before = randomBytes(64 * 64 * 12, 9);
  std::vector<std::uint8_t> frame = before;
  zvtest::FailedPrimitiveRun r;
  r.reset = [&] { frame = before; };
  r.run = [&] { return GetParam().call(library_, frame); };
  r.output = [&] { return frame; };
  r.failSwitch = library_.failSwitch<zvtest::FailSwitch>();
  r.wholeOrNothing = !GetParam().stepsInTheFrame;
  zvtest::expectFailedPrimitivesFail(r);
}

INSTANTIATE_TEST_SUITE_P(Exports, FailedPrimitive, ::testing::ValuesIn(kFailureRows), zvtest::ParamName());

TEST_F(FrameDriverExports, RefusalsAnswerZero) {
  std::vector<std::uint8_t> frame(4096, 5);
  auto argb = symbol<decltype(&sharpenArgbYCbCr)>("sharpenArgbYCbCr");
  auto channel = symbol<decltype(&upsample2xChannel)>("upsample2xChannel");
  EXPECT_EQ(0, argb(3, frame.data(), 64, 16, 16, 2.0, 0.01, 1.5, 1.5, 2.0, 1.0, 1.0, 0, 0, 1.5, 1.5, 0.5));
  EXPECT_EQ(0, channel(frame.data(), 1, 8, 8, 8, frame.data() + 1024, 16, 2, 1));
  EXPECT_EQ(0, channel(frame.data(), 1, 8, 8, 8, frame.data() + 1024, 16, 1, 1));
  EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](std::uint8_t v) { return v == 5; }));
}

}  // namespace
