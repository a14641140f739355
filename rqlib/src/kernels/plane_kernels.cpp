// Small plane loops of the video kernels: each a plain row loop the compiler vectorises,
// walking rows by their byte steps.
#include "plane_kernels.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "platform/ipp/ipp_convert.h"
#include "zvutils/ipp_status.h"

namespace {

// Steps count bytes, not samples, so the offset is added on a byte pointer that keeps the
// constness of T, and only the result is cast back.
template <class T>
T* rowAt(T* base, int step, int y) {
  using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
  // The row number is widened before the multiplication, so the offset into a large plane is not
  // limited to the range of int.
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + static_cast<std::ptrdiff_t>(y) * step);
}

// row(y, src, dst) for every row of two planes.
template <class S, class D, class RowFn>
void forRows(S* src, int srcStep, D* dst, int dstStep, int height, RowFn&& row) {
  for (int y = 0; y < height; ++y) row(rowAt(src, srcStep, y), rowAt(dst, dstStep, y));
}

// Distance of index i from the span [start, start + length): 0 inside.
int distanceOutside(int i, int start, int length) {
  // With start 4 and length 3 the span is 4..6: index 2 gives 2, index 6 gives 0, index 8 gives 2.
  if (i < start) return start - i;
  const int last = start + length - 1;
  return i > last ? i - last : 0;
}

// Callers pass distance - 1; the bounds check keeps distances past the table from reading beyond
// it.
float taperEntry(int index) { return index >= 0 && index < 16 ? kTaperTable[index] : 0.0f; }

// Rows, then columns, scaled by factor(distance); inside the rectangle nothing changes.
// Only samples of the plane are visited, whatever the rectangle.
template <class T, class RowFactor, class ColFactor>
void taper(T* plane, int step, int width, int height, const ImgRect& inner, RowFactor rowFactor,
           ColFactor colFactor) {
  for (int y = 0; y < height; ++y) {
    const int k = distanceOutside(y, inner.y, inner.height);
    // Rows level with the rectangle are left to the column pass. Other rows are scaled over their
    // full width, which is how corners collect both factors.
    if (k == 0) continue;
    const float f = rowFactor(k);
    T* r = rowAt(plane, step, y);
    for (int x = 0; x < width; ++x) r[x] *= f;
  }
  // The clamps limit only which columns are visited; distances below still come from the
  // rectangle's true edges. Starting the right part no earlier than leftEnd keeps a column from
  // being scaled twice. For width 10 and a rectangle over columns 3..6, columns 0..2 and 7..9 are
  // scaled, with 2 and 7 both at distance 1.
  const int leftEnd = std::clamp(inner.x, 0, width);
  const int rightStart = std::clamp(inner.x + inner.width, leftEnd, width);
  for (int y = 0; y < height; ++y) {
    T* r = rowAt(plane, step, y);
    for (int x = 0; x < leftEnd; ++x) r[x] *= colFactor(inner.x - x);
    for (int x = rightStart; x < width; ++x) r[x] *= colFactor(x - (inner.x + inner.width - 1));
  }
}

}  // namespace

void applyLut(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
              const unsigned char table[256]) {
  forRows(src, srcStep, dst, dstStep, height, [&](const unsigned char* s, unsigned char* d) {
    for (int x = 0; x < width; ++x) d[x] = table[s[x]];
  });
}

void realToComplex(const float* src, int srcStep, Complex32f* dst, int dstStep, int width, int height) {
  forRows(src, srcStep, dst, dstStep, height, [&](const float* s, Complex32f* d) {
    // std::complex<float> is laid out as two adjacent floats, so sample x has its real part at 2x
    // and its imaginary part at 2x + 1.
    float* out = reinterpret_cast<float*>(d);
    for (int x = 0; x < width; ++x) {
      out[2 * x] = s[x];
      out[2 * x + 1] = 0.0f;
    }
  });
}

void mulComplexByReal(const float* real, int realStep, Complex32f* srcDst, int srcDstStep, int width, int height) {
  forRows(real, realStep, srcDst, srcDstStep, height, [&](const float* r, Complex32f* c) {
    float* v = reinterpret_cast<float*>(c);
    for (int x = 0; x < width; ++x) {
      v[2 * x] *= r[x];
      v[2 * x + 1] *= r[x];
    }
  });
}

// Walks its rows itself because forRows pairs only two planes and this needs three.
void mulRealComplex(const float* real, int realStep, const Complex32f* src, int srcStep, Complex32f* dst, int dstStep,
                    int width, int height) {
  for (int y = 0; y < height; ++y) {
    const float* r = rowAt(real, realStep, y);
    const float* s = reinterpret_cast<const float*>(rowAt(src, srcStep, y));
    float* d = reinterpret_cast<float*>(rowAt(dst, dstStep, y));
    for (int x = 0; x < width; ++x) {
      d[2 * x] = r[x] * s[2 * x];
      d[2 * x + 1] = r[x] * s[2 * x + 1];
    }
  }
}

void complexRealPart(const Complex32f* src, int srcStep, float* dst, int dstStep, int width, int height) {
  forRows(src, srcStep, dst, dstStep, height, [&](const Complex32f* s, float* d) {
    const float* v = reinterpret_cast<const float*>(s);
    for (int x = 0; x < width; ++x) d[x] = v[2 * x];
  });
}

void complexImagPart(const Complex32f* src, int srcStep, float* dst, int dstStep, int width, int height) {
  forRows(src, srcStep, dst, dstStep, height, [&](const Complex32f* s, float* d) {
    const float* v = reinterpret_cast<const float*>(s);
    for (int x = 0; x < width; ++x) d[x] = v[2 * x + 1];
  });
}

int* histogramScaled(float* plane, int step, int width, int height, float scale, int histogram[256],
                     unsigned char* scratch, int scratchStep) {
  // An empty plane returns before the conversion, whose status check would otherwise see an
  // invalid size.
  if (width <= 0 || height <= 0) return histogram;
  // The scaling stays in the caller's plane after the call, so a second call scales it again.
  for (int y = 0; y < height; ++y) {
    float* r = rowAt(plane, step, y);
    for (int x = 0; x < width; ++x) r[x] *= scale;
  }
  // Saturation keeps each value a valid bin: 12.9 counts in bin 12, 300 in 255 and -3 in 0.
  zv::checkIpp(ippiConvert_32f8u_C1R(plane, step, scratch, scratchStep, IppiSize{width, height}, ippRndZero));
  for (int y = 0; y < height; ++y) {
    const unsigned char* r = rowAt(scratch, scratchStep, y);
    for (int x = 0; x < width; ++x) ++histogram[r[x]];
  }
  return histogram;
}

void taperComplexBorder(Complex32f* plane, int step, int width, int height, const ImgRect& inner, float delta) {
  // With delta 0.25 the factor is 0.75 at distance 1 and 0 from distance 4 on; the max stops it
  // from turning negative further out.
  const auto factor = [delta](int k) { return std::max(0.0f, 1.0f - static_cast<float>(k) * delta); };
  taper(plane, step, width, height, inner, factor, factor);
}

void taperBorder(float* plane, int step, int width, int height, const ImgRect& inner, int n) {
  // For n = 2, rows at distances 1 and 2 get 0.9961 and 0.9844 and row 3 gets 0, while column 3
  // still gets 0.9648 and column 4 gets 0.
  taper(plane, step, width, height, inner, [n](int k) { return k <= n ? taperEntry(k - 1) : 0.0f; },
        [n](int k) { return k <= n + 1 ? taperEntry(k - 1) : 0.0f; });
}
