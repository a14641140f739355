// The fixed-point Laplacian pyramid: reduce by the 5x5 kernel at the even positions of an
// edge-replicated copy (32-bit sums, >> 14), expand by zero insertion and the same kernel
// / 4096 as the image library's integer filter computes it (summing only the taps on
// coarse samples), bands by saturating subtraction.
#include "zvenhlib/pyramid/pyramid_lap16s.h"

#include <algorithm>
#include <cstdint>

#include "platform/ipp/ipp_core.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

const int kPyramidKernel16s[25] = {
    41,  205,  328,  205,  41,   //
    205, 1024, 1638, 1024, 205,  //
    328, 1638, 2620, 1638, 328,  //
    205, 1024, 1638, 1024, 205,  //
    41,  205,  328,  205,  41,   //
};

namespace {

// Below this many samples a level is done on the calling thread: a thread team costs more
// than it saves there (and much more on a loaded machine).
constexpr std::int64_t kParallelSamples = std::int64_t(1) << 18;

// body(i) for i < n, across the OpenMP threads when the image has `samples` samples or more.
template <class Body>
void forRows(int n, std::int64_t samples, Body&& body) {
  if (samples < kParallelSamples) {
    for (int i = 0; i < n; ++i) body(i);
  } else {
    zv::parallelFor(0, n, body);
  }
}

// Extent of the coarse samples that map into a fine axis of `fine` samples.
inline int usedCoarse(int fine, int coarse) { return fine < 2 * coarse ? fine / 2 : coarse; }

// One output row of the reduce: out[c] = (sum_ij K(i,j) P(2r+i, 2c+j)) >> 14 for c < cols,
// from the five padded rows. Each row is split into even and odd samples first, so every
// tap reads contiguous values.
void reduceRow(const short* const rows[5], int cols, short* out, std::vector<std::int32_t>& even,
               std::vector<std::int32_t>& odd, std::vector<std::int32_t>& acc) {
  std::fill(acc.begin(), acc.begin() + cols, 0);
  for (int i = 0; i < 5; ++i) {
    const short* p = rows[i];
    for (int k = 0; k < cols + 2; ++k) even[k] = p[2 * k];
    for (int k = 0; k < cols + 1; ++k) odd[k] = p[2 * k + 1];
    const int* K = kPyramidKernel16s + 5 * i;
    for (int c = 0; c < cols; ++c)
      acc[c] += K[0] * even[c] + K[1] * odd[c] + K[2] * even[c + 1] + K[3] * odd[c + 1] + K[4] * even[c + 2];
  }
  // A convex combination of 16-bit samples: the floor fits 16 bits.
  for (int c = 0; c < cols; ++c) out[c] = short(acc[c] >> 14);
}

// One row y of the expansion. Of the 5x5 window over the zero-inserted frame only the taps
// on coarse samples count: rows i = y (mod 2) and, per output column x, columns j = x (mod 2).
// The kernel is symmetric, so per coarse column three sums of its rows' samples serve every
// output: S_j[c] = sum_i K(i, j) coarse(r_i, c) for j = 0, 1, 2, then x = 2c takes
// S_0[c - 1] + S_2[c] + S_0[c + 1] and x = 2c + 1 takes S_1[c] + S_1[c + 1]. The integer sum
// is the filter's own (the zeros add nothing); it is rounded half to even from 2^12 and
// saturated as the image library's integer filter does. sums holds 3 x span zeros on entry
// outside coarse columns 0 .. cols - 1 (index c + 1), as it leaves them.
void expandRow(const GIMG<short>& coarse, int rows, int cols, int y, short* out, int w, std::int32_t* sums,
               int span) {
  std::int32_t* __restrict s0 = sums + 1;
  std::int32_t* __restrict s1 = sums + span + 1;
  std::int32_t* __restrict s2 = sums + 2 * span + 1;
  for (int c = 0; c < cols; ++c) s0[c] = s1[c] = s2[c] = 0;
  // Window row i sits on frame row y + i - 2, a coarse row r when that is 2r.
  for (int i = y % 2; i < 5; i += 2) {
    const int r = (y + i - 2) / 2;
    if (y + i - 2 < 0 || r >= rows) continue;
    const short* __restrict src = coarse.row(r);
    const int* K = kPyramidKernel16s + 5 * i;
    const std::int32_t k0 = K[0], k1 = K[1], k2 = K[2];
    for (int c = 0; c < cols; ++c) {
      const std::int32_t v = src[c];
      s0[c] += k0 * v;
      s1[c] += k1 * v;
      s2[c] += k2 * v;
    }
  }
  const auto round = [](std::int32_t x) {
    const std::int32_t q = (x + 2047 + ((x >> 12) & 1)) >> 12;
    return short(std::clamp<std::int32_t>(q, -32768, 32767));
  };
  const int pairs = w / 2;
  for (int c = 0; c < pairs; ++c) {
    out[2 * c] = round(s0[c - 1] + s2[c] + s0[c + 1]);
    out[2 * c + 1] = round(s1[c] + s1[c + 1]);
  }
  if (w % 2) out[w - 1] = round(s0[pairs - 1] + s2[pairs] + s0[pairs + 1]);
}

}  // namespace

std::vector<int> expandStrips(int rows) {
  if (rows < 32) return {rows};
  const int q = rows / 4;
  return {q, q, q, rows - 3 * q};
}

void expand2x(GIMG<short>* coarse, GIMG<short>* fine) {
  const int w = fine->roiWidth, h = fine->roiHeight;
  if (w <= 0 || h <= 0) return;
  const int cols = usedCoarse(w, coarse->roiWidth), rows = usedCoarse(h, coarse->roiHeight);
  const std::vector<int> strips = expandStrips(h);
  std::vector<int> first(strips.size(), 0);
  for (std::size_t s = 1; s < strips.size(); ++s) first[s] = first[s - 1] + strips[s - 1];
  // Coarse columns -1 .. w / 2 + 1 of the three column sums, those outside 0 .. cols - 1 zero.
  const int span = w / 2 + 3;
  forRows(int(strips.size()), std::int64_t(w) * h, [&](int s) {
    std::vector<std::int32_t> sums(3 * std::size_t(span), 0);
    for (int y = first[s]; y < first[s] + strips[s]; ++y)
      expandRow(*coarse, rows, cols, y, fine->row(y), w, sums.data(), span);
  });
  fine->status = ippStsNoErr;
}

void reduce2xLap(GIMG<short>* fine, GIMG<short>* coarse) {
  const int w = fine->roiWidth, h = fine->roiHeight;
  if (w <= 0 || h <= 0) return;
  const int cols = usedCoarse(w, coarse->roiWidth), rows = usedCoarse(h, coarse->roiHeight);
  {
    GIMG<short> padded(w + 4, h + 4);
    zv::checkIpp(padded.status = ippiCopy_16s_C1R(fine->data, fine->step, padded.row(2) + 2, padded.step, {w, h}));
    padded.replicateBorder(2, 2, 2, 2);
    forRows(rows, std::int64_t(w) * h, [&](int r) {
      std::vector<std::int32_t> even(cols + 2), odd(cols + 1), acc(cols);
      const short* const taps[5] = {padded.row(2 * r), padded.row(2 * r + 1), padded.row(2 * r + 2),
                                    padded.row(2 * r + 3), padded.row(2 * r + 4)};
      reduceRow(taps, cols, coarse->row(r), even, odd, acc);
    });
  }
  GIMG<short> expanded(w, h);
  expand2x(coarse, &expanded);
  zv::checkIpp(fine->status = ippiSub_16s_C1IRSfs(expanded.data, expanded.step, fine->data, fine->step, {w, h}, 0));
}

PyramidLap16s::PyramidLap16s(GIMG<short>* plane, int n) : plane_(plane) {
  if (n > kMaxLevels || n < 0 || !plane) {
    levels_ = -1;
    return;
  }
  int w = plane->roiWidth, h = plane->roiHeight;
  int built = 0;
  for (int k = 1; k <= n; ++k) {
    w /= 2;
    h /= 2;
    if (w <= 0 || h <= 0) break;  // an empty level would reach the filters
    owned_[k] = std::make_unique<GIMG<short>>(w, h);
    built = k;
  }
  levels_ = built;
  for (int k = 1; k <= built; ++k) reduce2xLap(level(k - 1), level(k));
}

PyramidLap16s::~PyramidLap16s() = default;

GIMG<short>* PyramidLap16s::level(int k) const {
  if (k < 0 || k > levels_) return nullptr;
  return k == 0 ? plane_ : owned_[k].get();
}

int PyramidLap16s::expandLevel(GIMG<short>* out, int k) {
  const int m = std::min(levels_, k);
  if (m <= 0 || !out) return 0;
  const GIMG<short>* above = level(m - 1);
  if (out->roiWidth != above->roiWidth || out->roiHeight != above->roiHeight) return 0;
  expand2x(level(m), out);
  return m - 1;
}

int PyramidLap16s::collapseLevel() {
  if (levels_ <= 0) return 0;
  const int n = levels_;
  GIMG<short>* above = level(n - 1);
  GIMG<short> expanded(above->roiWidth, above->roiHeight);
  expand2x(level(n), &expanded);
  zv::checkIpp(above->status = ippiAdd_16s_C1IRSfs(expanded.data, expanded.step, above->data, above->step,
                                                   above->roiSize(), 0));
  owned_[n].reset();
  levels_ = n - 1;
  return levels_;
}

int PyramidLap16s::foldLevel(int k) {
  if (k <= 0 || k >= levels_) return 0;
  GIMG<short>* above = level(k - 1);
  GIMG<short>* band = level(k);
  GIMG<short> expanded(above->roiWidth, above->roiHeight);
  expand2x(band, &expanded);
  zv::checkIpp(above->status = ippiAdd_16s_C1IRSfs(expanded.data, expanded.step, above->data, above->step,
                                                   above->roiSize(), 0));
  zv::checkIpp(band->status = ippiSet_16s_C1R(0, band->data, band->step, band->roiSize()));
  return levels_;
}
