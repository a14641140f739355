// Banks of oriented quadrature kernel pairs for the oriented filter-bank shrinkage:
// kernel 2k is the even (symmetric) and kernel 2k+1 the odd (antisymmetric) kernel of
// orientation k; orientations are equally spaced over 180 degrees, orientation 0
// responding to structures that run along the columns. Kernels are stored row by row.
#pragma once

// Samples left unfiltered on each side of every plane the banks filter.
inline constexpr int kOrientFrame = 8;

// One bank: `orientations` pairs of size x size kernels anchored at their centre.
struct OrientedBank {
  int orientations;
  int size;
  int anchor;
  const float* kernels;  // 2 * orientations kernels of size * size floats

  const float* even(int k) const { return kernels + 2 * k * size * size; }
  const float* odd(int k) const { return kernels + (2 * k + 1) * size * size; }
};

// 8 kernels of 7 x 7 (4 orientations, 45 degrees apart), anchor (3, 3).
const float* orientedKernels7();
// 16 kernels of 9 x 9 (8 orientations, 22.5 degrees apart), anchor (4, 4).
const float* orientedKernels9();

// The bank of an orientation count: 4 -> 7 x 7, 8 -> 9 x 9; null for any other count.
const OrientedBank* orientedBank(int type);
