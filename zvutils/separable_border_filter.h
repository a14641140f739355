// Separable filtering of a whole plane with arbitrary row and column kernels and a
// chosen border mode: one row pass into an intermediate buffer, then a column pass over
// a table of row pointers that realises the vertical border without copying rows.
// Both kernels are correlations: the row kernel is anchored at (rowLength - 1)/2, and
// output row y of the column pass combines source rows y - t .. y + cn - 1 - t with
// t = (cn - 1)/2. Steps are in bytes.
#pragma once

#include "platform/ipp/ippdefs.h"

// Border modes: how samples outside the plane are supplied, in both directions.
enum SepBorderMode : int {
  kSepBorderConstant = 0,   // the border value (rows outside hold the raw border value)
  kSepBorderReplicate = 1,  // copies of the first and last row/column
  kSepBorderMirror = 2,     // mirrored with the edge repeated: r1 r0 | r0 r1 ...
  kSepBorderWrap = 3,       // from the other end of the plane
};

// Results besides 0 and a primitive's own error status.
inline constexpr int kSepBorderNoMemory = -9;   // a buffer could not be allocated
inline constexpr int kSepBorderBadMode = -121;  // border mode outside 0..3

// Planes shorter or narrower than the kernel reach are extended periodically by the
// mode (mirror and wrap repeat), so every row and column index stays inside the plane.
int filterSepBorder32f(const float* src, int srcStep, float* dst, int dstStep, IppiSize size,
                       const float* columnKernel, int columnLength, const float* rowKernel,
                       int rowLength, int borderMode, float borderValue);

// 16-bit form: both passes divide their integer sums by `divisor`, rounding to nearest
// and saturating to 16 bits.
int filterSepBorder16s(const short* src, int srcStep, short* dst, int dstStep, IppiSize size,
                       const short* columnKernel, int columnLength, const short* rowKernel,
                       int rowLength, int borderMode, short borderValue, short divisor);
