// Quality of the seven-frame 2x drivers on a pan over a photograph decimated by taking its
// even samples (the sampling the multi-frame algorithms reconstruct): the centre frame
// doubled with refinement comes closer to the photograph than the same drivers with every
// phase left at its interpolation (RGB PSNR without 48 pixels at each edge; floors slightly
// below the measured figures). A frame passed in the wrong order, the wrong centre or
// phases written to the wrong places loses the gain.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "drivers/sr2x_sequence_drivers.h"
#include "tests/rqlib/src/drivers/driver_frames.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "tools/video/video_sequences.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using zvvideo::RgbFrame;

constexpr int kBorder = 48;

// Frame k: the even samples of the photograph's crop at (x0 + k - 3, y0 + k - 3), w x h
// half-size pixels, as packed RGB and as ARGB; truth: the full-resolution crop at (x0, y0).
struct PointSampledPan {
  int width, height;
  std::vector<Bytes> rgb, argb;
  RgbFrame truth;

  PointSampledPan(const std::string& photoName, int x0, int y0, int w, int h)
      : width(w), height(h), truth(2 * w, 2 * h, 8) {
    const RgbFrame photo = drivers_test::photo(photoName, 8);
    for (int k = 0; k < drivers::kSequenceFrames; ++k) {
      Bytes packed(std::size_t(3) * w * h), four(std::size_t(4) * w * h, 0);
      for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
          for (int c = 0; c < 3; ++c) {
            const auto v = std::uint8_t(photo.at(x0 + k - 3 + 2 * j, y0 + k - 3 + 2 * i, c));
            packed[(std::size_t(i) * w + j) * 3 + c] = v;
            four[(std::size_t(i) * w + j) * 4 + 1 + c] = v;
          }
      rgb.push_back(std::move(packed));
      argb.push_back(std::move(four));
    }
    for (int y = 0; y < 2 * h; ++y)
      for (int x = 0; x < 2 * w; ++x)
        for (int c = 0; c < 3; ++c) truth.at(x, y, c) = photo.at(x0 + x, y0 + y, c);
  }
};

// The drivers' settings with one sigma for every phase.
struct Settings {
  float sigma[4], own[4] = {0.2f, 0.2f, 0.2f, 0.2f}, chroma[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float balance[4] = {0.5f, 0.5f, 0.5f, 0.5f}, blur[4] = {1.2f, 1.2f, 1.2f, 1.2f};
  int lists[2] = {3, 3}, keep[2] = {2, 4};
  explicit Settings(float s) : sigma{s, s, s, s} {}
  drivers::CoreP3Settings core() const { return {sigma, 1.0f, own, chroma, lists, balance, blur, blur, 0}; }
};

// The centre frame doubled by one driver (block drivers: 128 x 128 blocks over the frame).
RgbFrame doubledBy(const std::string& driver, const PointSampledPan& pan, float sigma) {
  const int w = pan.width, h = pan.height;
  Settings s(sigma);
  const unsigned char* frames[7];
  for (int k = 0; k < 7; ++k) frames[k] = (driver == "rgb" || driver == "blur" ? pan.rgb[k] : pan.argb[k]).data();
  RgbFrame out(2 * w, 2 * h, 8);
  if (driver == "rgb" || driver == "blur") {
    Bytes bytes(std::size_t(12) * w * h);
    const int done = driver == "rgb"
                         ? drivers::sr2xFramesRGB(frames, 3, w, h, bytes.data(), {s.sigma, s.own, 4, 0})
                         : drivers::sr2xBlurFramesRGB(frames, 3, w, h, bytes.data(), s.core());
    EXPECT_EQ(1, done);
    std::copy(bytes.begin(), bytes.end(), out.samples.begin());
    return out;
  }
  const int steps[7] = {4 * w, 4 * w, 4 * w, 4 * w, 4 * w, 4 * w, 4 * w};
  const drivers::ArgbSequence seq{frames, steps, w, h, 7};
  Bytes bytes(std::size_t(16) * w * h);
  for (int y = 0; y < h; y += 128)
    for (int x = 0; x < w; x += 128) {
      const drivers::ArgbBlockTarget block{x, y, 128, 128, bytes.data(), 8 * w};
      float balance[4] = {0.5f, 0.5f, 0.5f, 0.5f};
      EXPECT_EQ(1, driver == "argb" ? drivers::sr2xFramesARGBBlock(seq, block, s.core())
                                    : drivers::sr2xLumaFramesARGBBlock(seq, block, {s.sigma, 1.0f, s.own, s.keep,
                                                                                     balance, 0}));
    }
  for (std::size_t p = 0; p < out.samples.size() / 3; ++p)
    for (int c = 0; c < 3; ++c) out.samples[3 * p + c] = bytes[4 * p + 1 + c];
  return out;
}

struct QualityRow {
  std::string label;
  std::string driver;
  std::string photo;
  int x0, y0, w, h;
  double floor, gainFloor;
};

class Sr2xSequenceQuality : public zvtest::VideoRevisionTestWithParam<QualityRow> {};

TEST_P(Sr2xSequenceQuality, RefinementBeatsTheInterpolation) {
  const QualityRow& r = GetParam();
  const PointSampledPan pan(r.photo, r.x0, r.y0, r.w, r.h);
  const double refined = zvvideo::rgbPsnr(doubledBy(r.driver, pan, 12.0f), pan.truth, kBorder);
  const double plain = zvvideo::rgbPsnr(doubledBy(r.driver, pan, 0.0f), pan.truth, kBorder);
  std::printf("%s: refined %.2f dB, interpolation %.2f dB\n", r.label.c_str(), refined, plain);
  EXPECT_GE(refined, r.floor);
  EXPECT_GE(refined - plain, r.gainFloor);
}

INSTANTIATE_TEST_SUITE_P(
    Photographs, Sr2xSequenceQuality,
    ::testing::Values(QualityRow{"rgb_astronaut", "rgb", "astronaut.png", 64, 64, 192, 192, 30.2, 2.7},
                      QualityRow{"blur_astronaut", "blur", "astronaut.png", 64, 64, 192, 192, 29.85, 2.2},
                      QualityRow{"argb_astronaut", "argb", "astronaut.png", 64, 64, 192, 192, 30.25, 2.6},
                      QualityRow{"luma_astronaut", "luma", "astronaut.png", 64, 64, 192, 192, 30.05, 2.4},
                      QualityRow{"rgb_chelsea", "rgb", "chelsea.png", 40, 8, 192, 140, 32.4, 1.15},
                      QualityRow{"luma_chelsea", "luma", "chelsea.png", 40, 8, 192, 140, 32.1, 0.7}),
    zvtest::ParamName());

}  // namespace
