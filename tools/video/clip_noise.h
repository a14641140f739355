// The noise of a clip, measured where the user gives the temporal filters no sigma: the
// noise of the luma and of the two colour-difference planes of each of the first frames, per
// band of brightness, on the band's quietest blocks (the diagonal detail of 2 x 2 cells, with
// the pixels whose noise is cut off at black or white left out), the median over the frames,
// in 8-bit levels. A sensor's shot noise grows with the light, a camera's gamma lifts the
// noise of the shadows, colour noise lives in the chroma planes alone: one level for the
// quietest blocks of the luma reads none of that.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "tools/video/rgb_frame.h"

namespace zvvideo {

// Bands of the full-range luma (0.299 R + 0.587 G + 0.114 B), 32 levels wide but at the ends:
// black (0-7), where noise is cut off and shot noise fades, a band of its own beside the
// shadows above it (8-31), and the highlights, seldom much of a frame, one band of 64 levels.
constexpr int kNoiseBands = 8;
constexpr double kNoiseBandEdges[kNoiseBands + 1] = {0, 8, 32, 64, 96, 128, 160, 192, 256};

// Planes: 0 luma, 1 Cb = (B - Y) / 1.772, 2 Cr = (R - Y) / 1.402, all in 8-bit levels.
struct ClipNoise {
  // Standard deviation per plane and band (a band without blocks from the bands either side);
  // all 0 where no band could be measured.
  std::array<std::array<double, kNoiseBands>, 3> sigma{};
  double largest() const;
};

// The noise of the frames (at least one, all of one depth); all 0 for frames too small to be
// measured (no 16 x 16 block).
ClipNoise measureClipNoise(const std::vector<const RgbFrame*>& frames);

// Where a full-range luma of 8-bit levels lies on the bands: band j spans j .. j + 1.
inline double noiseBandPosition(double luma) {
  int j = 0;  // counted without a branch: the blend reads this for every pixel
  for (int e = 1; e < kNoiseBands; ++e) j += luma >= kNoiseBandEdges[e] ? 1 : 0;
  const double within = (luma - kNoiseBandEdges[j]) / (kNoiseBandEdges[j + 1] - kNoiseBandEdges[j]);
  return j + std::clamp(within, 0.0, 1.0);
}

// The band of a full-range luma of 8-bit levels.
inline int noiseBandOf(double luma) { return std::min(int(noiseBandPosition(luma)), kNoiseBands - 1); }

}  // namespace zvvideo
