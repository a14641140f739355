// Polyphase 2x interpolation: the four kernel tables, the kernel and bilinear phase
// estimates over the platform's integer 2-D filter and rounded half-sums, and the
// bilinear block doubling. Plane forms are written once over the sample type; the
// three-plane forms run them per plane.
#include "phase_interpolation.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "kernels/block_ops.h"
#include "platform/ipp/ipp_filter_2d.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

using vk::Block;

namespace {

// Kernel of phase (a, b): 7 - a columns by 7 - b rows, row by row from the top.
// clang-format off
constexpr Ipp32s kPhase00[49] = {
    0,   0,   1,   2,   1,   0,   0,
    0,   2,  -6, -23,  -6,   2,   0,
    1,  -6, -18, 122, -18,  -6,   1,
    2, -23, 122, 724, 122, -23,   2,
    1,  -6, -18, 122, -18,  -6,   1,
    0,   2,  -6, -23,  -6,   2,   0,
    0,   0,   1,   2,   1,   0,   0};
constexpr Ipp32s kPhase10[42] = {
    0,   0,   2,   2,   0,   0,
    1,   1, -18, -18,   1,   1,
    4, -32,  67,  67, -32,   4,
    5, -43, 500, 500, -43,   5,
    4, -32,  67,  67, -32,   4,
    1,   1, -18, -18,   1,   1,
    0,   0,   2,   2,   0,   0};
constexpr Ipp32s kPhase01[42] = {
    0,   1,   4,   5,   4,   1,   0,
    0,   1, -32, -43, -32,   1,   0,
    2, -18,  67, 500,  67, -18,   2,
    2, -18,  67, 500,  67, -18,   2,
    0,   1, -32, -43, -32,   1,   0,
    0,   1,   4,   5,   4,   1,   0};
constexpr Ipp32s kPhase11[36] = {
    0,   2,   5,   5,   2,   0,
    2, -12, -42, -42, -12,   2,
    5, -42, 339, 339, -42,   5,
    5, -42, 339, 339, -42,   5,
    2, -12, -42, -42, -12,   2,
    0,   2,   5,   5,   2,   0};
// clang-format on

struct PhaseKernel {
  const Ipp32s* taps;
  int divisor;
};
PhaseKernel kernelOf(int a, int b) {
  if (a == 0) return b == 0 ? PhaseKernel{kPhase00, 1024} : PhaseKernel{kPhase01, 1024};
  return b == 0 ? PhaseKernel{kPhase10, 1024} : PhaseKernel{kPhase11, 1028};
}

// Output rows one task of the kernel filter writes.
constexpr int kBandRows = 32;

bool validPhase(int a, int b) { return (a == 0 || a == 1) && (b == 0 || b == 1); }
bool covers(const ImgSize& dst, const ImgSize& src) {
  return dst.width >= src.width && dst.height >= src.height;
}

template <class T>
Block<const T> planeOf(const ImgBuf<T, 1>& p) {
  return vk::whole(p);
}
template <class T>
Block<T> planeOf(ImgBuf<T, 1>& p) {
  return vk::whole(p);
}
template <class T>
Block<const T> planeOf(const ImgBufP3<T>& p, int k) {
  return vk::whole(p, k);
}
template <class T>
Block<T> planeOf(ImgBufP3<T>& p, int k) {
  return vk::whole(p, k);
}

// The source's own samples into dst over the source's size: the estimate of a source too
// small for a phase's reach.
template <class T>
void copySamples(Block<const T> src, Block<T> dst) {
  vk::copy(src, vk::sized(dst, src.size));
}

// dst(x, y) = sum K[i][j] src(x - 3 + a + j, y - 3 + b + i) / divisor over x, y in
// 3..size-4: the platform filter is a correlation, so the anchor is (3 - a, 3 - b).
template <class T>
void kernelPhase(Block<const T> src, Block<T> dst, int a, int b) {
  const ImgSize s = src.size;
  if (s.width < 7 || s.height < 7) return copySamples(src, dst);
  const PhaseKernel k = kernelOf(a, b);
  const IppiSize kernelSize{7 - a, 7 - b};
  const IppiPoint anchor{3 - a, 3 - b};
  // Bands of output rows in parallel: each reads the source rows around its own.
  const int rows = s.height - 6, bands = (rows + kBandRows - 1) / kBandRows;
  zv::parallelFor(0, bands, [&](int i) {
    const int y = 3 + i * kBandRows;
    const IppiSize roi{s.width - 6, std::min(kBandRows, rows - i * kBandRows)};
    if constexpr (std::is_same_v<T, unsigned char>)
      zv::checkIpp(ippiFilter_8u_C1R(src.row(y) + 3, src.step, dst.row(y) + 3, dst.step, roi, k.taps, kernelSize, anchor, k.divisor));
    else
      zv::checkIpp(ippiFilter_16s_C1R(src.row(y) + 3, src.step, dst.row(y) + 3, dst.step, roi, k.taps, kernelSize, anchor,
                                      k.divisor));
  });
}

// A block of `size` at (x, y) of a plane.
template <class T>
Block<T> shifted(Block<T> p, int x, int y, const ImgSize& size) {
  return Block<T>{p.row(y) + x, p.step, size};
}

// Phases (1, 0), (0, 1), (1, 1) by half-sums over x < w - 1, y < h - 1; work a plane of
// at least that size for (1, 1).
template <class T>
void bilinearPhase(Block<const T> src, Block<T> dst, int a, int b, Block<T> work) {
  const ImgSize s = src.size;
  if (s.width < 2 || s.height < 2) return copySamples(src, dst);
  const ImgSize r(s.width - 1, s.height - 1);
  const Block<const T> at00 = shifted(src, 0, 0, r), at10 = shifted(src, 1, 0, r);
  const Block<const T> at01 = shifted(src, 0, 1, r), at11 = shifted(src, 1, 1, r);
  const Block<T> out = vk::sized(dst, r);
  if (b == 0) return vk::mean(at00, at10, out);
  if (a == 0) return vk::mean(at00, at01, out);
  const Block<T> upper = vk::sized(work, r);
  vk::mean(at00, at10, upper);
  vk::mean(at01, at11, out);
  vk::mean(vk::asConst(upper), vk::asConst(out), out);
}

template <class T>
int interpolateOne(const ImgBuf<T, 1>& src, ImgBuf<T, 1>& dst, int a, int b) {
  if (!validPhase(a, b) || !covers(dst.size, src.size)) return 0;
  kernelPhase(planeOf(src), planeOf(dst), a, b);
  return 1;
}
template <class T>
int interpolateThree(const ImgBufP3<T>& src, ImgBufP3<T>& dst, int a, int b) {
  if (!validPhase(a, b) || !covers(dst.size, src.size)) return 0;
  for (int k = 0; k < 3; ++k) kernelPhase(planeOf(src, k), planeOf(dst, k), a, b);
  return 1;
}

template <class T>
int bilinearOne(const ImgBuf<T, 1>& src, ImgBuf<T, 1>& dst, int a, int b) {
  if (!validPhase(a, b)) return 0;
  if (a == 0 && b == 0) {
    src.copyTo(dst);
    return 1;
  }
  if (!covers(dst.size, src.size)) return 0;
  ImgBuf<T, 1> work;
  if (a == 1 && b == 1) work.resize(src.size);
  bilinearPhase(planeOf(src), planeOf(dst), a, b, planeOf(work));
  return 1;
}
template <class T>
int bilinearThree(const ImgBufP3<T>& src, ImgBufP3<T>& dst, int a, int b) {
  if (!validPhase(a, b)) return 0;
  if (a == 0 && b == 0) {
    src.copyTo(dst);
    return 1;
  }
  if (!covers(dst.size, src.size)) return 0;
  ImgBuf<T, 1> work;
  if (a == 1 && b == 1) work.resize(src.size);
  for (int k = 0; k < 3; ++k) bilinearPhase(planeOf(src, k), planeOf(dst, k), a, b, planeOf(work));
  return 1;
}

// Row r of the planes' samples interleaved into dst: even columns from `even`, odd from `odd`.
template <class T>
void interleaveRow(const T* even, const T* odd, T* dst, int width) {
  for (int i = 0; i < width; ++i) {
    dst[2 * i] = even[i];
    dst[2 * i + 1] = odd[i];
  }
}

template <class T>
int upsampleBlock(const ImgBuf<T, 1>& src, int width, int height, int x, int y, ImgBuf<T, 1>& dst, int mode) {
  if (mode != 1 && mode != 2) return 0;
  if (width <= 0 || height <= 0 || x < 0 || y < 0) return 0;
  // The block and the column (mode 2) and row it reads beyond.
  if (x + width + (mode - 1) > src.size.width || y + height + 1 > src.size.height) return 0;
  if (dst.size.width < mode * width || dst.size.height < 2 * height) return 0;
  const ImgSize s(width, height);
  const Block<const T> block = shifted(planeOf(src), x, y, s), below = shifted(planeOf(src), x, y + 1, s);
  ImgBuf<T, 1> vertical;  // half-sums with the row below
  vertical.resize(s);
  vk::mean(block, below, planeOf(vertical));
  const Block<T> out = planeOf(dst);
  if (mode == 1) {
    for (int j = 0; j < height; ++j) {
      std::memcpy(out.row(2 * j), block.row(j), sizeof(T) * size_t(width));
      std::memcpy(out.row(2 * j + 1), planeOf(vertical).row(j), sizeof(T) * size_t(width));
    }
    return 1;
  }
  ImgBuf<T, 1> horizontal, diagonal;
  horizontal.resize(s);
  diagonal.resize(s);
  const Block<const T> right = shifted(planeOf(src), x + 1, y, s), belowRight = shifted(planeOf(src), x + 1, y + 1, s);
  vk::mean(block, right, planeOf(horizontal));
  vk::mean(below, belowRight, planeOf(diagonal));
  vk::mean(planeOf(std::as_const(horizontal)), planeOf(std::as_const(diagonal)), planeOf(diagonal));
  for (int j = 0; j < height; ++j) {
    interleaveRow(block.row(j), planeOf(std::as_const(horizontal)).row(j), out.row(2 * j), width);
    interleaveRow(planeOf(std::as_const(vertical)).row(j), planeOf(std::as_const(diagonal)).row(j), out.row(2 * j + 1),
                  width);
  }
  return 1;
}

}  // namespace

int interpolatePhase(const ImgBuf<unsigned char, 1>& src, ImgBuf<unsigned char, 1>& dst, int a, int b) {
  return interpolateOne(src, dst, a, b);
}
int interpolatePhase(const ImgBuf<short, 1>& src, ImgBuf<short, 1>& dst, int a, int b) {
  return interpolateOne(src, dst, a, b);
}
int interpolatePhase(const ImgBufP3<unsigned char>& src, ImgBufP3<unsigned char>& dst, int a, int b) {
  return interpolateThree(src, dst, a, b);
}
int interpolatePhase(const ImgBufP3<short>& src, ImgBufP3<short>& dst, int a, int b) {
  return interpolateThree(src, dst, a, b);
}

int interpolatePhaseBilinear(const ImgBuf<unsigned char, 1>& src, ImgBuf<unsigned char, 1>& dst, int a, int b) {
  return bilinearOne(src, dst, a, b);
}
int interpolatePhaseBilinear(const ImgBuf<short, 1>& src, ImgBuf<short, 1>& dst, int a, int b) {
  return bilinearOne(src, dst, a, b);
}
int interpolatePhaseBilinear(const ImgBufP3<unsigned char>& src, ImgBufP3<unsigned char>& dst, int a, int b) {
  return bilinearThree(src, dst, a, b);
}
int interpolatePhaseBilinear(const ImgBufP3<short>& src, ImgBufP3<short>& dst, int a, int b) {
  return bilinearThree(src, dst, a, b);
}

int upsample2xBilinear(const ImgBuf<unsigned char, 1>& src, int width, int height, int x, int y,
                       ImgBuf<unsigned char, 1>& dst, int mode) {
  return upsampleBlock(src, width, height, x, y, dst, mode);
}
int upsample2xBilinear(const ImgBuf<short, 1>& src, int width, int height, int x, int y, ImgBuf<short, 1>& dst,
                       int mode) {
  return upsampleBlock(src, width, height, x, y, dst, mode);
}
