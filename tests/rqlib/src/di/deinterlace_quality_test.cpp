// Deinterlace core on the video driver's test sequences: a photograph's pan interlaced,
// the nine fields around a top field cut into blocks with a
// 32-sample margin, each block's missing lines made by the core and put together. Scored
// by the luma PSNR of the missing lines against the progressive frame, beside the line
// average of the centre field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "di/deinterlace_core.h"
#include "tests/support/param_names.h"
#include "tests/support/sequence_planes.h"

namespace {

using U8 = unsigned char;

constexpr int kMargin = 32;
constexpr int kTileW = 128, kTileH = 64;  // block regions
constexpr int kCentre = 4;                // the centre field's time (a top field)

enum class Member { Byte, Short, Planes };

struct QualityRow {
  std::string name;
  std::string photo;
  Member member;
  int dx, dy;  // pan motion per frame
  float sigma, own, balance;
  int listSize;
  double floor;      // least PSNR of the missing lines, dB
  double gainFloor;  // least change against the line average, dB
};
class DeinterlaceQualityTest : public ::testing::TestWithParam<QualityRow> {};

template <class T>
int planeCount(const ImgBuf<T, 1>&) {
  return 1;
}
int planeCount(const ImgBufP3<U8>&) { return 3; }
template <class T>
T sampleOf(const ImgBuf<T, 1>& p, int, int x, int y) {
  return p.at(x, y);
}
U8 sampleOf(const ImgBufP3<U8>& p, int k, int x, int y) { return p.at(k, x, y); }
template <class T>
T& sampleRef(ImgBuf<T, 1>& p, int, int x, int y) {
  return p.at(x, y);
}
U8& sampleRef(ImgBufP3<U8>& p, int k, int x, int y) { return p.at(k, x, y); }

// Rows of one parity of a plane-kind record.
template <class Field>
Field rowsOf(const Field& frame, int parity) {
  Field out;
  const int w = frame.size.width, h = frame.size.height / 2;
  out.resize(ImgSize(w, h));
  for (int k = 0; k < planeCount(frame); ++k)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) sampleRef(out, k, x, y) = sampleOf(frame, k, x, 2 * y + parity);
  return out;
}

// Crop (x, y, w, h) of a record.
template <class Field>
Field crop(const Field& f, int x0, int y0, int w, int h) {
  Field out;
  out.resize(ImgSize(w, h));
  for (int k = 0; k < planeCount(f); ++k)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) sampleRef(out, k, x, y) = sampleOf(f, k, x0 + x, y0 + y);
  return out;
}

template <class Field>
Field frameOf(const zvvideo::RgbFrame& f) {
  if constexpr (std::is_same_v<Field, ImgBufP3<U8>>)
    return zvtest::ycbcrPlanes<U8>(f);
  else if constexpr (std::is_same_v<Field, ImgBuf<short, 1>>)
    return zvtest::lumaPlane<short>(f);
  else
    return zvtest::lumaPlane<U8>(f);
}

// Luma PSNR of the missing lines over the block regions, peak the depth's largest.
template <class Field>
double missingPsnr(const Field& made, const Field& truth, double peak) {
  double se = 0;
  long n = 0;
  for (int y = kMargin; y < made.size.height - kMargin; ++y)
    for (int x = kMargin; x < made.size.width - kMargin; ++x) {
      const double d = double(sampleOf(made, 0, x, y)) - double(sampleOf(truth, 0, x, y));
      se += d * d;
      ++n;
    }
  return 10.0 * std::log10(peak * peak / (se / double(n)));
}

template <class Field>
void measure(const QualityRow& row, int depth, double peak) {
  const auto pan = zvtest::photoPan(row.photo, 2 * kCentre + 1 + 1, row.dx, row.dy, depth);
  const auto interlaced = zvvideo::interlace(pan);
  // Field t: the even rows of interlaced frame t / 2 for even t, its odd rows for odd t.
  std::vector<Field> field;
  for (int t = 0; t <= 2 * kCentre; ++t) field.push_back(rowsOf(frameOf<Field>(interlaced[std::size_t(t / 2)]), t % 2));
  const Field truth = rowsOf(frameOf<Field>(pan[kCentre]), 1);
  const Field& f0 = field[kCentre];
  const int w = f0.size.width, h = f0.size.height;

  DeinterlaceSettings s;
  s.sigma = row.sigma;
  s.ownWeight = row.own;
  s.listSize = row.listSize;
  s.balance = row.balance;
  s.chromaWeight = 0.5f;
  s.dirErrorSigma = 1.f;
  s.motionErrorSigma = 1.f;

  Field made, average, current;
  made.resize(f0.size);
  for (int by = kMargin; by < h - kMargin; by += kTileH)
    for (int bx = kMargin; bx < w - kMargin; bx += kTileW) {
      const int rw = std::min(kTileW, w - kMargin - bx), rh = std::min(kTileH, h - kMargin - by);
      std::vector<Field> blocks;
      for (int t = 0; t <= 2 * kCentre; ++t)
        blocks.push_back(crop(field[std::size_t(t)], bx - kMargin, by - kMargin, rw + 2 * kMargin, rh + 2 * kMargin));
      // F0, F-1 .. F-4, F+1 .. F+4.
      FieldBlock<Field> fb{};
      fb.f[0] = &blocks[kCentre];
      for (int j = 1; j <= 4; ++j) {
        fb.f[j] = &blocks[std::size_t(kCentre - j)];
        fb.f[4 + j] = &blocks[std::size_t(kCentre + j)];
      }
      Field missing;
      int result = 0;
      if constexpr (std::is_same_v<Field, ImgBufP3<U8>>)
        result = deinterlaceCoreP3(fb, current, missing, s);
      else
        result = deinterlaceCore(fb, current, missing, s);
      ASSERT_EQ(result, 1);
      for (int k = 0; k < planeCount(made); ++k)
        for (int y = 0; y < rh; ++y)
          for (int x = 0; x < rw; ++x)
            sampleRef(made, k, bx + x, by + y) = sampleOf(missing, k, kMargin + x, kMargin + y);
    }
  // The line average of the centre field's luma, rounded.
  average.resize(f0.size);
  for (int y = 0; y + 1 < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sum = int(sampleOf(f0, 0, x, y)) + int(sampleOf(f0, 0, x, y + 1));
      sampleRef(average, 0, x, y) = decltype(sampleOf(f0, 0, 0, 0))((sum + ((sum >> 1) & 1)) >> 1);
    }
  const double ours = missingPsnr(made, truth, peak), base = missingPsnr(average, truth, peak);
  std::printf("%s: line average %.2f dB, core %.2f dB\n", row.name.c_str(), base, ours);
  EXPECT_GT(ours, row.floor);
  EXPECT_GT(ours - base, row.gainFloor);
}

TEST_P(DeinterlaceQualityTest, HoldsItsFloors) {
  const QualityRow& row = GetParam();
  if (row.member == Member::Byte) measure<ImgBuf<U8, 1>>(row, 8, 255.0);
  if (row.member == Member::Short) measure<ImgBuf<short, 1>>(row, 16, 32767.0);
  if (row.member == Member::Planes) measure<ImgBufP3<U8>>(row, 8, 255.0);
}

// Measured (missing lines, luma; line average beside): a pan of one sample a frame on both
// axes puts every missing line between the rows of all nine fields, so only directional
// candidates can help: astronaut 30.25 / 30.26 / 30.60 dB (8-bit, 16-bit, three planes;
// line average 30.00), chelsea 30.81 / 30.63 / 30.79 dB (line average 31.16). At this
// vertical speed (one frame row a field) the fields moved back by the motion found hold
// the current field's own rows: the motion candidates are line repeats (27.3 dB on
// chelsea), and they agree with the fields around them as well as a true match does, so
// they take full weights; on chelsea's fur that costs more than the directional
// candidates gain. With directional candidates only (balance 0) the core stays above the
// line average: chelsea 31.18 / 31.20 / 31.29 dB; with motion candidates only (balance 1)
// 30.77 / 30.61 / 30.76 dB.
// Motion that brings the missing lines into the neighbours (one sample across, or two on
// both axes) is followed: astronaut 39.89 / 40.07 / 38.61 dB (29.97), chelsea 38.37 /
// 38.23 / 37.17 dB (31.12). Sigma 4 (x 128.5 in 16 bits), own weight 0.2, balance 0.65,
// two entries a pixel.
INSTANTIATE_TEST_SUITE_P(
    Pans, DeinterlaceQualityTest,
    ::testing::Values(QualityRow{"astronaut_11_8bit", "astronaut.png", Member::Byte,
                                 1, 1, 4.f, 0.2f, 0.65f, 2, 30.15, 0.15},
                      QualityRow{"astronaut_11_16bit", "astronaut.png", Member::Short,
                                 1, 1, 514.f, 0.2f, 0.65f, 2, 30.15, 0.15},
                      QualityRow{"astronaut_11_planes", "astronaut.png", Member::Planes,
                                 1, 1, 4.f, 0.2f, 0.65f, 2, 30.5, 0.5},
                      QualityRow{"astronaut_10_8bit", "astronaut.png", Member::Byte,
                                 1, 0, 4.f, 0.2f, 0.65f, 2, 39.7, 9.7},
                      QualityRow{"astronaut_10_16bit", "astronaut.png", Member::Short,
                                 1, 0, 514.f, 0.2f, 0.65f, 2, 39.9, 9.9},
                      QualityRow{"astronaut_10_planes", "astronaut.png", Member::Planes,
                                 1, 0, 4.f, 0.2f, 0.65f, 2, 38.4, 8.4},
                      QualityRow{"chelsea_11_8bit", "chelsea.png", Member::Byte,
                                 1, 1, 4.f, 0.2f, 0.65f, 2, 30.7, -0.45},
                      QualityRow{"chelsea_11_16bit", "chelsea.png", Member::Short,
                                 1, 1, 514.f, 0.2f, 0.65f, 2, 30.5, -0.65},
                      QualityRow{"chelsea_11_planes", "chelsea.png", Member::Planes,
                                 1, 1, 4.f, 0.2f, 0.65f, 2, 30.7, -0.47},
                      QualityRow{"chelsea_11_directional_8bit", "chelsea.png", Member::Byte,
                                 1, 1, 4.f, 0.2f, 0.0f, 2, 31.1, 0.0},
                      QualityRow{"chelsea_11_directional_16bit", "chelsea.png", Member::Short,
                                 1, 1, 514.f, 0.2f, 0.0f, 2, 31.1, 0.0},
                      QualityRow{"chelsea_11_directional_planes", "chelsea.png", Member::Planes,
                                 1, 1, 4.f, 0.2f, 0.0f, 2, 31.2, 0.1},
                      QualityRow{"chelsea_22_8bit", "chelsea.png", Member::Byte,
                                 2, 2, 4.f, 0.2f, 0.65f, 2, 38.2, 7.1},
                      QualityRow{"chelsea_22_16bit", "chelsea.png", Member::Short,
                                 2, 2, 514.f, 0.2f, 0.65f, 2, 38.1, 6.95},
                      QualityRow{"chelsea_22_planes", "chelsea.png", Member::Planes,
                                 2, 2, 4.f, 0.2f, 0.65f, 2, 37.0, 5.9}),
    zvtest::ParamName());

}  // namespace
