// Single-frame 2x upscaling into the four polyphase images of the doubled frame: each
// phase starts as its kernel interpolation and, when its sigma asks for it, is refined
// twice by a per-sample weighted blend of symmetric pairs of source samples around the
// phase position (weights from how well a pair agrees with itself and with the current
// estimate); phases other than (0, 0) are clamped into the range of their neighbours in
// the finished phase (0, 0) after the first refinement and, when asked, after the second.
// Refinement and clamps work inside the region 6 samples in from every edge.
#pragma once

#include "imgbuf/img_buf_p3.h"

// Work context of one 8-bit call: the region, the pass's error-to-weight table, own
// weight and median type, and the planes of the pass (released in reverse order by the
// destructor, also when an exception passes). The passes run in bands of rows on several
// threads, each band with its own error and weight rows: err, tmp8 and tmpf stay empty.
struct PhaseRefiner {
  int originX = 6, originY = 6;
  float ownWeight = 0.f;
  int count = 0;
  const int* dx = nullptr;  // column offsets g of the pairs
  const int* dy = nullptr;  // row offsets c of the pairs
  unsigned char table[256] = {};
  int medianType = 0;
  ImgSize region;
  ImgBufP3<float> acc;
  ImgBuf<float, 1> wsum, tmpf;
  ImgBuf<unsigned char, 1> err, tmp8;

  // Allocates the planes for a source of w x h (none when the region is empty).
  PhaseRefiner(int sourceWidth, int sourceHeight);
  ~PhaseRefiner();
  PhaseRefiner(const PhaseRefiner&) = delete;
  PhaseRefiner& operator=(const PhaseRefiner&) = delete;
};

// The 8-bit pass's error-to-weight table: t[i] = trunc(254.999 exp(-(i / sigma)^2)),
// formed in double precision.
void fillPairWeightTable(unsigned char (&table)[256], float sigma);

// One refinement pass of phase image p (phase (a, b)) in place inside the context's
// region: each sample becomes (own P + sum wk (Ak + Bk) / 2) / (own + sum wk) per plane,
// wk = table[median(err_k)] from the luma error of pair k against the estimate before the
// pass. A sample without any weight (own weight 0, every pair weight 0) keeps its value.
// Returns 1; 0 when a or b is not 0 or 1 (nothing done).
int refinePhase(PhaseRefiner& context, const ImgBufP3<unsigned char>& source, ImgBufP3<unsigned char>& p, int a,
                int b);

// Clamps phase image p (phase (1, 0), (0, 1) or (1, 1)) in place inside the region from
// (marginX, marginY): a luma above every neighbour in r (the finished phase (0, 0)) takes
// the greatest neighbour's three samples, below every neighbour the smallest one's.
// Neighbours: (1, 0) r(x, y), r(x + 1, y); (0, 1) r(x, y), r(x, y + 1); (1, 1) those four
// in the order (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1). Ties: of two, the greatest
// is the second and the smallest the first; of four, the earliest. Comparisons strict.
// Any other phase does nothing.
void clampToNeighbours(ImgBufP3<unsigned char>& p, int a, int b, int marginX, int marginY,
                       const ImgBufP3<unsigned char>& r);
void clampToNeighbours(ImgBufP3<short>& p, int a, int b, int marginX, int marginY, const ImgBufP3<short>& r);

// The four phases (0, 0), (1, 0), (0, 1), (1, 1) of the source doubled; sigmas and
// ownWeights per phase in that order; a phase refines only when its sigma exceeds 0.1
// (single precision), first with table t[i] = trunc(254.999 exp(-(i / sigma)^2)), then
// with 0.75 sigma; own weight 255 x ownWeights[p]. clampTwice != 0 clamps after the second
// pass too. A side below 13 leaves every phase at its interpolation. Returns 1; 0 when an
// output is smaller than the source (nothing written). Allocations: MemoryException.
int upscale2xSingleFrame8u(const ImgBufP3<unsigned char>& source, ImgBufP3<unsigned char>& out00,
                           ImgBufP3<unsigned char>& out10, ImgBufP3<unsigned char>& out01,
                           ImgBufP3<unsigned char>& out11, const float sigmas[4], const float ownWeights[4],
                           int clampTwice);

// The 16-bit twin: own weights taken as they are (0..1), the pair distance in saturating
// 16-bit arithmetic, weights exp(-(d / s)^2) through a piecewise-linear table of 13 levels
// (1 at d = 0, 0.36788 at d = s, 0 from 5 s on), sums rounded back to 16 bits.
int upscale2xSingleFrame16s(const ImgBufP3<short>& source, ImgBufP3<short>& outA, ImgBufP3<short>& outB,
                            ImgBufP3<short>& outC, ImgBufP3<short>& outD, const float strengths[4],
                            const float ownWeights[4], int secondClamp);

// The 16-bit weight of a distance d for strength s (the table the 16-bit pass uses).
float singleFrameWeight16(float d, float s);
