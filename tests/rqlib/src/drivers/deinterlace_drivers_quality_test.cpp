// Quality of the whole-frame deinterlacing drivers on photographs: ten progressive field
// times (a still, or a pan of whole or several pixels a field time) interlaced top field
// first into five frames, the middle frame's centre field completed (even or odd), and its
// luma PSNR over the whole frame, edges included, beside the line average of that field.
// Floors slightly below the measured figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drivers/deinterlace_drivers.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "tests/support/sequence_planes.h"
#include "tools/video/video_sequences.h"

namespace {

using zvvideo::RgbFrame;

enum class Driver { NineField, Core };

struct QualityRow {
  std::string label;
  Driver driver;
  std::string photo;
  int dx, dy;      // pan per field time; 0, 0 a still
  int centreEven;  // the middle frame's even field (field time 4) or odd field (5)
  double floor;    // dB, whole frame
};

class DeinterlaceDriverQuality : public zvtest::VideoRevisionTestWithParam<QualityRow> {};

// The settings zvvideo's modes default to.
int deinterlace(Driver d, unsigned char* const frames[5], int w, int h, const drivers::FieldOrder& order) {
  if (d == Driver::NineField)
    return drivers::deinterlaceFramesRGB(frames, w, h, order, drivers::NineFieldSettings{0, 5.f, 0.5f, 4});
  DeinterlaceSettings s;
  s.sigma = 4.f;
  s.ownWeight = 0.2f;
  s.chromaWeight = 0.5f;
  s.listSize = 2;
  s.balance = 0.65f;
  s.dirErrorSigma = 2.f;
  s.motionErrorSigma = 2.f;
  return drivers::deinterlaceCoreFramesRGB(frames, w, h, order, s);
}

TEST_P(DeinterlaceDriverQuality, WholeFrameAboveTheLineAverage) {
  const QualityRow& r = GetParam();
  std::vector<RgbFrame> truth;
  if (r.dx == 0 && r.dy == 0)
    truth.assign(10, zvtest::photoPan(r.photo, 1, 0, 0, 8)[0]);
  else
    truth = zvtest::photoPan(r.photo, 10, r.dx, r.dy, 8);
  const std::vector<RgbFrame> interlaced = zvvideo::interlace(truth);
  const int w = interlaced[2].width, h = interlaced[2].height;
  std::vector<std::vector<unsigned char>> bytes;
  for (const RgbFrame& f : interlaced) bytes.emplace_back(f.samples.begin(), f.samples.end());
  unsigned char* const frames[5] = {bytes[0].data(), bytes[1].data(), bytes[2].data(), bytes[3].data(),
                                    bytes[4].data()};
  ASSERT_EQ(1, deinterlace(r.driver, frames, w, h, drivers::FieldOrder{r.centreEven, 1}));
  RgbFrame ours(w, h, 8);
  std::copy(bytes[2].begin(), bytes[2].end(), ours.samples.begin());
  const int parity = r.centreEven ? 0 : 1;
  const RgbFrame& progressive = truth[std::size_t(4 + parity)];
  const double psnr = zvvideo::lumaPsnr(ours, progressive, 0);
  const double lines = zvvideo::lumaPsnr(zvvideo::lineAverage(interlaced[2], parity), progressive, 0);
  std::printf("%s: %.2f dB, line average %.2f dB\n", r.label.c_str(), psnr, lines);
  EXPECT_GT(psnr, r.floor);
  EXPECT_GT(psnr, lines);
}

INSTANTIATE_TEST_SUITE_P(
    Photographs, DeinterlaceDriverQuality,
    ::testing::Values(QualityRow{"nine_field_still", Driver::NineField, "astronaut.png", 0, 0, 1, 36.2},
                      QualityRow{"nine_field_still_odd", Driver::NineField, "chelsea.png", 0, 0, 0, 38.7},
                      QualityRow{"nine_field_pan", Driver::NineField, "astronaut.png", 1, 1, 1, 32.65},
                      QualityRow{"nine_field_pan_odd", Driver::NineField, "astronaut.png", 2, 1, 0, 32.5},
                      QualityRow{"core_still", Driver::Core, "astronaut.png", 0, 0, 1, 35.0},
                      QualityRow{"core_still_odd", Driver::Core, "chelsea.png", 0, 0, 0, 35.85},
                      QualityRow{"core_pan", Driver::Core, "astronaut.png", 1, 1, 1, 32.4},
                      QualityRow{"core_pan_odd", Driver::Core, "astronaut.png", 2, 1, 0, 32.35}),
    zvtest::ParamName());

}  // namespace
