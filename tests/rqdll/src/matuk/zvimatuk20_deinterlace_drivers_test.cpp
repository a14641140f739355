// The deinterlacing driver exports of the masking library, called through the loaded
// library: the three names are exported, the nine-field export takes the missing lines'
// sigma before the current lines', the block export's trailing flag decides the
// conversion and its argument checks answer 0, and a field image that cannot be had
// answers 0 with every frame untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rqdll/src/matuk/zvimatuk20.h"
#include "tests/support/engine_library.h"
#include "tests/support/param_names.h"
#include "tests/support/studio_ycbcr.h"

namespace {

constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;

class DeinterlaceExports : public zvtest::EngineLibraryTest<kLibraryPath> {};

TEST_F(DeinterlaceExports, TheThreeNamesAreExported) {
  const auto names = zvtest::exportedNames(kLibraryPath);
  for (const char* name : {"deinterlaceFramesRGB", "deinterlaceCoreFramesRGB", "deinterlaceFramesARGBBlock"}) {
    EXPECT_TRUE(names.count(name)) << name;
    EXPECT_NE(symbol<void*>(name), nullptr) << name;
  }
}

// Five frames of a horizontal pan over vertical stripes with detail: packed RGB (3 bytes a
// pixel) or ARGB (4 bytes, alpha 201).
std::vector<std::vector<std::uint8_t>> panFrames(int w, int h, int bytesPerPixel) {
  std::vector<std::vector<std::uint8_t>> frames;
  for (int f = 0; f < 5; ++f) {
    std::vector<std::uint8_t> frame(std::size_t(bytesPerPixel) * w * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &frame[(std::size_t(y) * w + x) * bytesPerPixel];
        const int u = x + 2 * f;
        if (bytesPerPixel == 4) *p++ = 201;
        p[0] = std::uint8_t((u * 37 + y * 3) % 200 + 20);
        p[1] = std::uint8_t((u * 11 + y * 7) % 180 + 40);
        p[2] = std::uint8_t((u * 23) % 160 + 60);
      }
    frames.push_back(std::move(frame));
  }
  return frames;
}

// With the missing lines' sigma 20 and the current lines' 0.5 the centre rows keep the
// centre field's own Y; the other way round they are refined.
TEST_F(DeinterlaceExports, NineFieldSigmasMissingLinesFirst) {
  auto run = symbol<decltype(&deinterlaceFramesRGB)>("deinterlaceFramesRGB");
  ASSERT_NE(run, nullptr);
  const int w = 96, h = 96;
  const auto source = panFrames(w, h, 3);
  int changedCentreLuma[2] = {0, 0};
  for (int order = 0; order < 2; ++order) {
    auto frames = source;
    unsigned char* const ptrs[5] = {frames[0].data(), frames[1].data(), frames[2].data(), frames[3].data(),
                                    frames[4].data()};
    const float missing = order == 0 ? 20.f : 0.5f, current = order == 0 ? 0.5f : 20.f;
    ASSERT_EQ(1, run(ptrs, w, h, 1, 1, 2, missing, current, 4));
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* s = &source[2][(std::size_t(y) * w + x) * 3];
        changedCentreLuma[order] += zvtest::studioYCbCr(s[0], s[1], s[2])[0] != frames[2][(std::size_t(y) * w + x) * 3];
      }
  }
  EXPECT_EQ(0, changedCentreLuma[0]);
  EXPECT_GT(changedCentreLuma[1], 0);
}

// showWeights (the last argument) leaves Y, Cb, Cr: the centre rows' Cb is the centre's
// own; 0 converts to RGB. An odd y is refused without a write; alpha is never written.
TEST_F(DeinterlaceExports, BlockFlagDecidesTheConversionAndOddRowsAreRefused) {
  auto run = symbol<decltype(&deinterlaceFramesARGBBlock)>("deinterlaceFramesARGBBlock");
  ASSERT_NE(run, nullptr);
  const int w = 64, h = 48;
  const auto frames = panFrames(w, h, 4);
  const unsigned char* ptrs[5] = {frames[0].data(), frames[1].data(), frames[2].data(), frames[3].data(),
                                  frames[4].data()};
  const int steps[5] = {4 * w, 4 * w, 4 * w, 4 * w, 4 * w};
  for (int weights = 0; weights < 2; ++weights) {
    std::vector<std::uint8_t> out(std::size_t(4) * w * h, 7);
    ASSERT_EQ(1, run(ptrs, steps, -1, out.data(), 4 * w, w, h, 0, 0, w, h, 1, 1, 8.f, 0.2f, 3, 0.5f, weights));
    int ownCb = 0, alphaKept = 0;
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; ++x) {
        const std::size_t i = (std::size_t(y) * w + x) * 4;
        ownCb += zvtest::studioYCbCr(frames[2][i + 1], frames[2][i + 2], frames[2][i + 3])[1] == out[i + 2];
        alphaKept += out[i] == 7;
      }
    EXPECT_EQ(w * h / 2, alphaKept);
    if (weights)
      EXPECT_EQ(w * h / 2, ownCb);
    else
      EXPECT_LT(ownCb, w * h / 4);
  }
  std::vector<std::uint8_t> out(std::size_t(4) * w * h, 7);
  EXPECT_EQ(0, run(ptrs, steps, 0, out.data(), 4 * w, w, h, 0, 1, 16, 16, 1, 1, 8.f, 0.2f, 3, 0.5f, 0));
  EXPECT_EQ(0, run(ptrs, nullptr, 0, out.data(), 4 * w, w, h, 0, 0, 16, 16, 1, 1, 8.f, 0.2f, 3, 0.5f, 0));
  EXPECT_EQ(std::vector<std::uint8_t>(out.size(), 7), out);
}

// Each export with the library's primitive allocator failing from its first request: 0
// and every frame untouched.
struct FailureRow {
  std::string label;
  std::function<int(const zvtest::LoadedLibrary&, std::vector<std::vector<std::uint8_t>>&)> call;
};

class OutOfMemory : public DeinterlaceExports, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(OutOfMemory, ZeroAndTheFramesUntouched) {
  auto frames = panFrames(96, 96, 4);  // big enough for either layout; frames[4] receives the block
  const auto before = frames;
  library_.failPrimitiveAllocations(1000);
  const int result = GetParam().call(library_, frames);
  library_.failPrimitiveAllocations(0);
  EXPECT_EQ(0, result);
  EXPECT_TRUE(frames == before);
}

const float kErrorSigmas[2] = {1.0f, 1.0f};

INSTANTIATE_TEST_SUITE_P(
    Exports, OutOfMemory,
    ::testing::Values(
        FailureRow{"nine_field",
                   [](const auto& l, auto& f) {
                     unsigned char* const p[5] = {f[0].data(), f[1].data(), f[2].data(), f[3].data(), f[4].data()};
                     return l.template symbol<decltype(&deinterlaceFramesRGB)>("deinterlaceFramesRGB")(
                         p, 96, 96, 1, 1, 0, 20.f, 20.f, 4);
                   }},
        FailureRow{"core",
                   [](const auto& l, auto& f) {
                     unsigned char* const p[5] = {f[0].data(), f[1].data(), f[2].data(), f[3].data(), f[4].data()};
                     return l.template symbol<decltype(&deinterlaceCoreFramesRGB)>("deinterlaceCoreFramesRGB")(
                         p, 96, 96, 0, 1, 8.f, 0.2f, 0.5f, 3, 0.5f, kErrorSigmas, 0);
                   }},
        FailureRow{"argb_block",
                   [](const auto& l, auto& f) {
                     const unsigned char* p[5] = {f[0].data(), f[1].data(), f[2].data(), f[3].data(), f[0].data()};
                     const int steps[5] = {384, 384, 384, 384, 384};
                     return l.template symbol<decltype(&deinterlaceFramesARGBBlock)>("deinterlaceFramesARGBBlock")(
                         p, steps, 0, f[4].data(), 384, 96, 96, 16, 16, 32, 32, 1, 0, 8.f, 0.2f, 3, 0.5f, 0);
                   }}),
    zvtest::ParamName());

}  // namespace
