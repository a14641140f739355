// Pieces shared by the two patch-group filters (see nl_group.h).
#include "zvenhlib/nl/nl_group.h"

#include <algorithm>
#include <cstdint>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_signal.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

namespace zv::nl {

// Builds patch groups and moves them between image planes and a packed buffer that callers
// transform in place. A group starts with startGroup, which blocks the reference's neighbourhood
// in the distance map, and grows through takeClosestMatch, which blocks around each pick. That map
// is the state the two share, so startGroup must come first. The resulting x and y drive
// loadPatches before the transform, and windowPatches, addPatches and addWindow after the inverse.
// Map positions are relative to the search window, group positions to the plane. ReadPlaneGuard
// must be asked before an output is written.
void makeGroupPlans(const int* depths, int count, int patchWidth, int patchHeight, int patchFloats,
                    FftwPlan* forward, FftwPlan* inverse) {
  // Serves only for planning and is freed on return; callers run the plans on their own buffers,
  // which FFTW allows only with the same alignment. A depth above 32 would not fit.
  FftwBuffer scratch = allocFftwBuffer(std::size_t(32) * patchFloats);
  if (!scratch) throw ERR_FFT_ALLOC;
  const unsigned flags = plannerFlags();
  for (int i = 0; i < count; ++i) {
    forward[i] = planForward(depths[i], patchHeight, patchWidth, scratch.get(), flags);
    inverse[i] = planInverse(depths[i], patchHeight, patchWidth, scratch.get(), flags);
    if (!forward[i] || !inverse[i]) throw ERR_FFT_PLAN;
  }
}

std::unique_ptr<GIMG<float>> makeHammingWindow(int patch) {
  auto window = std::make_unique<GIMG<float>>(patch, patch, zv::ImgAlloc::Plain);
  const IppiSize size{patch, patch};
  zv::checkIpp(window->status = ippiSet_32f_C1R(1.f, window->data, window->step, size));
  for (int y = 0; y < patch; ++y) zv::checkIpp(ippsWinHamming_32f_I(window->row(y), patch));
  // After the first pass every row is h(x), so the transpose makes row y constant at h(y), and the
  // second pass gives h(x) h(y). With 3 taps (0.08, 1, 0.08) a corner becomes 0.0064 and the
  // centre 1. Transposing in place needs the square shape.
  zv::checkIpp(window->status = ippiTranspose_32f_C1IR(window->data, window->step, size));
  for (int y = 0; y < patch; ++y) zv::checkIpp(ippsWinHamming_32f_I(window->row(y), patch));
  return window;
}

void excludeSquare(GIMG<float>& distances, int u, int v, int ex, int ey) {
  const int x0 = std::max(0, u - ex), x1 = std::min(distances.roiWidth - 1, u + ex);
  const int y0 = std::max(0, v - ey), y1 = std::min(distances.roiHeight - 1, v + ey);
  for (int y = y0; y <= y1; ++y) {
    float* row = distances.row(y);
    // Large but finite, so the minimum search still works. Once all candidates are blocked it
    // returns a blocked position at 1e20, which only the distance reveals.
    for (int x = x0; x <= x1; ++x) row[x] = 1e20f;
  }
}

void startGroup(GIMG<float>& distances, int refX, int refY, int winX, int winY, int ex, int ey,
                int* x, int* y, float* d) {
  // Even with ex = ey = 0 this removes the reference's own position, which could otherwise be
  // picked again as its own match.
  excludeSquare(distances, refX - winX, refY - winY, ex, ey);
  x[0] = refX;
  y[0] = refY;
  d[0] = 0.f;
}

float takeClosestMatch(GIMG<float>& distances, IppiSize searchSize, int winX, int winY, int ex,
                       int ey, int k, int* x, int* y, float* d) {
  float m = 0.f;
  int u = 0, v = 0;
  zv::checkIpp(ippiMinIndx_32f_C1R(distances.data, distances.step, searchSize, &m, &u, &v));
  excludeSquare(distances, u, v, ex, ey);
  x[k] = winX + u;
  y[k] = winY + v;
  d[k] = m;
  return m;
}

void loadPatches(const GIMG<float>& src, const int* x, const int* y, int n, int patchWidth,
                 int patchHeight, int paddedCols, int patchFloats, float* group) {
  for (int k = 0; k < n; ++k)
    zv::checkIpp(ippiCopy_32f_C1R(src.row(y[k]) + x[k], src.step, group + std::size_t(k) * patchFloats,
                                  paddedCols * int(sizeof(float)), {patchWidth, patchHeight}));
}

void windowPatches(float* group, int n, const float* window, float scale, int patchWidth,
                   int patchHeight, int paddedCols, int patchFloats) {
  for (int k = 0; k < n; ++k)
    for (int r = 0; r < patchHeight; ++r) {
      // Group rows are paddedCols apart while window rows are packed at patchWidth, so the two
      // offsets differ. The padding floats are left alone.
      float* p = group + std::size_t(k) * patchFloats + std::size_t(r) * paddedCols;
      const float* w = window + std::size_t(r) * patchWidth;
      for (int j = 0; j < patchWidth; ++j) p[j] *= w[j] * scale;
    }
}

void addPatches(GIMG<float>& dst, const float* group, const int* x, const int* y, int n,
                int patchWidth, int patchHeight, int paddedCols, int patchFloats) {
  for (int k = 0; k < n; ++k)
    zv::checkIpp(ippiAdd_32f_C1IR(group + std::size_t(k) * patchFloats, paddedCols * int(sizeof(float)),
                                  dst.row(y[k]) + x[k], dst.step, {patchWidth, patchHeight}));
}

void addWindow(GIMG<float>& dst, const float* window, const int* x, const int* y, int n,
               int patchWidth, int patchHeight) {
  for (int k = 0; k < n; ++k)
    zv::checkIpp(ippiAdd_32f_C1IR(window, patchWidth * int(sizeof(float)), dst.row(y[k]) + x[k], dst.step,
                                  {patchWidth, patchHeight}));
}

bool regionsOverlap(const GIMG<float>& a, const GIMG<float>& b) {
  // Also keeps the lambda below from asking for row -1 of an empty plane.
  if (a.roiWidth <= 0 || a.roiHeight <= 0 || b.roiWidth <= 0 || b.roiHeight <= 0) return false;
  auto span = [](const GIMG<float>& g) {
    const auto begin = reinterpret_cast<std::uintptr_t>(g.data);
    const auto end = reinterpret_cast<std::uintptr_t>(g.row(g.roiHeight - 1) + g.roiWidth);
    return std::pair{std::min(begin, end), std::max(begin, end)};
  };
  const auto [a0, a1] = span(a);
  const auto [b0, b1] = span(b);
  // Half-open ranges: regions that merely touch do not overlap. The test compares whole address
  // spans, so the left and right halves of one multi-row image count as overlapping although they
  // share no pixel; that costs ReadPlaneGuard only an extra copy.
  return a0 < b1 && b0 < a1;
}

GIMG<float>* ReadPlaneGuard::stable(GIMG<float>* plane) {
  if (!plane) return plane;
  // A plane passed twice, say as match and as input, gets one copy. The copies belong to the
  // guard, so returned pointers must not outlive it; growth of the vector moves the owners, not
  // the images.
  for (auto& entry : copies_)
    if (entry.first == plane) return entry.second.get();
  bool aliased = false;
  for (int i = 0; i < outputCount_ && !aliased; ++i)
    aliased = outputs_[i] && regionsOverlap(*plane, *outputs_[i]);
  if (!aliased) return plane;
  auto copy = std::make_unique<GIMG<float>>(plane->roiWidth, plane->roiHeight, zv::ImgAlloc::Plain);
  zv::checkIpp(copy->status = ippiCopy_32f_C1R(plane->data, plane->step, copy->data, copy->step, plane->roiSize()));
  copies_.emplace_back(plane, std::move(copy));
  return copies_.back().second.get();
}

}  // namespace zv::nl
