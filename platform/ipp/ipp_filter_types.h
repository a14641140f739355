// Enumerations of the filter primitives: fixed mask sizes, border modes of the
// row pipelines and the data-type tag of the pyramid buffer queries.
#pragma once

#include "ippdefs.h"

// Mask size codes: the first digit is the width, the second the height.
enum IppiMaskSize {
  ippMskSize1x3 = 13,
  ippMskSize1x5 = 15,
  ippMskSize3x1 = 31,
  ippMskSize3x3 = 33,
  ippMskSize5x1 = 51,
  ippMskSize5x5 = 55,
};

// How a row pipeline supplies samples left of column 0 and right of column W-1
// (rows r0 r1 ... rW-1):
//   ippBorderConst    the border value
//   ippBorderRepl     r0 r0 | r0 r1 ...      ... rW-1 | rW-1 rW-1
//   ippBorderWrap     rW-2 rW-1 | r0 r1 ...  ... rW-1 | r0 r1
//   ippBorderMirror   r2 r1 | r0 r1 ...      ... rW-1 | rW-2 rW-3   (edge not repeated)
//   ippBorderMirrorR  r1 r0 | r0 r1 ...      ... rW-1 | rW-1 rW-2   (edge repeated)
enum IppiBorderType {
  ippBorderConst = 0,
  ippBorderRepl = 1,
  ippBorderWrap = 2,
  ippBorderMirror = 3,
  ippBorderMirrorR = 4,
};

// Sample type tags of buffer-size queries.
enum IppDataType {
  ipp8u = 1,
  ipp16u = 5,
  ipp16s = 7,
  ipp32s = 11,
  ipp32f = 13,
};
