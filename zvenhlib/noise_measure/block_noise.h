// Noise levels measured on the image's quietest blocks. The engine's estimate
// ranks point-sampled pixels by a smoothed gradient and averages a second difference over
// the flattest tenth: at strong noise it reads low (only the calmest noise passes the
// flatness test) and on fine texture (fur, foliage) it reads high. Here each plane of the
// noise-normalised transform is cut into 2 x 2 cells; the diagonal detail of a cell,
// (a - b - c + d) / 2, carries the noise at full strength and no plane or ramp, and for
// Gaussian noise it is independent of the cell's horizontal and vertical details. Blocks
// are ranked by those two details alone and the noise is the median absolute diagonal
// detail of the quietest blocks over 0.6745: the ranking cannot bias the noise it selects.
#pragma once

#include <vector>

#include "zvenhlib/hu4/hu4_noise_record.h"
#include "zvutils/host_records.h"
#include "zvutils/img.h"

namespace zv::noise {

// Which blocks count, and how many.
struct BlockNoiseSettings {
  int blockSide = 16;             // pixels (even)
  float quietShare = 0.1f;        // share of the eligible blocks, lowest activity first
  int minBlocks = 16;             // at least this many (when there are as many)
  float maxSpread = 0.7f;         // eligible: mean spread (2 |c - 1/2| of the farthest channel c)
                                  //   at most this: channels about 0.15..0.85, away from the
                                  //   ends where noise is cut off
};

// Noise standard deviation of `plane` in its sample units, measured on the blocks whose
// mean `spread` (same size, 0..32767 for 0..1) is eligible, leaving
// out the cells of pixels marked in `clipped` (same size, non-zero: a channel of the pixel
// sits at the end of its range; may be null) and blocks with more than a quarter of their
// cells left out; when none is eligible, blocks over the plane's whole area with every cell
// kept (clipped noise reads low rather than the image's few unclipped features high). -1
// when the plane holds no usable block.
float blockNoise(const GIMG<short>& plane, const GIMG<short>& spread, const GIMG<unsigned char>* clipped,
                 const BlockNoiseSettings& settings = {});

// The noise of `plane` per band of `level` (same size): each block belongs to the band of
// its mean level (band j holds means of j * bandWidth up to (j + 1) * bandWidth, the last
// band everything above), and the quietest blocks of each band are measured as blockNoise
// measures the quietest of the whole plane (eligible blocks first; else those of the band
// with every cell kept; else all of the band's blocks). Besides the diagonal detail, the
// horizontal and vertical details of the same cells: for noise alone they read the same,
// where texture is left in the blocks measured they read higher. Where `earlier` is given
// (the same plane of the frame before, same size), the same cells of it as well: a block
// quiet in the picture is as quiet in the frame before, noise new in every frame reads alike
// in both, and a block the coding flattened in one frame is not flattened in the other.
struct BandNoise {
  float diagonal = -1.0f;         // standard deviation from the diagonal detail (-1: no block)
  float across = -1.0f;           // the same from the cells' horizontal and vertical details
  float earlierDiagonal = -1.0f;  // the earlier frame's diagonal detail, read alike (-1: not read)
  float earlierAcross = -1.0f;    // the same from its horizontal and vertical details
  // The horizontal and vertical details of the change from the frame before (read where the
  // picture moved from), over the square root of two: noise new in each frame reads as its
  // noise there, a texture that only moved reads near nothing (-1: not read).
  float changeAcross = -1.0f;
  int blocks = 0;                 // blocks of the plane in the band
};
std::vector<BandNoise> blockNoiseByBand(const GIMG<short>& plane, const GIMG<short>& level, int bandWidth, int bands,
                                        const GIMG<short>& spread, const GIMG<unsigned char>* clipped,
                                        const BlockNoiseSettings& settings = {}, const GIMG<short>* earlier = nullptr);

// blockNoiseByBand at several widths of band at once, each block measured once: for split i,
// splits[i].bands bands of splits[i].bandWidth.
struct BandSplit {
  int bandWidth;
  int bands;
};
std::vector<std::vector<BandNoise>> blockNoiseByBands(const GIMG<short>& plane, const GIMG<short>& level,
                                                     const std::vector<BandSplit>& splits, const GIMG<short>& spread,
                                                     const GIMG<unsigned char>* clipped, const BlockNoiseSettings& settings = {},
                                                     const GIMG<short>* earlier = nullptr);

// Rescales the engine's estimate of a host image (types 1 and 3) to the noise its
// normalised planes show: the luma level so that the engine's normaliser, built from the
// rescaled model, has the measured luma noise as its gain; the chroma levels to the
// measured chroma noise on that scale; black and white keep their ratios to the luma. An
// estimate that holds no noise (sigmaY 0: none of its flat samples fell in its band, as on a
// black sky or a small crop of dark and bright areas) gives way to a flat model, rescaled
// so twice. False, with `estimate` unchanged, when nothing was measured or the blocks read
// no noise.
bool refineNoiseEstimate(const PSImage& image, Hu4NoiseEstimate& estimate, const BlockNoiseSettings& settings = {});

}  // namespace zv::noise
