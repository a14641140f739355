// The noise of a clip, measured where the user gives the temporal filters no sigma: the
// noise of the luma and of the two colour-difference planes of each frame, per
// band of brightness, on the band's quietest blocks (the diagonal detail of 2 x 2 cells, with
// the pixels whose noise is cut off at black or white left out), the median over the frames
// of a shot, in 8-bit levels. A sensor's shot noise grows with the light, a camera's gamma lifts the
// noise of the shadows, colour noise lives in the chroma planes alone: one level for the
// quietest blocks of the luma reads none of that.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "zvenhlib/noise_measure/rgb_samples.h"

namespace zv::noise {

// Bands of the full-range luma (0.299 R + 0.587 G + 0.114 B), 32 levels wide but at the ends:
// black (0-7), where noise is cut off and shot noise fades, a band of its own beside the
// shadows above it (8-31), and the highlights, seldom much of a frame, one band of 64 levels.
constexpr int kNoiseBands = 8;
constexpr double kNoiseBandEdges[kNoiseBands + 1] = {0, 8, 32, 64, 96, 128, 160, 192, 256};

// Chroma whose noise reads under this share of the luma's has lost its detail to the coding
// (4:2:0 keeps a quarter of it), and its noise with it.
constexpr double kCodedChromaShare = 0.25;

// Planes: 0 luma, 1 Cb = (B - Y) / 1.772, 2 Cr = (R - Y) / 1.402, all in 8-bit levels.
struct ClipNoise {
  // Standard deviation per plane and band (a band without blocks from the bands either side);
  // all 0 where no band could be measured.
  std::array<std::array<double, kNoiseBands>, 3> sigma{};
  double largest() const;
};

// Noise per plane and band of one frame (-1 where the band could not be measured).
using BandSigmas = std::array<std::array<double, kNoiseBands>, 3>;

// One frame's noise, and its 16 x 16 blocks in each band (by their mean luma).
struct FrameNoise {
  BandSigmas alone{};    // read on the frame alone
  BandSigmas sigma{};    // read with the frame before as well (as alone where there is none)
  std::array<int, kNoiseBands> blocks{};
  // The frame shows another picture than the frame before: the mean luma of its blocks is
  // no brightening or darkening of theirs (a cut, where a fade or a pan is not).
  bool cut = false;
};

// The noise of a clip's frames, one after another. The frame before tells the noise coding
// left apart from texture: coding flattens the quietest blocks, whose noise then reads low
// on the frame alone, and it leaves more of its noise across than diagonally, as texture
// does; the same blocks of the frame before read as quiet where they are quiet in the
// picture, and hold the noise that frame kept where the coding flattened them in this one.
class NoiseMeter {
 public:
  NoiseMeter();
  ~NoiseMeter();
  // The next frame's noise, read with the frame measured last where it has the same size and
  // top value.
  FrameNoise measure(const RgbSamples& frame);
  struct Planes;  // the last frame's planes

 private:
  std::unique_ptr<Planes> last_;
};

// The noise of frames measured (at least one): the median of their readings per plane and
// band, a band none of them measured taking its neighbours' noise; all 0 where no frame
// could be measured (none with a 16 x 16 block).
ClipNoise combinedNoise(const std::vector<const BandSigmas*>& frames);

// The noise of consecutive frames of one shot (at least one, all of one top value), each read
// with the one before it.
ClipNoise measureClipNoise(const std::vector<RgbSamples>& frames);

// Where a full-range luma of 8-bit levels lies on the bands: band j spans j .. j + 1.
inline double noiseBandPosition(double luma) {
  int j = 0;  // counted without a branch: the blend reads this for every pixel
  for (int e = 1; e < kNoiseBands; ++e) j += luma >= kNoiseBandEdges[e] ? 1 : 0;
  const double within = (luma - kNoiseBandEdges[j]) / (kNoiseBandEdges[j + 1] - kNoiseBandEdges[j]);
  return j + std::clamp(within, 0.0, 1.0);
}

// The band of a full-range luma of 8-bit levels.
inline int noiseBandOf(double luma) { return std::min(int(noiseBandPosition(luma)), kNoiseBands - 1); }

}  // namespace zv::noise
