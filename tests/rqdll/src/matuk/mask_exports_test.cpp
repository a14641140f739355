// The mask editing and display exports built from their sources with the static
// libraries, so that the primitive layer's test switch reaches their primitives: a failed
// primitive fails the call.
#include "rqdll/src/matuk/zvimatuk20.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/failed_primitive.h"
#include "tests/support/param_names.h"

namespace {

constexpr int kW = 37, kH = 23, kAlphaStep = kW + 3, kDisplayStep = 4 * kW + 8;

// A mask with every class: cut, keep and open levels.
std::vector<std::uint8_t> maskPlane() {
  std::vector<std::uint8_t> m(std::size_t(kAlphaStep) * kH, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) m[std::size_t(y) * kAlphaStep + x] = std::uint8_t((x * 29 + y * 11) % 256);
  return m;
}

std::vector<std::uint8_t> picture() {
  std::vector<std::uint8_t> d(std::size_t(kDisplayStep) * kH);
  for (std::size_t i = 0; i < d.size(); ++i) d[i] = std::uint8_t(i * 7 + 3);
  return d;
}

struct MaskExportCase {
  const char* name;
  std::vector<std::uint8_t> (*initial)();  // the caller's buffer
  int (*run)(std::uint8_t* buffer);
};

const std::vector<std::uint8_t> kMask = maskPlane();
const std::uint8_t kBackground[3] = {10, 200, 90};

const MaskExportCase kCases[] = {
    {"scaleAlphaKeepSettled", maskPlane,
     [](std::uint8_t* alpha) { return zvScaleAlpha(alpha, kAlphaStep, kW, kH, 200, 40, 1); }},
    {"showKeep", picture,
     [](std::uint8_t* display) {
       return zvShowImageAlpha(display, kDisplayStep, kW, kH, kMask.data(), kAlphaStep, 200, 40, SHOW_KEEP,
                               kBackground);
     }},
    {"showOverlay", picture,
     [](std::uint8_t* display) {
       return zvShowImageAlpha(display, kDisplayStep, kW, kH, kMask.data(), kAlphaStep, 200, 40,
                               SHOW_TRIMAP_OVERLAY, nullptr);
     }},
    {"showMask", picture,
     [](std::uint8_t* display) {
       return zvShowImageAlpha(display, kDisplayStep, kW, kH, kMask.data(), kAlphaStep, 200, 40, SHOW_MASK,
                               nullptr);
     }},
};

class MaskExportFailure : public ::testing::TestWithParam<MaskExportCase> {};

// A primitive failing at the start, in the middle or at the end of the call fails it, with
// the caller's plane as it was or wholly written.
TEST_P(MaskExportFailure, AFailedPrimitiveFailsTheCall) {
  const MaskExportCase& c = GetParam();
  const std::vector<std::uint8_t> initial = c.initial();
  std::vector<std::uint8_t> buffer = initial;
  zvtest::FailedPrimitiveRun r;
  r.reset = [&] { buffer = initial; };
  r.run = [&] { return c.run(buffer.data()); };
  r.output = [&] { return buffer; };
  r.answerFor = zvtest::convertedAnswer;
  zvtest::expectFailedPrimitivesFail(r);
}

INSTANTIATE_TEST_SUITE_P(Exports, MaskExportFailure, ::testing::ValuesIn(kCases), zvtest::ParamName());

}  // namespace
