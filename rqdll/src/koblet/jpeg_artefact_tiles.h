// Tile pipelines of the JPEG-artefact engine: what happens to one tile's three float
// planes (R, G, B in the base's float scale) between the tiler reading it and writing
// it back. Shifted re-compression comes first; the rest works on Y, C1, C2.
#pragma once

#include "zvutils/img.h"
#include "zvutils/tile_walk.h"

namespace zv::koblet {

// JPEG quality of the re-compression: trunc((1 - strength) x 90 + 10 + 0.49) in double,
// strength limited to 0..1 first (0.01 -> 99, 0.25 -> 77, 0.5 -> 55, 1 -> 10).
unsigned char reJpegQuality(float strength);

// The zvKobletRGB3 form of an edge gain: (gain - 1) / radius + 1 in single precision;
// exactly 1 for a gain of 1, and 1 (no enhancement) for a radius that is not positive.
float radiusScaledGain(float gain, float radius);

// Grain generator seed of the tile whose top-left pixel is (x, y): every tile gets its own
// noise, the same in every run.
unsigned grainSeed(int x, int y);

// The edge enhancement step on Y, C1, C2 (one size): an EnhEdge with these settings runs on
// copies, and only the interior without a 3-pixel margin is copied back. Throws
// MemoryException when a copy cannot be had.
void edgeEnhancementStep(GIMG<float>* const ycc[3], float gain1, float gain2, float sigma, float corrSigma1,
                         float corrSigma2, float corrThreshold, float chromaBlurX, float chromaBlurY);

// zvKobletRGB3's pipeline: re-compression with RGB coding and 4:2:2; unless every later
// stage is off (then the planes stay as the re-compression left them), Y, C1, C2 with
// offsets, edge enhancement, grain on Y, each plane clamped to 0..1, back to R, G, B.
// Always true.
bool processTileRGB3(GIMG<float>* const planes[3], float strength, float g1, float radius, float g2, float grain,
                     unsigned seed);

// zvEnhJpegRGB's pipeline: re-compression with YCbCr coding; always Y, C1, C2 without
// offsets; wavelet shrinkage (5 levels, floors 0.2, no chroma gain above 1, no chroma
// threshold above what the subband's own noise supports, the tile inside a mirrored
// margin), edge enhancement, saturation, grain; Y clamped to 0..1 and C1, C2 to
// +-0.99999; back to R, G, B. `origin`, the tile's top-left pixel in the image, places the
// JPEG's block grid in the tile. Always true; throws MemoryException when the margin's
// planes cannot be had.
bool processTileEnhJpeg(GIMG<float>* const planes[3], float strength, int subsampling, float lumaShrink,
                        float lumaScale, float edgeGain1, float radius, float edgeGain2, float guideShrink,
                        float chroma1Shrink, float chroma2Shrink, float chromaScale, float chromaRadius,
                        float chromaThreshold, float saturation, float grain, unsigned seed,
                        TileOrigin origin = {0, 0});

}  // namespace zv::koblet
