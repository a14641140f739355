// The candidate filter's frame-sequence exports of the masking library, called through
// the loaded library: the three names are exported, the settings arrive in their order
// (the same frames as the driver called directly with one record), missing setting
// arrays are refused, and an image that cannot be had answers 0 with the frames untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "drivers/candidate_filter_drivers.h"
#include "rqdll/src/matuk/zvimatuk20.h"
#include "tests/support/engine_library.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"

namespace {

// The fixture takes the path as a template argument, which has to be a named object and not a
// string literal.
constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;
constexpr int kW = 48, kH = 40;

class CandidateFilterExports : public zvtest::EngineLibraryTest<kLibraryPath> {
private:
  // A member, so that it is in force before the test body starts and until it ends.
  zvtest::ImgBufRevisionScope revision_{kImgBufVideo};  // the direct calls run as the library does
};

TEST_F(CandidateFilterExports, TheThreeNamesAreExported) {
  // Checked in two ways: the name stands in the library's export list, and a lookup at run time
  // finds an address for it.
  const auto names = zvtest::exportedNames(kLibraryPath);
  for (const char* name : {"filterFramesRGB", "filterFramesARGBBlock", "filterFramesRGB16"}) {
    EXPECT_TRUE(names.count(name)) << name;
    EXPECT_NE(symbol<void*>(name), nullptr) << name;
  }
}

// Smooth frames moving one pixel a frame with a little noise, `sampleBytes` per pixel.
std::vector<std::vector<std::uint8_t>> movingFrames(int count, int pixelBytes, unsigned seed) {
  // The generator is seeded per call, so equal arguments give equal frames.
  std::mt19937 rng(seed);
  std::vector<std::vector<std::uint8_t>> frames;
  for (int k = 0; k < count; ++k) {
    std::vector<std::uint8_t> f(std::size_t(kW) * kH * pixelBytes);
    // x + k shifts the pattern: frame k + 1 has at x what frame k has at x + 1, apart from the
    // noise. The values stay within 128 ± 64, so the conversion to a byte cannot wrap.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int c = 0; c < pixelBytes; ++c)
          f[(std::size_t(y) * kW + x) * pixelBytes + c] =
              std::uint8_t(128 + 60 * std::sin(0.3 * (x + k) + 0.2 * y + c) + int(rng() % 9) - 4);
    frames.push_back(f);
  }
  return frames;
}

// The pointers borrow the frames' storage, so the vectors must outlive them and must not be
// resized. The reference is not const because the filter writes its result into the frames.
std::vector<unsigned char*> pointersTo(std::vector<std::vector<std::uint8_t>>& frames) {
  std::vector<unsigned char*> p;
  for (auto& f : frames) p.push_back(f.data());
  return p;
}

TEST_F(CandidateFilterExports, SettingsArriveInTheirOrder) {
  // Every setting gets a value of its own, so that two arguments swapped on the way would reach
  // the filter as different settings.
  const int keep[2] = {3, 5};
  const float errSigma[2] = {1.1f, 2.3f};
  CandidateFilterSettings s;
  s.sigma = 14.0f;
  s.amount = 1.3f;
  s.ownWeight = 0.3f;
  s.chroma = 0.7f;
  s.keep[0] = keep[0];
  s.keep[1] = keep[1];
  s.balance = 0.6f;
  s.errSigma[0] = errSigma[0];
  s.errSigma[1] = errSigma[1];

  // direct is a copy of the same input, so any difference after the two calls comes from the way
  // they were made.
  auto viaExport = movingFrames(5, 3, 1), direct = viaExport;
  auto pe = pointersTo(viaExport), pd = pointersTo(direct);
  auto rgb = symbol<decltype(&filterFramesRGB)>("filterFramesRGB");
  // Five frames go with the 2 passed here, three with the 1 passed in the later tests: 2n + 1.
  ASSERT_EQ(1, rgb(pe.data(), 2, kW, kH, 14.0f, 1.3f, 0.3f, 0.7f, keep, 0.6f, errSigma, 0));
  ASSERT_EQ(1, drivers::filterFramesRGB(pd.data(), 2, kW, kH, s));
  EXPECT_TRUE(viaExport == direct);

  auto argbExport = movingFrames(3, 4, 2), argbDirect = argbExport;
  auto ae = pointersTo(argbExport), ad = pointersTo(argbDirect);
  const int steps[3] = {4 * kW, 4 * kW, 4 * kW};
  // Both outputs start filled with 7 and are compared whole, so bytes that only one of the calls
  // writes show up as well.
  std::vector<std::uint8_t> outExport(std::size_t(4) * kW * kH, 7), outDirect = outExport;
  auto argb = symbol<decltype(&filterFramesARGBBlock)>("filterFramesARGBBlock");
  // This export has no errSigma argument, while the record given to the driver below has it set;
  // the outputs are expected to be equal all the same.
  ASSERT_EQ(1, argb(0, ae.data(), steps, kW, kH, 3, 8, 6, 24, 20, outExport.data(), 4 * kW, 14.0f, 1.3f, 0.3f, 0.7f,
                    keep, 0.6f, 0));
  // An array of pointers to mutable bytes does not convert to one of pointers to const bytes, so
  // the pointers are copied.
  std::vector<const unsigned char*> cd(ad.begin(), ad.end());
  ASSERT_EQ(1, drivers::filterFramesARGBBlock(0, cd.data(), steps, kW, kH, 3, 8, 6, 24, 20, outDirect.data(), 4 * kW,
                                              s));
  EXPECT_TRUE(outExport == outDirect);
  // Equality alone would also hold if neither call had written anything.
  EXPECT_FALSE(outExport == std::vector<std::uint8_t>(outExport.size(), 7));
}

TEST_F(CandidateFilterExports, MissingSettingArraysAreRefused) {
  auto frames = movingFrames(3, 3, 3);
  const auto before = frames;
  auto p = pointersTo(frames);
  const int keep[2] = {2, 4};
  const float errSigma[2] = {1.2f, 1.2f};
  auto rgb = symbol<decltype(&filterFramesRGB)>("filterFramesRGB");
  // One array is missing at a time, so each has to be refused by itself.
  EXPECT_EQ(0, rgb(p.data(), 1, kW, kH, 12.0f, 1.0f, 0.2f, 0.5f, nullptr, 0.5f, errSigma, 0));
  EXPECT_EQ(0, rgb(p.data(), 1, kW, kH, 12.0f, 1.0f, 0.2f, 0.5f, keep, 0.5f, nullptr, 0));
  auto argb = symbol<decltype(&filterFramesARGBBlock)>("filterFramesARGBBlock");
  const int steps[3] = {3 * kW, 3 * kW, 3 * kW};
  std::vector<std::uint8_t> out(std::size_t(4) * kW * kH, 7);
  EXPECT_EQ(0, argb(0, p.data(), steps, kW, kH, 3, 0, 0, 8, 8, out.data(), 4 * kW, 12.0f, 1.0f, 0.2f, 0.5f, nullptr,
                    0.5f, 0));
  EXPECT_TRUE(frames == before);
}

// Each export with the library's primitive allocator failing from its first request.
struct FailureRow {
  std::string label;
  // The rows are built before a fixture exists, so the library, the frame pointers and the output
  // arrive as arguments when the test runs.
  std::function<int(const zvtest::LoadedLibrary&, std::vector<unsigned char*>&, std::vector<std::uint8_t>&)> call;
};

class OutOfMemory : public CandidateFilterExports, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(OutOfMemory, ZeroAndTheFramesUntouched) {
  // Six bytes a pixel hold three 16-bit samples; the 8-bit exports use only the front part of each
  // frame.
  auto frames = movingFrames(3, 6, 9);  // room for 16-bit RGB and ARGB pixels
  std::vector<std::uint8_t> out(std::size_t(4) * kW * kH, 7);
  const auto before = frames;
  const auto outBefore = out;
  auto p = pointersTo(frames);
  // Armed only after the buffers and their copies are made, directly before the call under test.
  library_.failPrimitiveAllocations(1000);
  const int result = GetParam().call(library_, p, out);
  library_.failPrimitiveAllocations(0);
  EXPECT_EQ(0, result);
  EXPECT_TRUE(frames == before);
  EXPECT_TRUE(out == outBefore);
}

// At namespace scope because the lambdas below capture nothing and run long after the table is
// built.
const int kKeep[2] = {2, 4};
const float kErrSigma[2] = {1.2f, 1.2f};
const int kSteps[3] = {4 * kW, 4 * kW, 4 * kW};

INSTANTIATE_TEST_SUITE_P(
    Exports, OutOfMemory,
    ::testing::Values(
        FailureRow{"rgb",
                   [](const auto& l, auto& p, auto&) {
                     // l has a deduced type, so the word template is needed for the < after symbol
                     // to be read as a template argument list.
                     return l.template symbol<decltype(&filterFramesRGB)>("filterFramesRGB")(
                         p.data(), 1, kW, kH, 12.0f, 1.5f, 0.2f, 0.5f, kKeep, 0.5f, kErrSigma, 0);
                   }},
        FailureRow{"argb",
                   [](const auto& l, auto& p, auto& out) {
                     return l.template symbol<decltype(&filterFramesARGBBlock)>("filterFramesARGBBlock")(
                         0, p.data(), kSteps, kW, kH, 3, 4, 4, 16, 16, out.data(), 4 * kW, 12.0f, 1.5f, 0.2f, 0.5f,
                         kKeep, 0.5f, 0);
                   }},
        FailureRow{"rgb16",
                   [](const auto& l, auto& p, auto&) {
                     std::vector<short*> s;
                     // The frames are kept as bytes for all rows; this export takes the same
                     // storage as 16-bit samples.
                     for (unsigned char* f : p) s.push_back(reinterpret_cast<short*>(f));
                     return l.template symbol<decltype(&filterFramesRGB16)>("filterFramesRGB16")(
                         s.data(), 1, kW, kH, 0.f, 0.f, 0.f, 0.f, nullptr, 0.f, nullptr, 0);
                   }}),
    zvtest::ParamName());

}  // namespace
