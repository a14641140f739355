// Frame writers (see frame_writers.h): one platform conversion of the region that will be
// written (into a work image), then row loops that place the samples; regions are clipped
// before anything is converted or written.
#include "frame_writers.h"

#include <algorithm>
#include <array>
#include <climits>

#include "frame_rows.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_threshold.h"
#include "platform/ipp/ipp_ycbcr.h"
#include "zvutils/ipp_status.h"

using frameio_detail::rowAt;

namespace {

using Planes8 = ImgBufP3<unsigned char>;

// Phase k of A, B, C, D lands on output row parity k / 2 and column parity k % 2.
constexpr int rowParity(int k) { return k / 2; }
// For example k = 2, phase C, has row parity 1 and column parity 0: odd rows, even columns.
constexpr int columnParity(int k) { return k % 2; }

// Phase A sets the size for every loop in the polyphase writers, so this check is what lets them
// index B, C and D with A's bounds. Larger phases pass and their surplus is ignored.
template <class P>
bool phasesCoverA(const std::array<const P*, 4>& phases) {
  const ImgSize s = phases[0]->size;
  return std::all_of(phases.begin(), phases.end(),
                     [&](const P* p) { return p->width() >= s.width && p->height() >= s.height; });
}

// Count of phase indices i >= 0 with 2i + parity < limit.
int phaseCount(int limit, int parity) { return std::max(0, (limit - parity + 1) / 2); }

using View8 = ColourPlanes<const unsigned char>;

// The cols x rows region at (x, y) of Y, Cb, Cr planes into the same region of work (RGB).
void convertRegion(const View8& planes, int x, int y, int cols, int rows, Planes8& work) {
  // Work takes the full size of the planes although only a region is converted, so the region
  // keeps its coordinates and callers can read work at the same (x, y) as the planes. Samples of
  // work outside the region are not set here.
  work.resize(planes.size);
  const Ipp8u* const src[3] = {planes.at(0, x, y), planes.at(1, x, y), planes.at(2, x, y)};
  Ipp8u* const dst[3] = {&work.at(0, x, y), &work.at(1, x, y), &work.at(2, x, y)};
  zv::checkIpp(ippiYCbCrToRGB_8u_P3R(src, planes.step, dst, work.step, IppiSize{cols, rows}));
}

// The platform's YUV to RGB of the 16-bit planes over cols x rows into rgb, negative
// results clamped at 0 (the upper clip at 32767 is the conversion's own).
void convertRegion16(const ImgBufP3<short>& planes, int cols, int rows, ImgBuf<short, 3>& rgb) {
  planes.yuvToRgb(rgb, ImgRect(0, 0, cols, rows));
  static const Ipp16s kZero[3] = {0, 0, 0};
  // Samples below the threshold are replaced by it in place, so -5 becomes 0 and positive values
  // stay. The region begins at rgb's first pixel, matching the rectangle at (0, 0) above.
  zv::checkIpp(ippiThreshold_LT_16s_C3IR(rgb.data, rgb.step, IppiSize{cols, rows}, kZero));
}

// Writes cols x rows phase pixels, sample k of phase pixel (j, i) being source(k, j, i),
// to packed RGB output row 2i + r, pixel 2j + c.
template <class T, class Source>
void scatterPhase(const Source& source, int cols, int rows, T* out, long long outStep, int r, int c) {
  // outStep counts units of T: bytes for 8-bit output, samples for 16-bit. Output pixel 2j + c
  // starts at sample 6j + 3c, so j = 2 and c = 1 give sample 15, which is pixel 5. The pixels
  // between are left for the phase of the other column parity.
  for (int i = 0; i < rows; ++i) {
    T* o = out + (2LL * i + r) * outStep + 3 * c;
    for (int j = 0; j < cols; ++j) {
      for (int k = 0; k < 3; ++k) o[6LL * j + k] = source(k, j, i);
    }
  }
}

}  // namespace

namespace {
// Packed output rows of 3 x outWidth 16-bit samples must have a step in bytes that fits an int.
bool packedWidthUsable(int outWidth) { return outWidth >= 1 && outWidth <= INT_MAX / 6; }
}  // namespace

// The tight row step is formed in 64 bits, so a huge outWidth reaches the checks in writeRGBRows
// as a true value instead of a wrapped one.
int writeRGB(const Planes8& planes, unsigned char* out, int outWidth, int rowLimit, bool convert, Planes8& work) {
  return writeRGBRows(planes, out, 3LL * outWidth, outWidth, rowLimit, convert, work);
}

int writeRGBRows(const Planes8& planes, unsigned char* out, long long outStep, int outWidth, int rowLimit, bool convert,
                 Planes8& work) {
  // The upper bound on outStep is needed because the platform copy takes the step as an int; the
  // cast below would otherwise lose bits.
  if (out == nullptr || !packedWidthUsable(outWidth) || rowLimit < 1 || planes.empty() || outStep < 3LL * outWidth ||
      outStep > INT_MAX)
    return 0;
  const int cols = std::min(planes.width(), outWidth);
  const int rows = std::min(planes.height(), rowLimit);
  // src is redirected to work only when converting; without conversion the planes are copied
  // directly and work is not touched.
  const Planes8* src = &planes;
  if (convert) {
    convertRegion(View8(planes), 0, 0, cols, rows, work);
    src = &work;
  }
  const Ipp8u* const p[3] = {src->plane[0], src->plane[1], src->plane[2]};
  zv::checkIpp(ippiCopy_8u_P3C3R(p, src->step, out, static_cast<int>(outStep), IppiSize{cols, rows}));
  return 1;
}

int writeRGB(const ImgBufP3<short>& planes, short* out, int outWidth, int rowLimit, bool convert) {
  if (out == nullptr || !packedWidthUsable(outWidth) || rowLimit < 1 || planes.empty()) return 0;
  const int cols = std::min(planes.width(), outWidth);
  const int rows = std::min(planes.height(), rowLimit);
  // packedWidthUsable keeps this product within an int: the largest accepted width, 357913941,
  // gives 2147483646 bytes.
  const int outStepBytes = 3 * outWidth * static_cast<int>(sizeof(short));
  if (!convert) {
    const Ipp16s* const p[3] = {planes.plane[0], planes.plane[1], planes.plane[2]};
    zv::checkIpp(ippiCopy_16s_P3C3R(p, planes.step, out, outStepBytes, IppiSize{cols, rows}));
    return 1;
  }
  // The temporary is needed only for conversion, so the unconverted path above returns without
  // allocating it.
  ImgBuf<short, 3> rgb;
  convertRegion16(planes, cols, rows, rgb);
  zv::checkIpp(ippiCopy_16s_C3R(rgb.data, rgb.step, out, outStepBytes, IppiSize{cols, rows}));
  return 1;
}

int writeARGBBlock(const Planes8& planes, int px, int py, unsigned char* frame, int rowStep, int frameWidth,
                   int frameHeight, int x, int y, int bw, int bh, bool convert, Planes8& work) {
  return writeARGBBlock(View8(planes), px, py, frame, rowStep, frameWidth, frameHeight, x, y, bw, bh, convert, work);
}

int writeARGBBlock(const View8& planes, int px, int py, unsigned char* frame, int rowStep, int frameWidth,
                   int frameHeight, int x, int y, int bw, int bh, bool convert, Planes8& work) {
  // The start must lie inside both the frame and the planes, which keeps the subtractions in the
  // clipping below positive.
  if (frame == nullptr || x < 0 || y < 0 || x >= frameWidth || y >= frameHeight || px < 0 || py < 0 ||
      px >= planes.width() || py >= planes.height() || rowStep < 4LL * frameWidth)
    return 0;
  // The smallest of three limits wins: bw = 16 at x = 90 of a frame 100 wide writes 10 columns. A
  // bw or bh of zero or less ends in the return of 0 that follows.
  const int cols = std::min({bw, frameWidth - x, planes.width() - px});
  const int rows = std::min({bh, frameHeight - y, planes.height() - py});
  if (cols <= 0 || rows <= 0) return 0;
  View8 src = planes;
  if (convert) {
    convertRegion(planes, px, py, cols, rows, work);
    // The converted region sits at (px, py) in work just as in planes, so the copy below needs no
    // separate offset for the two cases.
    src = View8(work);
  }
  unsigned char* target = rowAt(frame, rowStep, y) + 4LL * x;
  // One plane is written per pass, into every fourth byte starting at target + 1 + c, so the other
  // bytes of each pixel keep their values.
  for (int c = 0; c < 3; ++c)
    zv::checkIpp(ippiCopy_8u_C1C4R(src.at(c, px, py), src.step, target + 1 + c, rowStep, IppiSize{cols, rows}));
  return 1;
}

int writePolyphaseRGB(const Planes8& a, const Planes8& b, const Planes8& c, const Planes8& d, unsigned char* out,
                      int outStep, int outWidth, int rowLimit, bool convert, Planes8& work) {
  const std::array<const Planes8*, 4> phases{&a, &b, &c, &d};
  if (out == nullptr || outWidth < 1 || rowLimit < 1 || !phasesCoverA(phases)) return 0;
  // The step has to hold only the columns that will be written: phases 40 wide with outWidth = 100
  // reach 80 columns and need 240 bytes.
  if (outStep < 3LL * std::min(outWidth, 2 * a.width())) return 0;
  for (int k = 0; k < 4; ++k) {
    // An odd limit splits unevenly: outWidth = 5 gives three even columns (0, 2, 4) to A and C but
    // two odd ones (1, 3) to B and D.
    const int cols = std::min(a.width(), phaseCount(outWidth, columnParity(k)));
    const int rows = std::min(a.height(), phaseCount(rowLimit, rowParity(k)));
    // An empty phase is skipped rather than ending the call: with rowLimit = 1, C and D have no
    // row to write while A and B still do.
    if (cols <= 0 || rows <= 0) continue;
    const Planes8* src = phases[k];
    if (convert) {
      // All four phases share work, so each must be scattered before the next conversion
      // overwrites it.
      convertRegion(View8(*src), 0, 0, cols, rows, work);
      src = &work;
    }
    scatterPhase(
        [src](int s, int j, int i) { return src->at(s, j, i); }, cols, rows, out, outStep, rowParity(k),
        columnParity(k));
  }
  return 1;
}

int writePolyphaseRGB(const ImgBufP3<short>& a, const ImgBufP3<short>& b, const ImgBufP3<short>& c,
                      const ImgBufP3<short>& d, short* out, int outStep, int outWidth, int rowLimit, bool convert) {
  const std::array<const ImgBufP3<short>*, 4> phases{&a, &b, &c, &d};
  if (out == nullptr || outWidth < 1 || rowLimit < 1 || !phasesCoverA(phases)) return 0;
  // Both sides count 16-bit samples here, in line with scatterPhase, which advances a short
  // pointer by outStep.
  if (outStep < 3LL * std::min(outWidth, 2 * a.width())) return 0;
  ImgBuf<short, 3> rgb;  // one temporary for the four phases
  for (int k = 0; k < 4; ++k) {
    const int cols = std::min(a.width(), phaseCount(outWidth, columnParity(k)));
    const int rows = std::min(a.height(), phaseCount(rowLimit, rowParity(k)));
    if (cols <= 0 || rows <= 0) continue;
    const ImgBufP3<short>* phase = phases[k];
    if (convert) {
      convertRegion16(*phase, cols, rows, rgb);
      // The interleaved image is indexed by column, row, sample, whereas the planes in the other
      // branch take the sample first; the lambdas hide that difference from scatterPhase.
      scatterPhase([&rgb](int s, int j, int i) { return rgb.at(j, i, s); }, cols, rows, out, outStep,
                   rowParity(k), columnParity(k));
    } else {
      scatterPhase([phase](int s, int j, int i) { return phase->at(s, j, i); }, cols, rows, out, outStep,
                   rowParity(k), columnParity(k));
    }
  }
  return 1;
}

int writePolyphaseARGBBlock(const Planes8& a, const Planes8& b, const Planes8& c, const Planes8& d, int px, int py,
                            unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y, int bw,
                            int bh, bool convert, Planes8& work) {
  const std::array<const Planes8*, 4> phases{&a, &b, &c, &d};
  // Doubling x and y in 64 bits matters beyond this test: once 2x and 2y are known to be below the
  // frame size, the plain int products further down cannot overflow.
  if (frame == nullptr || x < 0 || y < 0 || 2LL * x >= frameWidth || 2LL * y >= frameHeight || px < 0 || py < 0 ||
      rowStep < 4LL * frameWidth || !phasesCoverA(phases))
    return 0;
  // The region phase A writes; the other phases write within it.
  const int cols = std::min({bw, a.width() - px, phaseCount(frameWidth - 2 * x, 0)});
  // The room left is counted for even rows, the larger share: a frame 11 high with y = 4 has 3
  // rows left, so A and B get 2 and C and D get 1. A py at or past A's height makes the count zero
  // or negative and ends the call.
  const int rows = std::min({bh, a.height() - py, phaseCount(frameHeight - 2 * y, 0)});
  if (cols <= 0 || rows <= 0) return 0;
  for (int k = 0; k < 4; ++k) {
    const int r = rowParity(k);
    const int c = columnParity(k);
    const Planes8* src = phases[k];
    if (convert) {
      convertRegion(View8(*src), px, py, cols, rows, work);
      src = &work;
    }
    // Each phase is clipped again with its own parity, since an odd frame size leaves the odd
    // columns or rows one short of phase A.
    const int phaseCols = std::min(cols, phaseCount(frameWidth - 2 * x, c));
    const int phaseRows = std::min(rows, phaseCount(frameHeight - 2 * y, r));
    for (int i = 0; i < phaseRows; ++i) {
      // Doubling happens after adding the block offset, so x = 3 and c = 1 start at pixel 7, byte
      // 28 of the row.
      unsigned char* o = rowAt(frame, rowStep, 2LL * (y + i) + r) + 4LL * (2LL * x + c);
      const unsigned char* s[3] = {&src->at(0, px, py + i), &src->at(1, px, py + i), &src->at(2, px, py + i)};
      for (int j = 0; j < phaseCols; ++j) {
        // Steps of 8 bytes pass over one ARGB pixel each time, the one belonging to the phase of
        // the other column parity.
        unsigned char* pixel = o + 8LL * j;
        pixel[1] = s[0][j];
        pixel[2] = s[1][j];
        pixel[3] = s[2][j];
      }
    }
  }
  return 1;
}

template <class T>
int splitPolyphase(const ImgBuf<T, 1>& plane, ImgBuf<T, 1>& a, ImgBuf<T, 1>& b, ImgBuf<T, 1>& c, ImgBuf<T, 1>& d) {
  const int w = a.width();
  const int h = a.height();
  // The comparison is made in 64 bits so that a doubled size cannot wrap; an odd plane width or
  // height can never match and is refused.
  if (plane.width() != 2LL * w || plane.height() != 2LL * h) return 0;
  ImgBuf<T, 1>* phases[4] = {&a, &b, &c, &d};
  for (ImgBuf<T, 1>* p : phases) {
    if (p->width() < w || p->height() < h) return 0;
  }
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < h; ++i) {
      // The starting row and column carry the parity, so s[2 * j] needs no further offset: for D,
      // i = 1 and j = 2 read row 3, column 5.
      const T* s = plane.row(2 * i + rowParity(k)) + columnParity(k);
      T* o = phases[k]->row(i);
      for (int j = 0; j < w; ++j) o[j] = s[2 * j];
    }
  }
  return 1;
}

// The template body lives in this source file, so these explicit instantiations are what other
// sources link against; another sample type needs its own line here.
template int splitPolyphase(const ImgBuf<unsigned char, 1>&, ImgBuf<unsigned char, 1>&, ImgBuf<unsigned char, 1>&,
                            ImgBuf<unsigned char, 1>&, ImgBuf<unsigned char, 1>&);
template int splitPolyphase(const ImgBuf<short, 1>&, ImgBuf<short, 1>&, ImgBuf<short, 1>&, ImgBuf<short, 1>&,
                            ImgBuf<short, 1>&);
