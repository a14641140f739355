// The seven-frame 2x driver exports of the masking library, called through the loaded
// library: the four names are exported, an image that cannot be had answers 0 with the
// output untouched, refusals answer 0, and the luma driver's balance is the caller's array.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "rqdll/src/matuk/zvimatuk20.h"
#include "tests/support/engine_library.h"
#include "tests/support/param_names.h"

namespace {

// Calls the four seven-frame 2x exports on one shared set of buffers and settings and checks the
// return code together with the output bytes. Small wrappers bind each export to a Call and leave
// open just the centre index or the frame count, so a test row is a wrapper with one value chosen.
// The output starts as 0xA5 throughout, which is how a test tells an untouched image from a
// written one. The cases cover failed allocations, refused arguments and a missing neighbour
// frame.
constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;
constexpr int kWidth = 64, kHeight = 56;

class Sr2xSequenceExports : public zvtest::EngineLibraryTest<kLibraryPath> {};

TEST_F(Sr2xSequenceExports, TheFourNamesAreExported) {
  const auto names = zvtest::exportedNames(kLibraryPath);
  for (const char* name : {"sr2xFramesRGB", "sr2xBlurFramesRGB", "sr2xFramesARGBBlock", "sr2xLumaFramesARGBBlock"}) {
    EXPECT_TRUE(names.count(name)) << name;
    EXPECT_NE(symbol<void*>(name), nullptr) << name;
  }
}

// Seven frames of random bytes large enough for either layout, and a double-size output.
struct Call {
  // The frames vector holds pointers into these buffers. They stay valid while bytes grows,
  // because moving an inner vector keeps its storage, but a copied Call would still point into the
  // original, so pass it by reference.
  std::vector<std::vector<std::uint8_t>> bytes;
  std::vector<const unsigned char*> frames;
  // Bytes a row at four bytes a pixel, 4 * 64 = 256. The two ARGB wrappers pass it, while the RGB
  // wrappers pass no step.
  int steps[7];
  std::vector<std::uint8_t> output;
  float sigma[4] = {12, 12, 12, 12}, own[4] = {0.2f, 0.2f, 0.2f, 0.2f}, chroma[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float balance[4] = {0.5f, 0.5f, 0.5f, 0.5f}, spatial[4] = {1.2f, 1.2f, 1.2f, 1.2f};
  int lists[2] = {3, 3};

  // 16 bytes for each source pixel is twice the width, twice the height and four bytes a pixel:
  // 128 * 112 * 4 = 57344. Packed RGB output needs just three quarters of that.
  Call() : output(std::size_t(16) * kWidth * kHeight, 0xA5) {
    // The fixed seed gives every Call the same frames, so two calls in a test differ only in what
    // the test changes.
    std::mt19937 rng(11);
    for (int i = 0; i < 7; ++i) {
      bytes.emplace_back(std::size_t(4) * kWidth * kHeight);
      for (auto& b : bytes.back()) b = std::uint8_t(rng());
      frames.push_back(bytes.back().data());
      steps[i] = 4 * kWidth;
    }
  }
};

struct ExportRow {
  std::string label;
  std::function<int(const zvtest::LoadedLibrary&, Call&)> call;
};

int rgb(const zvtest::LoadedLibrary& l, Call& c, int centre) {
  return l.symbol<decltype(&sr2xFramesRGB)>("sr2xFramesRGB")(c.frames.data(), centre, kWidth, kHeight,
                                                             c.output.data(), c.sigma, c.own, 4, 0);
}
int blur(const zvtest::LoadedLibrary& l, Call& c, int centre) {
  return l.symbol<decltype(&sr2xBlurFramesRGB)>("sr2xBlurFramesRGB")(c.frames.data(), centre, kWidth, kHeight,
                                                                     c.output.data(), c.sigma, 1.5f, c.own, c.chroma,
                                                                     c.lists, c.balance, c.spatial, c.spatial, 0);
}
// The block starts at (8, 8) and is 40 x 40, so it ends before column and row 48, inside the 64 x
// 56 frame. The output step is 8 * 64 = 512 bytes, a doubled row of 128 pixels.
int argb(const zvtest::LoadedLibrary& l, Call& c, int count) {
  return l.symbol<decltype(&sr2xFramesARGBBlock)>("sr2xFramesARGBBlock")(
      c.frames.data(), c.steps, kWidth, kHeight, count, 8, 8, 40, 40, c.output.data(), 8 * kWidth, c.sigma, 1.5f,
      c.own, c.chroma, c.lists, c.balance, 0);
}
int luma(const zvtest::LoadedLibrary& l, Call& c, int count) {
  return l.symbol<decltype(&sr2xLumaFramesARGBBlock)>("sr2xLumaFramesARGBBlock")(
      c.frames.data(), c.steps, kWidth, kHeight, count, 8, 8, 40, 40, c.output.data(), 8 * kWidth, c.sigma, 1.5f,
      c.own, c.lists, c.balance, 0);
}

const std::vector<ExportRow> kCalls = {
    {"rgb", [](const auto& l, Call& c) { return rgb(l, c, 3); }},
    {"blur", [](const auto& l, Call& c) { return blur(l, c, 3); }},
    {"argb", [](const auto& l, Call& c) { return argb(l, c, 7); }},
    {"luma", [](const auto& l, Call& c) { return luma(l, c, 7); }},
};

class OutOfMemory : public Sr2xSequenceExports, public ::testing::WithParamInterface<ExportRow> {};

TEST_P(OutOfMemory, ZeroAndTheOutputUntouched) {
  Call c;
  library_.failPrimitiveAllocations(1000);
  const int result = GetParam().call(library_, c);
  // The failures are switched off before anything else runs, because the second call below has to
  // succeed.
  library_.failPrimitiveAllocations(0);
  EXPECT_EQ(0, result);
  EXPECT_TRUE(std::all_of(c.output.begin(), c.output.end(), [](std::uint8_t b) { return b == 0xA5; }));
  // With memory the same call runs and writes.
  Call again;
  // A fresh Call is used because an export may write into the caller's arrays, as the luma driver
  // does with its balance, and the first call must not shape the second.
  EXPECT_EQ(1, GetParam().call(library_, again));
  EXPECT_FALSE(std::all_of(again.output.begin(), again.output.end(), [](std::uint8_t b) { return b == 0xA5; }));
}

INSTANTIATE_TEST_SUITE_P(Exports, OutOfMemory, ::testing::ValuesIn(kCalls), zvtest::ParamName());

class Refused : public Sr2xSequenceExports, public ::testing::WithParamInterface<ExportRow> {};

TEST_P(Refused, ZeroAndTheOutputUntouched) {
  Call c;
  EXPECT_EQ(0, GetParam().call(library_, c));
  EXPECT_TRUE(std::all_of(c.output.begin(), c.output.end(), [](std::uint8_t b) { return b == 0xA5; }));
}

// Each row moves one value off the accepted case of centre 3 and count 7, on either side of it,
// and the last row keeps count 7 but takes away the centre frame.
INSTANTIATE_TEST_SUITE_P(
    Exports, Refused,
    ::testing::Values(ExportRow{"rgb_centre_2", [](const auto& l, Call& c) { return rgb(l, c, 2); }},
                      ExportRow{"blur_centre_4", [](const auto& l, Call& c) { return blur(l, c, 4); }},
                      ExportRow{"argb_count_6", [](const auto& l, Call& c) { return argb(l, c, 6); }},
                      ExportRow{"luma_count_8", [](const auto& l, Call& c) { return luma(l, c, 8); }},
                      ExportRow{"luma_no_centre",
                                [](const auto& l, Call& c) {
                                  c.frames[3] = nullptr;
                                  return luma(l, c, 7);
                                }}),
    zvtest::ParamName());

TEST_F(Sr2xSequenceExports, MissingNeighbourZeroesTheCallersBalance) {
  Call c;
  // A neighbour may be missing where the centre may not: the call still answers 1, but all four
  // balance values go from 0.5 to 0 in the caller's own array. A caller that reuses the array has
  // to set it again.
  c.frames[5] = nullptr;
  EXPECT_EQ(1, luma(library_, c, 7));
  for (float b : c.balance) EXPECT_EQ(0.0f, b);
}

}  // namespace
