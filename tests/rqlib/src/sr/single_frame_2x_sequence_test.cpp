// Single-frame 2x on the video driver's test sequences: every frame of a photograph's pan
// (one sample a frame diagonally, so successive frames put the decimation grid on either
// parity of the photograph) decimated by the driver's smoothed co-sited halving, doubled
// back in YCbCr and scored by the driver's luma PSNR against the pan frame, beside the
// kernel interpolation alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sr/single_frame_2x.h"
#include "tests/support/param_names.h"
#include "tests/support/sequence_planes.h"

namespace {

constexpr int kBorder = 16;  // output samples left out along each edge

struct SequenceRow {
  std::string name;
  std::string photo;
  int depth;           // 8 or 16
  float sigma;         // phases (1, 0), (0, 1), (1, 1); phase (0, 0) keeps its interpolation
  float own;           // every phase's own weight
  double floor;        // least luma PSNR of any frame, dB
  double gainFloor;    // least mean change against the interpolation alone, dB
};
class SingleFrameSequenceTest : public ::testing::TestWithParam<SequenceRow> {};

// The four phases of one decimated frame interleaved into the doubled RGB frame.
template <class T>
zvvideo::RgbFrame doubled(const zvvideo::RgbFrame& half, float sigma, float own) {
  const ImgBufP3<T> src = zvtest::ycbcrPlanes<T>(half);
  ImgBufP3<T> out[4];
  for (auto& o : out) o.resize(src.size);
  const float sigmas[4] = {0.f, sigma, sigma, sigma}, owns[4] = {own, own, own, own};
  int result = 0;
  if constexpr (sizeof(T) == 1)
    result = upscale2xSingleFrame8u(src, out[0], out[1], out[2], out[3], sigmas, owns, 1);
  else
    result = upscale2xSingleFrame16s(src, out[0], out[1], out[2], out[3], sigmas, owns, 1);
  EXPECT_EQ(result, 1);
  return zvtest::rgbFrameOf(2 * half.width, 2 * half.height, half.depth, [&](int k, int x, int y) {
    return double(out[(x % 2) + 2 * (y % 2)].at(k, x / 2, y / 2));
  });
}

double framePsnr(const SequenceRow& row, const zvvideo::RgbFrame& truth, float sigma) {
  const zvvideo::RgbFrame half = zvvideo::coSitedHalf(truth);
  const zvvideo::RgbFrame result = row.depth == 8 ? doubled<unsigned char>(half, sigma, row.own)
                                                  : doubled<short>(half, sigma, row.own);
  return zvvideo::lumaPsnr(result, truth, kBorder);
}

TEST_P(SingleFrameSequenceTest, HoldsItsFloorOnEveryFrame) {
  const SequenceRow& row = GetParam();
  const auto pan = zvtest::photoPan(row.photo, 3, 1, 1, row.depth);
  double worst = 1e9, gain = 0.0;
  for (const zvvideo::RgbFrame& truth : pan) {
    const double plain = framePsnr(row, truth, 0.f), refined = framePsnr(row, truth, row.sigma);
    std::printf("%s: interpolation %.2f dB, refined %.2f dB\n", row.name.c_str(), plain, refined);
    worst = std::min(worst, refined);
    gain += (refined - plain) / double(pan.size());
  }
  EXPECT_GT(worst, row.floor);
  EXPECT_GT(gain, row.gainFloor);
}

// Measured (worst frame; mean change against the interpolation): astronaut 29.57 dB
// (+0.01), 16-bit 29.58 dB (+0.01) at sigma 6; chelsea 31.14 dB (-0.08), 16-bit 31.16 dB
// (-0.08) at sigma 4 and own weight 2. On this smoothed decimation the refinement only
// holds level: the interpolation kernel already suits it, and the neighbour clamp costs
// about 0.07 dB on the cat's fur.
INSTANTIATE_TEST_SUITE_P(
    Pans, SingleFrameSequenceTest,
    ::testing::Values(SequenceRow{"astronaut_8bit", "astronaut.png", 8, 6.f, 0.2f, 29.45, -0.05},
                      SequenceRow{"chelsea_8bit", "chelsea.png", 8, 4.f, 2.f, 31.05, -0.15},
                      SequenceRow{"astronaut_16bit", "astronaut.png", 16, 768.f, 0.2f, 29.45, -0.05},
                      SequenceRow{"chelsea_16bit", "chelsea.png", 16, 512.f, 2.f, 31.05, -0.15}),
    zvtest::ParamName());

}  // namespace
