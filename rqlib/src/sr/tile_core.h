// 2x super-resolution of one tile of a luma plane: the four polyphase planes of the
// doubled centre block from seven blocks of consecutive frames (centre at index 3). Each
// phase starts as the kernel interpolation of the centre block and is refined in the
// working area 26 samples in from every edge by a blend of its best spatial candidates
// (pairs of centre samples symmetric about the phase position) and temporal candidates
// (pairs from frames 3 - k and 3 + k along one global motion vector of the block), kept
// per sample in the two sections of a one-plane candidate set. Phases 1..3 weigh their
// candidates after subtracting a noise floor derived from the centre's local activity.
// One body serves 8-bit samples and 16-bit samples of 0..32767.
#pragma once

#include "imgbuf/img_buf.h"

inline constexpr int kTileCoreMargin = 26;  // the working area starts this far in from each edge

// blocks: seven planes of the centre block's size; they are sharpened in place by amount
// (when above 1.05). Outputs: phases (0, 0), (1, 0), (0, 1), (1, 1) of the centre block's
// size (an output of another size is first made a copy of the centre block). Per phase p:
// sigma[p] (refined from 0.51 in single precision; all four below: phase 0 a copy of the
// centre block, the others its interpolations, blocks untouched), ownWeight[p] (8-bit:
// fraction of 255, floored at 1e-6), balance[p]; keep = spatial and temporal entries per
// sample (each >= 1, together <= 12). showWeights puts the blend's weight map over the
// working area of phases 0..2. The 16-bit form takes sigmas on its own scale (x 128 for
// the same weights) and weights its own value by ownWeight itself.
// Returns 1; 0 when the working area is narrower or lower than 2, keep is out of range,
// centre is not 3 or a block's size differs from the centre block's (every output a copy
// of the centre block, blocks untouched), or there are no blocks (nothing written).
// Allocations: MemoryException (blocks sharpened so far stay sharpened).
int upscale2xCore(ImgBuf<unsigned char, 1>* blocks, int centre, ImgBuf<unsigned char, 1>& phase0,
                  ImgBuf<unsigned char, 1>& phase1, ImgBuf<unsigned char, 1>& phase2, ImgBuf<unsigned char, 1>& phase3,
                  const float sigma[4], float amount, const float ownWeight[4], const int keep[2],
                  const float balance[4], int showWeights);
int upscale2xCore(ImgBuf<short, 1>* blocks, int centre, ImgBuf<short, 1>& phase0, ImgBuf<short, 1>& phase1,
                  ImgBuf<short, 1>& phase2, ImgBuf<short, 1>& phase3, const float sigma[4], float amount,
                  const float ownWeight[4], const int keep[2], const float balance[4], int showWeights);

// Test hook: what one call did, handed to the installed probe as the call ends (calls that
// refine nothing report nothing). Probes are called from any thread that runs the core.
struct TileCoreRecord {
  bool motionSearched = false;
  int dx = 0, dy = 0;                 // the global motion vector used
  int spatialInserts[4] = {};         // candidates inserted per phase
  int temporalInserts[4] = {};
};
class TileCoreProbe {
public:
  virtual void record(const TileCoreRecord& r) = 0;

protected:
  ~TileCoreProbe() = default;
};
// Installs a probe (null removes it); returns the previous one.
TileCoreProbe* setTileCoreProbe(TileCoreProbe* probe);
