// Quality of the per-frame drivers on the test photographs, RGB PSNR against the
// photograph without 16 pixels at each edge; floors slightly below the measured figures.
// single2x: the photograph's even samples enlarged in place, beside a co-sited Lanczos-3
// doubling of the same half image. sharpen: the photograph blurred by a Gaussian of
// sigma 1, sharpened by sharpenRgb, beside the blurred input itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "drivers/sharpen_drivers.h"
#include "tests/rqlib/src/drivers/driver_frames.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "tools/video/video_sequences.h"

namespace {

using zvvideo::RgbFrame;

constexpr int kBorder = 16;

struct QualityRow {
  std::string label;
  std::string photo;
  int depth;
  float amount;
  double floor;
};

class Single2xQuality : public zvtest::VideoRevisionTestWithParam<QualityRow> {};

TEST_P(Single2xQuality, AtLeastTheMeasuredPsnr) {
  const QualityRow& r = GetParam();
  const RgbFrame truth = drivers_test::photo(r.photo, r.depth);
  RgbFrame half(truth.width / 2, truth.height / 2, r.depth);
  for (int y = 0; y < half.height; ++y)
    for (int x = 0; x < half.width; ++x)
      for (int c = 0; c < 3; ++c) half.at(x, y, c) = truth.at(2 * x, 2 * y, c);
  RgbFrame ours = drivers_test::callerFrame(half, truth.width, truth.height, 5);
  ASSERT_EQ(1, drivers_test::enlarge(ours, drivers_test::settings(r.amount, r.depth)));
  const double psnr = zvvideo::rgbPsnr(ours, truth, kBorder);
  const double lanczos = zvvideo::rgbPsnr(zvvideo::lanczos2x(half), truth, kBorder);
  std::printf("%s: ours %.2f dB, co-sited Lanczos-3 %.2f dB\n", r.label.c_str(), psnr, lanczos);
  EXPECT_GE(psnr, r.floor);
}

INSTANTIATE_TEST_SUITE_P(Photographs, Single2xQuality,
                         ::testing::Values(QualityRow{"astronaut_8bit", "astronaut.png", 8, 1.0f, 29.45},
                                           QualityRow{"astronaut_8bit_sharpened", "astronaut.png", 8, 1.3f, 29.15},
                                           QualityRow{"chelsea_8bit", "chelsea.png", 8, 1.0f, 32.3},
                                           QualityRow{"chelsea_8bit_sharpened", "chelsea.png", 8, 1.3f, 31.6},
                                           QualityRow{"astronaut_16bit", "astronaut.png", 16, 1.0f, 29.45},
                                           QualityRow{"chelsea_16bit_sharpened", "chelsea.png", 16, 1.3f, 32.1}),
                         zvtest::ParamName());

class SharpenQuality : public zvtest::VideoRevisionTestWithParam<QualityRow> {};

TEST_P(SharpenQuality, AtLeastTheMeasuredPsnr) {
  const QualityRow& r = GetParam();
  const RgbFrame truth = drivers_test::photo(r.photo, r.depth);
  const RgbFrame blurred = zvvideo::gaussianBlur(truth, 1.0);
  RgbFrame ours = blurred;
  drivers::SharpenSettings s;
  s.amount = r.amount;
  s.epsilon = 0.01;
  s.sigmaX = s.sigmaY = 1.0;
  s.edgeGain = 2.0;
  s.guideWeight = 0.02;
  int done;
  if (r.depth == 8) {
    std::vector<unsigned char> bytes(ours.samples.begin(), ours.samples.end());
    done = drivers::sharpenRgb(0, bytes.data(), 3 * ours.width, ours.width, ours.height, s);
    std::copy(bytes.begin(), bytes.end(), ours.samples.begin());
  } else {
    done = drivers::sharpenRgb(1, ours.samples.data(), 6 * ours.width, ours.width, ours.height, s);
  }
  ASSERT_EQ(1, done);
  const double psnr = zvvideo::rgbPsnr(ours, truth, kBorder);
  const double input = zvvideo::rgbPsnr(blurred, truth, kBorder);
  std::printf("%s: sharpened %.2f dB, blurred input %.2f dB\n", r.label.c_str(), psnr, input);
  EXPECT_GE(psnr, r.floor);
  EXPECT_GT(psnr, input + 2.5);
}

INSTANTIATE_TEST_SUITE_P(Photographs, SharpenQuality,
                         ::testing::Values(QualityRow{"astronaut_8bit", "astronaut.png", 8, 3.0f, 33.0},
                                           QualityRow{"chelsea_8bit", "chelsea.png", 8, 3.0f, 35.75},
                                           QualityRow{"astronaut_16bit", "astronaut.png", 16, 3.0f, 33.05}),
                         zvtest::ParamName());

}  // namespace
