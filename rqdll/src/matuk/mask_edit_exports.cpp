// Mask editing exports of the masking library: brush strokes, class fills, the alpha
// stretch and the box still to be solved. They work on the caller's 8-bit (the box also
// 16-bit) planes; work planes are the library's guarded images.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_flood_fill.h"
#include "platform/ipp/ipp_memory.h"
#include "platform/ipp/ipp_threshold.h"
#include "rqdll/src/matuk/mask_alpha_stretch.h"
#include "rqdll/src/matuk/zvimatuk20.h"
#include "rqdll/src/matuk/mask_plane_arguments.h"
#include "zvutils/drawing.h"
#include "zvutils/engine_errors.h"
#include "zvutils/img.h"
#include "zvutils/ipp_status.h"
#include "zvutils/call_threads.h"

namespace {

// A mask value's class under the levels: 0 CUT, 1 KEEP, 2 COMPUTE.
inline std::uint8_t classOf(int v, int keepLevel, int cutLevel) {
  // The cut test comes first, so with crossed levels a value that meets both is CUT: keep 100 and
  // cut 150 make 120 a CUT.
  return v <= cutLevel ? TRIMAP_CLASS_CUT : v >= keepLevel ? TRIMAP_CLASS_KEEP : TRIMAP_CLASS_COMPUTE;
}

// The fill's rectangle made safe: negative parts to 0, a rectangle reaching past the
// plane widened to the whole plane on that axis.
MaskRect normalisedRect(const IppiRect& r, int width, int height) {
  // A negative origin moves to 0 while the size stays, so x -5 with width 20 becomes columns 0 to
  // 19.
  MaskRect m{std::max(r.x, 0), std::max(r.y, 0), std::max(r.width, 0), std::max(r.height, 0)};
  // The sum is taken in 64 bits so that a large origin and size cannot overflow. On a plane 100
  // wide, x 90 with width 20 reaches 110 and becomes x 0, width 100. The loops over the result
  // therefore stay inside the plane.
  if (std::int64_t(m.x) + m.width > width) m.x = 0, m.width = width;
  if (std::int64_t(m.y) + m.height > height) m.y = 0, m.height = height;
  return m;
}

// The mask value a pixel of the filled class takes (`v` otherwise kept).
inline std::uint8_t filledValue(std::uint8_t v, std::uint8_t trimapClass, int keepLevel, int cutLevel) {
  // A value already in the range of its class is left alone, so soft values within COMPUTE and
  // near-extreme ones within KEEP or CUT survive a fill.
  switch (trimapClass) {
    case TRIMAP_CLASS_KEEP: return v < keepLevel ? std::uint8_t{TRIMAP_KEEP} : v;
    case TRIMAP_CLASS_CUT: return v > cutLevel ? std::uint8_t{TRIMAP_CUT} : v;
    case TRIMAP_CLASS_COMPUTE: return v <= cutLevel || v >= keepLevel ? std::uint8_t{TRIMAP_COMPUTE} : v;
    default: return v;
  }
}

// Memory from ippsMalloc has to go back through ippsFree; as the deleter of the unique_ptr this
// also covers the early returns after a failed fill.
struct IppsBuffer {
  void operator()(Ipp8u* p) const noexcept { ippsFree(p); }
};

// Fills the connected area of the seed's class with another class. The fill runs on a separate
// plane of classes, and only then are the mask values changed. Returns -3 for a seed outside the
// plane, -1 when the fill or its buffer fails, and 1 otherwise; the mask is written only after the
// fill has succeeded.
int floodFillAlpha(std::uint8_t* mask, int step, int width, int height, int seedX, int seedY, int keepLevel,
                   int cutLevel, std::uint8_t trimapClass, int connectivity, MaskRect* changed) {
  if (changed) *changed = MaskRect{0, 0, 0, 0};
  if (seedX < 0 || seedY < 0 || seedX >= width || seedY >= height) return -3;
  // A seed that already has the class leaves nothing to fill: the answer is 1 and the changed
  // rectangle stays empty.
  if (classOf(mask[std::ptrdiff_t(seedY) * step + seedX], keepLevel, cutLevel) == trimapClass) return 1;

  // The fill joins pixels of equal value, so the mask itself would split a soft area into many
  // small regions. With keep 250 and cut 5, the values 30 and 200 both become COMPUTE and belong
  // to one region.
  GIMG<std::uint8_t> classes(width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* m = mask + std::ptrdiff_t(y) * step;
    std::uint8_t* c = classes.row(y);
    for (int x = 0; x < width; ++x) c[x] = classOf(m[x], keepLevel, cutLevel);
  }
  int bufferBytes = 0;
  if (ippiFloodFillGetSize({width, height}, &bufferBytes) != ippStsNoErr) return -1;
  std::unique_ptr<Ipp8u, IppsBuffer> buffer(ippsMalloc_8u(bufferBytes));
  if (!buffer) return -1;
  IppiConnectedComp region{};
  // Connectivity 0 joins pixels through their four sides only; other values join diagonal
  // neighbours too.
  const IppStatus filled =
      connectivity == 0
          ? ippiFloodFill_4Con_8u_C1IR(classes.data, classes.step, {width, height}, {seedX, seedY},
                                       trimapClass, &region, buffer.get())
          : ippiFloodFill_8Con_8u_C1IR(classes.data, classes.step, {width, height}, {seedX, seedY},
                                       trimapClass, &region, buffer.get());
  // The seed and the plane were checked above: the fill cannot refuse them.
  if (filled != ippStsNoErr) return -1;

  const MaskRect rect = normalisedRect(region.rect, width, height);
  if (changed) *changed = rect;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    std::uint8_t* m = mask + std::ptrdiff_t(y) * step;
    const std::uint8_t* c = classes.row(y);
    // The rectangle can also hold pixels that had the class before and do not touch the filled
    // area. They pass the class test too, but filledValue keeps them: with keep 200, an old 230
    // stays 230 while a filled 90 becomes TRIMAP_KEEP.
    for (int x = rect.x; x < rect.x + rect.width; ++x)
      if (c[x] == trimapClass) m[x] = filledValue(m[x], trimapClass, keepLevel, cutLevel);
  }
  classes.release();
  return 1;
}

// Stretches the alpha between the two levels, in place or, with keepSettled, only where it is
// neither 0 nor 255. Levels 255 and 0 already span the whole byte range, so they leave the plane
// as it is.
int scaleAlpha(std::uint8_t* alpha, int step, int width, int height, int keepLevel, int cutLevel,
               int keepSettled) {
  // Equal or crossed levels have no stretch (it would divide by zero): nothing to do.
  if (keepLevel <= cutLevel || keepLevel - cutLevel == 255 || width == 0 || height == 0) return 1;
  if (!keepSettled) {
    stretchAlpha(alpha, step, width, height, keepLevel, cutLevel);
    return 1;
  }
  // The stretch goes to a copy because the merge below must still see which original values were 0
  // or 255.
  GIMG<std::uint8_t> copy(width, height);
  zv::checkIpp(ippiCopy_8u_C1R(alpha, step, copy.data, copy.step, {width, height}));
  stretchAlpha(copy.data, copy.step, width, height, keepLevel, cutLevel);
  // Limits the stretched values to 1..254 so that an open pixel cannot turn into a settled one: if
  // the stretch takes a 3 to 0, it comes back as 1.
  zv::checkIpp(ippiThreshold_LTValGTVal_8u_C1IR(copy.data, copy.step, {width, height}, 1, 1, 254, 254));
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) {
    std::uint8_t* a = alpha + std::ptrdiff_t(y) * step;
    const std::uint8_t* c = copy.row(y);
    for (int x = 0; x < width; ++x) a[x] = (a[x] == 0 || a[x] == 255) ? a[x] : c[x];
  }
  copy.release();
  return 1;
}

// First row / column (scanning from `from` towards `to`, inclusive) that holds an open
// sample, or -1.
template <class T>
struct OpenSamples {
  // Kept as bytes because step counts bytes for 16-bit samples too; the cast to T follows the row
  // offset.
  const unsigned char* data;
  int step, keepLevel, cutLevel;
  bool open(int x, int y) const {
    const int v = reinterpret_cast<const T*>(data + std::ptrdiff_t(y) * step)[x];
    // Both comparisons are strict: a sample equal to either level is settled, in agreement with
    // classOf.
    return v > cutLevel && v < keepLevel;
  }
  int row(int from, int to, int x0, int x1) const {
    // The direction follows from the order of the bounds, so an empty range cannot be expressed:
    // from 0 to -1 would count down and read row 0. Callers must rule that out first.
    for (int y = from; from <= to ? y <= to : y >= to; y += from <= to ? 1 : -1)
      for (int x = x0; x <= x1; ++x)
        if (open(x, y)) return y;
    return -1;
  }
  int column(int from, int to, int y0, int y1) const {
    for (int x = from; from <= to ? x <= to : x >= to; x += from <= to ? 1 : -1)
      for (int y = y0; y <= y1; ++y)
        if (open(x, y)) return x;
    return -1;
  }
};

// One open row well inside the plane gets 12 rows on each side, 25 in all, and passes the minimum.
// Near an edge the margin is cut off: open row 5 alone gives rows 0 to 17, which are 18 and too
// few.
constexpr int kBoxMargin = 12, kMinBoxRows = 24;

template <class T>
void maskBox(const unsigned char* data, int step, int width, int height, int keepLevel, int cutLevel,
             int* bx, int* bw, int* by, int* bh, int* keepCount, int* cutCount) {
  const OpenSamples<T> s{data, step, keepLevel, cutLevel};
  const int r0 = height > 0 ? s.row(0, height - 1, 0, width - 1) : -1;
  // With no open row, top is height and bottom becomes height - 1, so the row count is 0 and the
  // empty box is returned.
  const int top = r0 < 0 ? height : std::max(0, r0 - kBoxMargin);
  int bottom = top;
  if (top < height - 1) {
    // Scans upwards from the last row, so the first hit is the lowest open row. The check above
    // keeps the bounds in descending order; if only row top is open, bottom stays at top.
    const int r1 = s.row(height - 1, top + 1, 0, width - 1);
    if (r1 >= 0) bottom = r1 + kBoxMargin;
  }
  bottom = std::min(bottom, height - 1);
  const int rows = bottom - top + 1;
  if (rows < kMinBoxRows) {
    *bx = *bw = *by = *bh = 0;
    // A count of -1 tells a missing box from a box without such samples.
    if (keepCount) *keepCount = -1;
    if (cutCount) *cutCount = -1;
    return;
  }
  // This finds a column, since the rows from top to bottom include the first open row.
  const int c0 = s.column(0, width - 1, top, bottom);
  const int left = std::max(0, c0 - kBoxMargin);
  int right = left;
  if (left < width - 1) {
    const int c1 = s.column(width - 1, left + 1, top, bottom);
    if (c1 >= 0) right = std::min(width - 1, c1 + kBoxMargin);
  }
  *bx = left, *bw = right - left + 1, *by = top, *bh = rows;
  if (!keepCount || !cutCount) return;
  // The counts cover the box with its margin. While the keep level is above the cut level, box
  // area minus both counts is the number of open samples, which chooseWorkArea relies on.
  int keep = 0, cut = 0;
  for (int y = top; y <= bottom; ++y) {
    const T* row = reinterpret_cast<const T*>(data + std::ptrdiff_t(y) * step);
    for (int x = left; x <= right; ++x) {
      keep += row[x] >= keepLevel;
      cut += row[x] <= cutLevel;
    }
  }
  *keepCount = keep, *cutCount = cut;
}

}  // namespace

ZV_EXPORT int zvDrawLine8u(std::uint8_t* mask, int step, int width, int height, int x1, int y1, int x2,
                           int y2, int radius, std::uint8_t trimapClass) noexcept {
  const zv::CallThreads fitting((long long)width * height, zv::kLightBytesPerPixel);
  if (!zvmask::planeUsable(mask, step, width, height, 1)) return 0;
  // A class byte other than CUT or KEEP paints TRIMAP_COMPUTE.
  const std::uint8_t value = trimapClass == TRIMAP_CLASS_CUT    ? TRIMAP_CUT
                             : trimapClass == TRIMAP_CLASS_KEEP ? TRIMAP_KEEP
                                                                : TRIMAP_COMPUTE;
  return zvmask::exportResult([&] { return drawThickLine8u(mask, step, width, height, x1, y1, x2, y2, radius, value); });
}

ZV_EXPORT int zvFloodFillAlpha(std::uint8_t* mask, int step, int width, int height, int seedX, int seedY,
                               std::uint8_t keepLevel, std::uint8_t cutLevel, std::uint8_t trimapClass,
                               int connectivity, MaskRect* changed) noexcept {
  const zv::CallThreads fitting((long long)width * height, zv::kLightBytesPerPixel);
  // Cleared before the plane check, so the caller reads an empty rectangle even when the answer is
  // 0.
  if (changed) *changed = MaskRect{0, 0, 0, 0};
  if (!zvmask::planeUsable(mask, step, width, height, 1)) return 0;
  return zvmask::exportResult([&] {
    return floodFillAlpha(mask, step, width, height, seedX, seedY, keepLevel, cutLevel, trimapClass,
                          connectivity, changed);
  });
}

ZV_EXPORT int zvScaleAlpha(std::uint8_t* alpha, int step, int width, int height, std::uint8_t keepLevel,
                           std::uint8_t cutLevel, int keepSettled) noexcept {
  const zv::CallThreads fitting((long long)width * height, zv::kLightBytesPerPixel);
  if (!zvmask::planeUsable(alpha, step, width, height, 1)) return 0;
  return zvmask::exportResult(
      [&] { return scaleAlpha(alpha, step, width, height, keepLevel, cutLevel, keepSettled); });
}

ZV_EXPORT int zvMaskBBox(int sixteenBit, const void* data, int step, int width, int height, int* x, int* w,
                         int* y, int* h, int* keepCount, int* cutCount, int /*reserved*/, int keepLevel,
                         int cutLevel) noexcept {
  const zv::CallThreads fitting((long long)width * height, zv::kLightBytesPerPixel);
  if (!zvmask::planeUsable(data, step, width, height, sixteenBit ? 2 : 1)) return 0;
  // Without all four box pointers nothing is written, the counts included.
  if (!x || !w || !y || !h) return 1;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  // Levels beyond -1..513 compare as those do with any sample (513 x 128 passes 65535), and
  // the 16-bit scaling cannot overflow.
  keepLevel = std::clamp(keepLevel, -1, 513);
  cutLevel = std::clamp(cutLevel, -1, 513);
  // Levels arrive on the 8-bit scale and are multiplied by 128 for 16-bit samples: 200 becomes
  // 25600.
  if (sixteenBit)
    maskBox<std::uint16_t>(bytes, step, width, height, keepLevel * 128, cutLevel * 128, x, w, y, h,
                           keepCount, cutCount);
  else
    maskBox<std::uint8_t>(bytes, step, width, height, keepLevel, cutLevel, x, w, y, h, keepCount, cutCount);
  // The answer is 1 even when no box was found; callers recognise that case by a width and height
  // of 0.
  return 1;
}
