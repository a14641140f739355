// Three-plane 2x super-resolution core: the four polyphase images of a doubled 8-bit
// YCbCr frame from the centre frame of 2n + 1 and its neighbours in time. Each phase
// starts as the kernel interpolation of the centre frame and is refined inside the region
// 22 samples in from every edge by a blend of the best spatial candidates (pairs of
// centre-frame samples symmetric about the phase position, 15 to 18 directions) and the
// best temporal candidates (pairs from frames n - k and n + k along the global motion),
// kept per sample in two sections of a three-plane candidate set and weighted by their
// errors less a limit from the centre frame's local activity.
#pragma once

#include "imgbuf/img_buf_p3.h"

// What a phase's balance f and chroma weight make of its candidates: spatial ones when f
// < 0.95, temporal ones when f > 0.05 (both in double precision); the spatial error weight
// low byte of trunc(128 f) when f > 0.5, else 64; the temporal one low byte of
// trunc(128 (1 - f)) when f <= 0.5, else 64; the chroma weight low byte of trunc(64 cw).
struct CoreP3PhaseSettings {
  bool spatial;
  bool temporal;
  unsigned char spatialWeight;
  unsigned char temporalWeight;
  unsigned char chromaWeight;
};
CoreP3PhaseSettings coreP3PhaseSettings(float balance, float chromaWeight);

// Global motion (dx, dy) per frame interval: zero, small (both components <= 2 in signed
// comparison, so every negative component counts as small) or large.
enum class MotionClass { Zero, Small, Large };
MotionClass motionClassOf(int dx, int dy);

// The temporal pair offsets of frame distance k (1..4) for the motion class: whole offsets
// on an axis where the phase is 0, half offsets where it is 1. Returns the count (0..6)
// written to offsets.
int temporalOffsets(MotionClass c, int k, bool half, int (&offsets)[6]);

// frames: 2n + 1 frames of the centre frame's size (n <= 4), centre at index n; their luma
// is sharpened in place by amount (when above 1.05). Outputs: phases (0, 0), (1, 0),
// (0, 1), (1, 1), made the centre frame's size. Per phase p: sigma[p] (refined from 0.51;
// all below 0.51: phase (0, 0) is a copy of the centre frame, the others its
// interpolations, frames untouched; sigma[0] alone below 0.51: phase (0, 0) is a copy of
// the centre after sharpening), ownWeight[p] (fraction of 255, floored at 1e-6),
// chromaWeight[p], balance[p]; listSizes = spatial and temporal entries per sample (each
// >= 1, together <= 12). showWeights writes the last weight map into Cr of output (1, 1)
// (and of each phase as it is refined) and the activity into Cb of every output, inside the
// region. Returns 1, or 0 when the frame is narrower or lower than 46, a list size is out
// of range or n is above 4 (every output a copy of the centre frame, frames untouched; a
// negative n or no frames: 0, nothing written).
// Allocations: MemoryException (frames sharpened so far stay sharpened).
int upscale2xCoreP3(ImgBufP3<unsigned char>* frames, int n, ImgBufP3<unsigned char>& out00,
                    ImgBufP3<unsigned char>& out10, ImgBufP3<unsigned char>& out01, ImgBufP3<unsigned char>& out11,
                    const float sigma[4], float amount, const float ownWeight[4], const float chromaWeight[4],
                    const int listSizes[2], const float balance[4], int showWeights);
// The same with the candidates' ranking errors smoothed by Gaussians of spatialSigma[p] and
// temporalSigma[p] (above 0.8) instead of the 5 x 5 mean.
int upscale2xCoreP3Blur(ImgBufP3<unsigned char>* frames, int n, ImgBufP3<unsigned char>& out00,
                        ImgBufP3<unsigned char>& out10, ImgBufP3<unsigned char>& out01,
                        ImgBufP3<unsigned char>& out11, const float sigma[4], float amount, const float ownWeight[4],
                        const float chromaWeight[4], const int listSizes[2], const float balance[4],
                        const float spatialSigma[4], const float temporalSigma[4], int showWeights);
