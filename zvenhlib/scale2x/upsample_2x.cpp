// Guided 2x up-sampling: the guide planes are split into their four 2x2 phase images, so
// every neighbour of a pass is a shift of a whole phase image by 0 or 1 column and row;
// each pass runs row by row (OpenMP over coarse rows) through small per-row kernels. With
// 8-bit data every product and sum is an integer below 2^24, so the float sums are exact
// and the thread count cannot change a bit.
#include "zvenhlib/scale2x/upsample_2x.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "zvutils/threading/parallel.h"

namespace upsample2x {

unsigned char tableWeight(int i, double sigma) {
  double v = 255.0 * std::exp(-double(i) / (2.0 * sigma));
  if (v < 1.4) v = 1.0;
  return static_cast<unsigned char>(v);
}

float knotWeight(float e, float sigma) {
  static const float kL[12] = {0.0f,       0.20118935f, 0.67671758f, 1.3758376f, 2.2761977f, 3.3635857f,
                               4.6277475f, 6.0607524f,  7.6561856f,  9.4086943f, 11.313708f, 13.367253f};
  float level[13], value[13];
  for (int i = 0; i < 12; ++i) {
    level[i] = kL[i] * 2.0f * sigma;
    value[i] = float(std::exp(-double(kL[i])));
  }
  level[12] = 131072.0f;
  value[12] = 1.7371918e-12f;
  if (!(e >= level[0])) return value[0];
  for (int i = 0; i < 12; ++i)
    if (e < level[i + 1]) {
      const double slope = (double(value[i + 1]) - value[i]) / (double(level[i + 1]) - level[i]);
      return float(value[i] + (e - level[i]) * slope);
    }
  return value[12];  // past the last knot: its value
}

}  // namespace upsample2x

namespace {

// Sample traits: 8-bit (saturating byte difference, table weight, rounded result) or float.
struct Bytes {
  using T = unsigned char;
  std::vector<unsigned char> table;
  Bytes(float sigma) : table(256) {
#pragma omp parallel for schedule(static)
    for (int i = 0; i < 256; ++i) table[i] = upsample2x::tableWeight(i, sigma);
  }
  static void addDifference(const T* a, const T* b, float* e, int n) {
    for (int i = 0; i < n; ++i) e[i] = std::min(255.0f, e[i] + float(a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]));
  }
  float weight(float e) const { return float(table[int(e)]); }
  static T result(float v) {
    const float r = std::nearbyint(v);
    return static_cast<T>(r <= 0.0f ? 0.0f : (r >= 255.0f ? 255.0f : r));
  }
  static T mean2(T a, T b) {
    const int v = a + b;
    return static_cast<T>((v + ((v >> 1) & 1)) >> 1);
  }
};

struct Floats {
  using T = float;
  float sigma;
  explicit Floats(float s) : sigma(s) {}
  static void addDifference(const T* a, const T* b, float* e, int n) {
    for (int i = 0; i < n; ++i) e[i] += std::fabs(a[i] - b[i]);
  }
  float weight(float e) const { return upsample2x::knotWeight(e, sigma); }
  static T result(float v) { return v; }
  static T mean2(T a, T b) { return 0.5f * (a + b); }
};

template <class T>
T* at(IMG<T, 1>& image, int x, int y) {
  return image.row(y) + x;
}

template <class Traits>
int upsample(IMG<typename Traits::T, 1>* coarse[], IMG<typename Traits::T, 1>* fine[], int imageCount,
             IMG<typename Traits::T, 1>* guide[], int guideCount, float sigma, int minGuides) {
  using T = typename Traits::T;
  using Image = GIMG<T>;
  if (imageCount < 1 || imageCount > 4 || guideCount < minGuides || guideCount > 4) return 0;
  if (!coarse || !fine || (guideCount > 0 && !guide)) return 0;
  for (int k = 0; k < imageCount; ++k)
    if (!coarse[k] || !fine[k]) return 0;
  for (int g = 0; g < guideCount; ++g)
    if (!guide[g]) return 0;
  const int w = std::min(coarse[0]->roiWidth, fine[0]->roiWidth / 2);
  const int h = std::min(coarse[0]->roiHeight, fine[0]->roiHeight / 2);
  const Traits traits(sigma);

  // Every work image before the first write: phase images P[b][a][g] and the centre results.
  std::unique_ptr<Image> phase[2][2][4], centre[4];
  if (w > 0 && h > 0) {
    for (int b = 0; b < 2; ++b)
      for (int a = 0; a < 2; ++a)
        for (int g = 0; g < guideCount; ++g) {
          // Zeroed: a guide smaller than the fine grid leaves defined samples.
          phase[b][a][g] = std::make_unique<Image>(w, h, zv::ImgAlloc::Guarded);
          for (int y = 0; y < h; ++y) std::fill_n(phase[b][a][g]->row(y), w, T(0));
        }
    for (int k = 0; k < imageCount; ++k) centre[k] = std::make_unique<Image>(w, h, zv::ImgAlloc::Guarded);
    for (int g = 0; g < guideCount; ++g) {
      const int rows = std::min(guide[g]->roiHeight / 2, h), cols = std::min(guide[g]->roiWidth / 2, w);
#pragma omp parallel for schedule(static)
      for (int y = 0; y < rows; ++y)
        for (int b = 0; b < 2; ++b)
          for (int a = 0; a < 2; ++a) {
            const T* src = at(*guide[g], a, 2 * y + b);
            T* dst = phase[b][a][g]->row(y);
            for (int x = 0; x < cols; ++x) dst[x] = src[2 * x];
          }
    }
  }

  // Even-even positions.
  for (int k = 0; k < imageCount; ++k) {
    const int rows = std::min(fine[k]->roiHeight / 2, coarse[k]->roiHeight);
    const int cols = std::min(fine[k]->roiWidth / 2, coarse[k]->roiWidth);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < rows; ++y) {
      const T* src = coarse[k]->row(y);
      T* dst = fine[k]->row(2 * y);
      for (int x = 0; x < cols; ++x) dst[2 * x] = src[x];
    }
  }
  if (w < 2 || h < 2) return 1;  // the passes cover nothing
  const int pw = w - 1, ph = h - 1;

  // Centre results that no pass computes: row h - 1 and column w - 1.
  for (int k = 0; k < imageCount; ++k) {
    for (int x = 0; x < pw; ++x)
      *at(*centre[k], x, h - 1) = Traits::mean2(*at(*coarse[k], x, h - 1), *at(*coarse[k], x + 1, h - 1));
    for (int y = 0; y < ph; ++y)
      *at(*centre[k], w - 1, y) = Traits::mean2(*at(*coarse[k], w - 1, y), *at(*coarse[k], w - 1, y + 1));
    *at(*centre[k], w - 1, h - 1) = *at(*coarse[k], w - 1, h - 1);
  }

  // A guide position (2x + ga, 2y + gb) relative to the pass row: phase (ga % 2, gb % 2)
  // shifted by (ga / 2, gb / 2).
  struct Neighbour {
    int ga, gb;          // guide offset in fine pixels from (2x, 2y)
    bool fromCentre;     // value from the centre results, else from the coarse image
    int vx, vy;          // value offset in coarse pixels
  };
  struct Pass {
    int selfA, selfB;    // guide offset of the pixel itself (and the fine position written)
    Neighbour n[4];
  };
  const Pass passes[3] = {
      {1, 1, {{0, 0, false, 0, 0}, {0, 2, false, 0, 1}, {2, 0, false, 1, 0}, {2, 2, false, 1, 1}}},
      {1, 2, {{0, 2, false, 0, 1}, {2, 2, false, 1, 1}, {1, 1, true, 0, 0}, {1, 3, true, 0, 1}}},
      {2, 1, {{2, 0, false, 1, 0}, {2, 2, false, 1, 1}, {1, 1, true, 0, 0}, {3, 1, true, 1, 0}}},
  };
  auto guideRow = [&](int g, int ga, int gb, int y) -> const T* {
    return at(*phase[gb % 2][ga % 2][g], ga / 2, y + gb / 2);
  };

  for (int p = 0; p < 3; ++p) {
    const Pass& pass = passes[p];
    zv::ExceptionCarrier carrier;
#pragma omp parallel
    {
      std::vector<float> difference, weight, weightSum, sums[4];
      carrier.run([&] {
        difference.resize(pw);
        weight.resize(pw);
        weightSum.resize(pw);
        for (int k = 0; k < imageCount; ++k) sums[k].resize(pw);
      });
#pragma omp for schedule(static)
      for (int y = 0; y < ph; ++y) {
        if (carrier.failed()) continue;
        std::fill(weightSum.begin(), weightSum.end(), 0.0f);
        for (int k = 0; k < imageCount; ++k) std::fill(sums[k].begin(), sums[k].end(), 0.0f);
        for (const Neighbour& n : pass.n) {
          std::fill(difference.begin(), difference.end(), 0.0f);
          for (int g = 0; g < guideCount; ++g)
            Traits::addDifference(guideRow(g, pass.selfA, pass.selfB, y), guideRow(g, n.ga, n.gb, y), difference.data(),
                                  pw);
          for (int x = 0; x < pw; ++x) weight[x] = traits.weight(difference[x]);
          for (int k = 0; k < imageCount; ++k) {
            const T* v = n.fromCentre ? at(*centre[k], n.vx, y + n.vy) : at(*coarse[k], n.vx, y + n.vy);
            for (int x = 0; x < pw; ++x) sums[k][x] += weight[x] * float(v[x]);
          }
          for (int x = 0; x < pw; ++x) weightSum[x] += weight[x];
        }
        for (int x = 0; x < pw; ++x) weightSum[x] = 1.0f / weightSum[x];
        for (int k = 0; k < imageCount; ++k) {
          const int rows = std::min(fine[k]->roiHeight / 2, ph), cols = std::min(fine[k]->roiWidth / 2, pw);
          T* out = p == 0 ? centre[k]->row(y) : nullptr;
          T* dst = y < rows ? at(*fine[k], pass.selfA, 2 * y + pass.selfB) : nullptr;
          for (int x = 0; x < pw; ++x) {
            const T r = Traits::result(sums[k][x] * weightSum[x]);
            if (out) out[x] = r;
            if (dst && x < cols) dst[2 * x] = r;
          }
        }
      }
    }
    carrier.rethrow();
  }

  for (int k = 0; k < imageCount; ++k) centre[k]->release();
  for (auto& byRow : phase)
    for (auto& byColumn : byRow)
      for (auto& image : byColumn)
        if (image) image->release();
  return 1;
}

}  // namespace

int CUpSampleZV2X(IMG<unsigned char, 1>* coarse[], IMG<unsigned char, 1>* fine[], int imageCount,
                  IMG<unsigned char, 1>* guide[], int guideCount, float sigma) {
  return upsample<Bytes>(coarse, fine, imageCount, guide, guideCount, sigma, 0);
}

int CUpSampleZV2X(IMG<float, 1>* coarse[], IMG<float, 1>* fine[], int imageCount, IMG<float, 1>* guide[],
                  int guideCount, float sigma) {
  return upsample<Floats>(coarse, fine, imageCount, guide, guideCount, sigma, 1);
}
