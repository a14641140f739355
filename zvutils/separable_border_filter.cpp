// Separable border filter over the row and column filter pipelines. The row pass writes
// the H filtered rows into the middle of an intermediate buffer; the rows above and
// below are either constant rows of that buffer or pointers to filtered rows chosen by
// the border mode, so the column pass reads every row it needs through one table.
#include "zvutils/separable_border_filter.h"

#include <memory>
#include <new>
#include <vector>

#include "platform/ipp/ipp_filter_border.h"
#include "platform/ipp/ipp_memory.h"
#include "platform/ipp/ipp_set.h"
#include "zvutils/ipp_buffers.h"
#include "zvutils/ipp_status.h"

namespace {

// Index of the source row (or column) that supplies position i of a plane of n rows.
int borderRow(int i, int n, int mode) {
  // Inside the plane every mode reads the row itself; only positions above or below reach the
  // switch.
  if (i >= 0 && i < n) return i;
  switch (mode) {
    case kSepBorderReplicate:
      return i < 0 ? 0 : n - 1;
    // The pattern repeats every 2n rows, forwards and then backwards. C++ remainders keep the sign
    // of i, hence the shift into 0..period-1. With n = 3, i = -1 becomes 5 and gives row 0, i = 3
    // gives row 2, and i = -4 becomes 2 and gives row 2.
    case kSepBorderMirror: {
      const int period = 2 * n;
      int m = i % period;
      if (m < 0) m += period;
      return m < n ? m : period - 1 - m;
    }
    // With n = 3, i = -1 gives row 2, i = 3 gives row 0 and i = -4 leaves remainder -1, so again
    // row 2.
    case kSepBorderWrap: {
      int m = i % n;
      return m < 0 ? m + n : m;
    }
    default:
      // Constant mode has no source row; the negative index tells filterSepBorder to point at a
      // filled row instead.
      return -1;
  }
}

// Must agree with borderRow mode by mode, because this one sets the horizontal border and
// borderRow the vertical one. MirrorR is the mirror that repeats the edge sample, as borderRow's
// does.
IppiBorderType rowBorderType(int mode) {
  switch (mode) {
    case kSepBorderReplicate: return ippBorderRepl;
    case kSepBorderMirror: return ippBorderMirrorR;
    case kSepBorderWrap: return ippBorderWrap;
    default: return ippBorderConst;
  }
}

// The primitives of one sample type.
struct Ops32f {
  using T = Ipp32f;
  static T* mallocPlane(int w, int h, int* step) { return ippiMalloc_32f_C1(w, h, step); }
  // The length counts samples, not bytes, so the padding at the end of a row is left alone.
  static void fill(T* row, int len, T value) {
    if (value == 0) zv::checkIpp(ippsZero_32f(row, len));
    else zv::checkIpp(ippsSet_32f(value, row, len));
  }
  [[nodiscard]] static IppStatus rowSize(IppiSize roi, int n, int* bytes) {
    return ippiFilterRowBorderPipelineGetBufferSize_32f_C1R(roi, n, bytes);
  }
  [[nodiscard]] static IppStatus colSize(IppiSize roi, int n, int* bytes) {
    return ippiFilterColumnPipelineGetBufferSize_32f_C1R(roi, n, bytes);
  }
  // The unnamed int is the divisor of the 16-bit form; it is accepted here so that the template
  // can call both sample types alike.
  [[nodiscard]] static IppStatus rowPass(const T* src, int srcStep, T** rows, IppiSize roi, const T* k, int n,
                           int anchor, IppiBorderType border, T value, int, Ipp8u* buffer) {
    return ippiFilterRowBorderPipeline_32f_C1R(src, srcStep, rows, roi, k, n, anchor, border,
                                               value, buffer);
  }
  // Takes no anchor: the primitive reads rows[y] to rows[y + n - 1] for output row y, so the
  // centring comes entirely from how the caller lays out the table.
  [[nodiscard]] static IppStatus colPass(const T** rows, T* dst, int dstStep, IppiSize roi, const T* k, int n,
                           int, Ipp8u* buffer) {
    return ippiFilterColumnPipeline_32f_C1R(rows, dst, dstStep, roi, k, n, buffer);
  }
};

struct Ops16s {
  using T = Ipp16s;
  static T* mallocPlane(int w, int h, int* step) { return ippiMalloc_16s_C1(w, h, step); }
  static void fill(T* row, int len, T value) {
    if (value == 0) zv::checkIpp(ippsZero_16s(row, len));
    else zv::checkIpp(ippsSet_16s(value, row, len));
  }
  [[nodiscard]] static IppStatus rowSize(IppiSize roi, int n, int* bytes) {
    return ippiFilterRowBorderPipelineGetBufferSize_16s_C1R(roi, n, bytes);
  }
  [[nodiscard]] static IppStatus colSize(IppiSize roi, int n, int* bytes) {
    return ippiFilterColumnPipelineGetBufferSize_16s_C1R(roi, n, bytes);
  }
  [[nodiscard]] static IppStatus rowPass(const T* src, int srcStep, T** rows, IppiSize roi, const T* k, int n,
                           int anchor, IppiBorderType border, T value, int divisor,
                           Ipp8u* buffer) {
    return ippiFilterRowBorderPipeline_16s_C1R(src, srcStep, rows, roi, k, n, anchor, border,
                                               value, divisor, buffer);
  }
  [[nodiscard]] static IppStatus colPass(const T** rows, T* dst, int dstStep, IppiSize roi, const T* k, int n,
                           int divisor, Ipp8u* buffer) {
    return ippiFilterColumnPipeline_16s_C1R(rows, dst, dstStep, roi, k, n, divisor, buffer);
  }
};

// Checks the arguments, allocates the buffers, builds the row table and then runs the two passes.
// The source is read completely before the first write to dst, and any failure before the column
// pass leaves dst untouched.
template <class Ops>
int filterSepBorder(const typename Ops::T* src, int srcStep, typename Ops::T* dst, int dstStep,
                    IppiSize size, const typename Ops::T* colKernel, int cn,
                    const typename Ops::T* rowKernel, int rn, int mode,
                    typename Ops::T borderValue, int divisor) {
  using T = typename Ops::T;
  // Tested first, so a bad mode is reported even when pointers are null too. It also means that
  // the default branches of borderRow and rowBorderType stand for constant mode alone.
  if (mode < kSepBorderConstant || mode > kSepBorderWrap) return kSepBorderBadMode;
  if (!src || !dst || !colKernel || !rowKernel) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0 || cn <= 0 || rn <= 0) return ippStsSizeErr;
  const int w = size.width, h = size.height;
  // t rows lie above the plane and cn - 1 - t below it. An even kernel has the extra row below: cn
  // = 4 and h = 10 give t = 1, two rows below and 13 rows in all.
  const int t = (cn - 1) / 2;
  const int rowsB = h + cn - 1;
  try {
    int stepB = 0;
    std::unique_ptr<T, zv::IppiFreeDeleter> bufB(Ops::mallocPlane(w, rowsB, &stepB));
    if (!bufB) return kSepBorderNoMemory;
    // The step is in bytes, so the offset is added to a char pointer; the product is widened first
    // so that it cannot overflow int on a large plane.
    auto rowB = [&](int y) {
      return reinterpret_cast<T*>(reinterpret_cast<char*>(bufB.get()) + std::ptrdiff_t(y) * stepB);
    };
    // The constant border relies on this: rows for a border value of 0 are not filled again below.
    for (int y = 0; y < rowsB; ++y) Ops::fill(rowB(y), w, T(0));

    int rowBytes = 0, colBytes = 0;
    if (IppStatus st = Ops::rowSize(size, rn, &rowBytes); st != ippStsNoErr) return st;
    if (IppStatus st = Ops::colSize(size, cn, &colBytes); st != ippStsNoErr) return st;
    std::unique_ptr<Ipp8u, zv::IppsFreeDeleter> rowWork(ippsMalloc_8u(rowBytes));
    std::unique_ptr<Ipp8u, zv::IppsFreeDeleter> colWork(ippsMalloc_8u(colBytes));
    if (!rowWork || !colWork) return kSepBorderNoMemory;

    std::vector<T*> filtered(h);
    std::vector<const T*> rows(rowsB);
    // The row pass writes through these pointers, putting filtered row y in buffer row t + y and
    // leaving the margins free for constant rows.
    for (int y = 0; y < h; ++y) filtered[y] = rowB(t + y);
    // Entry k stands for plane row k - t. With h = 4, cn = 5 and replicate, t = 2 and the eight
    // entries point to filtered rows 0, 0, 0, 1, 2, 3, 3, 3. Only addresses are stored, so the
    // table can be built before the rows are filtered.
    for (int k = 0; k < rowsB; ++k) {
      const int srcRow = borderRow(k - t, h, mode);
      if (srcRow >= 0) {
        rows[k] = filtered[srcRow];
      } else {  // constant rows above and below, each its own row of the buffer
        T* r = rowB(k);
        if (borderValue != 0) Ops::fill(r, w, borderValue);
        rows[k] = r;
      }
    }

    // Has to finish before the column pass, since border entries may point to any filtered row,
    // even the last one for the first output (wrap).
    IppStatus st = Ops::rowPass(src, srcStep, filtered.data(), size, rowKernel, rn, (rn - 1) / 2,
                                rowBorderType(mode), borderValue, divisor, rowWork.get());
    if (st != ippStsNoErr) return st;
    // The 16-bit form divides here a second time, so the overall scale is 1 / divisor squared:
    // kernels 1 2 1 in both directions with divisor 4 keep a flat plane unchanged.
    return Ops::colPass(rows.data(), dst, dstStep, size, colKernel, cn, divisor, colWork.get());
  } catch (const std::bad_alloc&) {
    // Also covers the two pointer vectors, so their allocation failure gives the same code as a
    // failed IPP buffer. Other exception types pass through to the caller.
    return kSepBorderNoMemory;
  }
}

}  // namespace

int filterSepBorder32f(const float* src, int srcStep, float* dst, int dstStep, IppiSize size,
                       const float* columnKernel, int columnLength, const float* rowKernel,
                       int rowLength, int borderMode, float borderValue) {
  // The final 1 only fills the divisor parameter, which the float primitives ignore.
  return filterSepBorder<Ops32f>(src, srcStep, dst, dstStep, size, columnKernel, columnLength,
                                 rowKernel, rowLength, borderMode, borderValue, 1);
}

int filterSepBorder16s(const short* src, int srcStep, short* dst, int dstStep, IppiSize size,
                       const short* columnKernel, int columnLength, const short* rowKernel,
                       int rowLength, int borderMode, short borderValue, short divisor) {
  return filterSepBorder<Ops16s>(src, srcStep, dst, dstStep, size, columnKernel, columnLength,
                                 rowKernel, rowLength, borderMode, borderValue, divisor);
}
