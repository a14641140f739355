// Missing-line estimate of a field (see missing_line_estimate.h): the kernel phase, then
// the line average written over the band the kernel leaves.
#include "missing_line_estimate.h"

#include <algorithm>

#include "kernels/block_ops.h"
#include "sr/phase_interpolation.h"

namespace {

using U8 = unsigned char;
using vk::Block;

constexpr int kReach = 3;  // samples along each edge the kernel phase leaves unwritten

// Rows first .. first + rows - 1, columns x .. x + columns - 1 of plane k: the line
// average of f0, the last line f0's own row.
void lineAverage(const ImgBufP3<U8>& f0, ImgBufP3<U8>& missing, int k, int x, int first, int rows, int columns) {
  if (rows <= 0 || columns <= 0) return;
  const int h = f0.size.height;
  const int averaged = std::min(first + rows, h - 1) - first;
  const Block<U8> out = vk::whole(missing, k);
  if (averaged > 0) {
    const ImgSize s(columns, averaged);
    vk::mean(vk::at(f0, k, x, first, s), vk::at(f0, k, x, first + 1, s), Block<U8>{out.row(first) + x, out.step, s});
  }
  if (first + rows == h) {
    const ImgSize s(columns, 1);
    vk::copy(vk::at(f0, k, x, h - 1, s), Block<U8>{out.row(h - 1) + x, out.step, s});
  }
}

}  // namespace

void missingLineEstimate(const ImgBufP3<U8>& f0, ImgBufP3<U8>& missing) {
  missing.resize(f0.size);
  const int w = f0.size.width, h = f0.size.height;
  if (w <= 0 || h <= 0) return;
  if (w < 2 * kReach + 1 || h < 2 * kReach + 1) {
    for (int k = 0; k < 3; ++k) lineAverage(f0, missing, k, 0, 0, h, w);
    return;
  }
  interpolatePhase(f0, missing, 0, 1);
  const int inner = h - 2 * kReach;
  for (int k = 0; k < 3; ++k) {
    lineAverage(f0, missing, k, 0, 0, kReach, w);
    lineAverage(f0, missing, k, 0, h - kReach, kReach, w);
    lineAverage(f0, missing, k, 0, kReach, inner, kReach);
    lineAverage(f0, missing, k, w - kReach, kReach, inner, kReach);
  }
}
