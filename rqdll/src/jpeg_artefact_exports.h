// Exports of the JPEG-artefact engine library: both filters walk the host image in
// overlapping 256 x 256 tiles of three float planes, run their tile pipeline and let the
// tiler blend the tiles into the destination. Progress goes to the job's callback before
// each tile (total 10000) from the calling thread. Nothing here throws.
#pragma once

#include "zvutils/export.h"
#include "zvutils/host_formats.h"

namespace zv::koblet {

// Results.
inline constexpr int kAllTiles = 1;
inline constexpr int kCancelled = 0;     // the progress callback answered 0
inline constexpr int kSetupFailed = -1;  // bad job, tiler not set up, or no first tile
inline constexpr int kTileFailed = -2;   // a tile pipeline reported failure

inline constexpr int kProgressTotal = 10000;
inline constexpr int kTileSize = 256;
inline constexpr float kTileOverlap = 0.078125f;  // 20 of 256 pixels

}  // namespace zv::koblet

// Shifted re-compression (strength 0..1, off below 0.01), luma edge enhancement with the
// gains (edgeGain - 1) / radius + 1 (off when both are below 1.009 or radius is not
// positive) and film grain (off below 0.009). Results as above; an engine code e thrown
// inside gives e - 1000, any other exception -1000. A job that describes no RGB image
// (null pointers, sizes of 0 or less, pixel types other than 1 and 3, strides shorter
// than a row, odd 16-bit addresses or strides), a setting that is not finite, or an edge
// gain, saturation or grain outside -100..100 gives -1 before anything is written.
ZV_EXPORT int zvKobletRGB3(PSJob* job, float strength, float edgeGain1, float radius, float edgeGain2,
                           float grain) noexcept;

// Shifted re-compression with the given chroma subsampling (0 none, 1 4:2:2, other
// 4:1:1), wavelet shrinkage of luma and chroma, edge enhancement with its chroma blur and
// correction, saturation (off within 0.99..1.01) and grain. Results as zvKobletRGB3.
ZV_EXPORT int zvEnhJpegRGB(PSJob* job, float strength, int subsampling, float lumaShrink, float lumaScale,
                           float edgeGain1, float radius, float edgeGain2, float guideShrink, float chroma1Shrink,
                           float chroma2Shrink, float chromaScale, float chromaRadius, float chromaThreshold,
                           float saturation, float grain) noexcept;
