// The candidate evaluators on photographs, the way the frame engine uses them: candidates
// kept per sample in a three-plane candidate set and blended. (a) The odd rows of a
// photograph refilled from directional deinterlace candidates beat the line average;
// (b) the new samples of a photograph decimated by 2 from directional 2x candidates beat
// the bilinear first estimate. PSNR over Y, Cb and Cr; floors below the measured figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "kernels/candidate_set.h"
#include "kernels/deinterlace_candidates.h"
#include "kernels/two_x_candidates.h"
#include "tests/support/photo_frames.h"

namespace {

using U8 = unsigned char;
using Planes = ImgBufP3<U8>;
using Bytes = ImgBuf<U8, 1>;

Planes planesOf(int w, int h, const std::function<int(int, int, int)>& sample) {
  Planes p;
  p.resize(w, h);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p.at(k, x, y) = U8(sample(k, x, y));
  return p;
}

Bytes planeOf(const Planes& p, int k) {
  Bytes out;
  out.resize(p.size);
  for (int y = 0; y < p.size.height; ++y)
    for (int x = 0; x < p.size.width; ++x) out.at(x, y) = p.at(k, x, y);
  return out;
}

int mean(int a, int b) {
  const int s = a + b;
  return (s + ((s >> 1) & 1)) >> 1;
}

// PSNR of `got` against `truth` over three planes of the region [x0, x1) x [y0, y1),
// got sampled through `at` (truth coordinates).
double psnr(const Planes& truth, const std::function<int(int, int, int)>& at, int x0, int y0, int x1, int y1) {
  double se = 0;
  long n = 0;
  for (int k = 0; k < 3; ++k)
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const double d = double(at(k, x, y)) - truth.at(k, x, y);
        se += d * d;
        ++n;
      }
  return 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
}

constexpr int kBlockSide = 32;

TEST(CandidatePhotoQuality, DirectionalDeinterlaceBeatsTheLineAverage) {
  const int w = 256, h = 256;
  const Planes truth = zvtest::photoYCbCr("astronaut.png", 128, 64, w, h);
  // The field: the even rows; missing row j lies between field rows j and j + 1.
  const int fh = h / 2, mh = fh - 1;
  const Planes field = planesOf(w, fh, [&](int k, int x, int y) { return truth.at(k, x, 2 * y); });
  const Planes lineAverage =
      planesOf(w, mh, [&](int k, int x, int y) { return mean(field.at(k, x, y), field.at(k, x, y + 1)); });
  Bytes fieldBlur = planeOf(field, 0), guide = planeOf(lineAverage, 0), work;
  fieldBlur.gaussSmooth(0.7f, 0.7f, work);
  guide.gaussSmooth(0.7f, 0.7f, work);

  Planes out;
  lineAverage.copyTo(out);
  const ImgSize block(kBlockSide, kBlockSide);
  Bytes err, err2;
  err.resize(block);
  err2.resize(block);
  work.resize(block);
  Planes value;
  value.resize(block);
  const int bx0 = 8, by0 = 0;
  int bx1 = bx0, by1 = by0;
  for (int by = by0; by + kBlockSide < fh; by += kBlockSide)
    for (int bx = bx0; bx + kBlockSide <= w - 8; bx += kBlockSide) {
      CCandidateSetP3 set(kBlockSide, kBlockSide, bx, by, 3, false, false);
      for (int m = -2; m <= 2; ++m) {
        evalDirCandidate(field, fieldBlur, guide, &block, 1.5f, 32, 64, 0, bx, by, bx + m, by, bx - m, by + 1, err,
                         err2, value, work);
        set.insert(err, value, &err2, 0, 2);
      }
      set.blendWeighted(12.0f, 0.1f, out, nullptr, 0, 2);
      bx1 = std::max(bx1, bx + kBlockSide), by1 = std::max(by1, by + kBlockSide);
    }
  // Missing row j is truth row 2 j + 1.
  double seLine = 0, seOurs = 0;
  long n = 0;
  for (int k = 0; k < 3; ++k)
    for (int j = by0; j < by1; ++j)
      for (int x = bx0; x < bx1; ++x) {
        const double t = truth.at(k, x, 2 * j + 1);
        seLine += (lineAverage.at(k, x, j) - t) * (lineAverage.at(k, x, j) - t);
        seOurs += (out.at(k, x, j) - t) * (out.at(k, x, j) - t);
        ++n;
      }
  const double line = 10 * std::log10(255.0 * 255.0 * double(n) / seLine);
  const double ours = 10 * std::log10(255.0 * 255.0 * double(n) / seOurs);
  std::printf("deinterlace candidates on astronaut: line average %.2f dB, candidates %.2f dB (+%.2f)\n", line, ours,
              ours - line);
  EXPECT_GT(ours - line, 0.4);  // measured +0.49 dB
}

TEST(CandidatePhotoQuality, Directional2xBeatsBilinear) {
  const int w = 256, h = 224;
  const Planes truth = zvtest::photoYCbCr("chelsea.png", 100, 40, w, h);
  const int sw = w / 2, sh = h / 2;
  const Planes src = planesOf(sw, sh, [&](int k, int x, int y) { return truth.at(k, 2 * x, 2 * y); });
  const auto s = [&](int k, int x, int y) { return int(src.at(k, std::min(x, sw - 1), std::min(y, sh - 1))); };
  // Bilinear first estimates of the phases (1, 0), (0, 1) and (1, 1).
  const Planes bil[3] = {
      planesOf(sw, sh, [&](int k, int x, int y) { return mean(s(k, x, y), s(k, x + 1, y)); }),
      planesOf(sw, sh, [&](int k, int x, int y) { return mean(s(k, x, y), s(k, x, y + 1)); }),
      planesOf(sw, sh,
               [&](int k, int x, int y) { return mean(mean(s(k, x, y), s(k, x + 1, y)), mean(s(k, x, y + 1), s(k, x + 1, y + 1))); })};
  // Pairs symmetric about the new position: P1 = (x, y) + d, P2 = (x, y) + phase - d.
  const int phase[3][2] = {{1, 0}, {0, 1}, {1, 1}};
  const int dirs[3][6][2] = {{{0, 0}, {0, 1}, {0, -1}, {-1, 0}, {-1, 1}, {-1, -1}},
                             {{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {1, -1}, {-1, -1}},
                             {{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {1, -1}, {-1, -1}}};
  Planes out[3];
  const ImgSize block(kBlockSide, kBlockSide);
  Bytes err, err2, work;
  err.resize(block);
  err2.resize(block);
  work.resize(block);
  Planes value;
  value.resize(block);
  const int b0 = 4;
  int bx1 = b0, by1 = b0;
  for (int p = 0; p < 3; ++p) {
    bil[p].copyTo(out[p]);
    for (int by = b0; by + kBlockSide <= sh - 4; by += kBlockSide)
      for (int bx = b0; bx + kBlockSide <= sw - 4; bx += kBlockSide) {
        CCandidateSetP3 set(kBlockSide, kBlockSide, bx, by, 2, false, false);
        for (const auto& d : dirs[p]) {
          evalDirCandidate2x(bil[p], src, 32, 64, bx, by, bx + d[0], by + d[1], bx + phase[p][0] - d[0],
                             by + phase[p][1] - d[1], err, value, err2, work);
          set.insert(err, value, &err2, 0, 1);
        }
        set.blendWeighted(10.0f, 1.0f, out[p], nullptr, 0, 1);
        bx1 = std::max(bx1, bx + kBlockSide), by1 = std::max(by1, by + kBlockSide);
      }
  }
  const auto assembled = [&](const Planes* phases) {
    return [&src, phases](int k, int x, int y) {
      const int px = x % 2, py = y % 2;
      if (px == 0 && py == 0) return int(src.at(k, x / 2, y / 2));
      return int(phases[px && py ? 2 : py ? 1 : 0].at(k, x / 2, y / 2));
    };
  };
  const double bilinear = psnr(truth, assembled(bil), 2 * b0, 2 * b0, 2 * bx1, 2 * by1);
  const double ours = psnr(truth, assembled(out), 2 * b0, 2 * b0, 2 * bx1, 2 * by1);
  std::printf("2x candidates on chelsea: bilinear %.2f dB, candidates %.2f dB (+%.2f)\n", bilinear, ours,
              ours - bilinear);
  EXPECT_GT(ours - bilinear, 0.03);  // measured +0.07 dB
}

}  // namespace
