// Scanline flood fill. A span is filled (and marked in a bitmap, so that a fill with the
// region's own value ends too) as soon as it is found, and only then pushed to have the
// rows above and below searched; spans are therefore disjoint maximal runs, at most
// ceil(width / 2) per row, which bounds the stack that the work buffer holds.
#include "platform/ipp/ipp_flood_fill.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Span {
  std::int32_t y, left, right;
};

std::int64_t bitmapBytes(IppiSize roi) {
  return (std::int64_t(roi.width) * roi.height + 7) / 8 / 8 * 8 + 8;  // rounded up to 8 bytes
}

std::int64_t stackBytes(IppiSize roi) {
  return (std::int64_t(roi.width) + 1) / 2 * roi.height * std::int64_t(sizeof(Span));
}

class Filler {
public:
  Filler(Ipp8u* image, int step, IppiSize roi, Ipp8u oldVal, Ipp8u newVal, Ipp8u* buffer)
      : image_(image), step_(step), w_(roi.width), h_(roi.height), old_(oldVal), new_(newVal),
        visited_(buffer), stack_(reinterpret_cast<Span*>(buffer + bitmapBytes(roi))) {
    std::memset(visited_, 0, std::size_t(bitmapBytes(roi)));
  }

  // Fills the run of open pixels through (x, y) and pushes it.
  int fillSpan(int x, int y) {
    Ipp8u* r = row(y);
    int left = x, right = x;
    while (left > 0 && open(r, left - 1, y)) --left;
    while (right + 1 < w_ && open(r, right + 1, y)) ++right;
    const std::int64_t base = std::int64_t(y) * w_;
    for (int i = left; i <= right; ++i) {
      r[i] = new_;
      visited_[(base + i) >> 3] |= Ipp8u(1u << ((base + i) & 7));
    }
    area_ += right - left + 1;
    minX_ = std::min(minX_, left);
    maxX_ = std::max(maxX_, right);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
    stack_[size_++] = Span{y, left, right};
    return right;
  }

  // Pops spans and fills the open runs next to them, `reach` pixels past their ends.
  void run(int reach) {
    while (size_ > 0) {
      const Span s = stack_[--size_];
      for (int ny : {s.y - 1, s.y + 1}) {
        if (ny < 0 || ny >= h_) continue;
        const Ipp8u* r = row(ny);
        const int hi = std::min(w_ - 1, s.right + reach);
        for (int x = std::max(0, s.left - reach); x <= hi; ++x)
          if (open(r, x, ny)) x = fillSpan(x, ny) + 1;
      }
    }
  }

  void report(IppiConnectedComp* region) const {
    if (!region) return;
    region->area = double(area_);
    region->value[0] = new_;
    region->value[1] = region->value[2] = 0;
    region->rect = IppiRect{minX_, minY_, maxX_ - minX_ + 1, maxY_ - minY_ + 1};
  }

private:
  Ipp8u* image_;
  int step_, w_, h_;
  Ipp8u old_, new_;
  Ipp8u* visited_;
  Span* stack_;
  std::int64_t size_ = 0, area_ = 0;
  int minX_ = INT_MAX, maxX_ = -1, minY_ = INT_MAX, maxY_ = -1;

  Ipp8u* row(int y) const { return image_ + std::ptrdiff_t(y) * step_; }
  bool open(const Ipp8u* r, int x, int y) const {
    const std::int64_t i = std::int64_t(y) * w_ + x;
    return r[x] == old_ && !(visited_[i >> 3] & (1u << (i & 7)));
  }
};

template <int Connectivity>
IppStatus floodFill(Ipp8u* image, int step, IppiSize roi, IppiPoint seed, Ipp8u newVal,
                    IppiConnectedComp* region, Ipp8u* buffer) {
  if (!image || !buffer) return ippStsNullPtrErr;
  if (roi.width <= 0 || roi.height <= 0) return ippStsSizeErr;
  if (step < roi.width) return ippStsStepErr;
  if (seed.x < 0 || seed.y < 0 || seed.x >= roi.width || seed.y >= roi.height) return ippStsOutOfRangeErr;
  Filler filler(image, step, roi, image[std::ptrdiff_t(seed.y) * step + seed.x], newVal, buffer);
  filler.fillSpan(seed.x, seed.y);
  filler.run(Connectivity == 8 ? 1 : 0);
  filler.report(region);
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiFloodFillGetSize(IppiSize roi, int* pBufSize) {
  if (!pBufSize) return ippStsNullPtrErr;
  if (roi.width <= 0 || roi.height <= 0) return ippStsSizeErr;
  const std::int64_t bytes = bitmapBytes(roi) + stackBytes(roi);
  if (bytes > INT_MAX) return ippStsSizeErr;
  *pBufSize = int(bytes);
  return ippStsNoErr;
}

IppStatus ippiFloodFill_4Con_8u_C1IR(Ipp8u* pImage, int imageStep, IppiSize roiSize, IppiPoint seed,
                                     Ipp8u newVal, IppiConnectedComp* pRegion, Ipp8u* pBuffer) {
  return floodFill<4>(pImage, imageStep, roiSize, seed, newVal, pRegion, pBuffer);
}

IppStatus ippiFloodFill_8Con_8u_C1IR(Ipp8u* pImage, int imageStep, IppiSize roiSize, IppiPoint seed,
                                     Ipp8u newVal, IppiConnectedComp* pRegion, Ipp8u* pBuffer) {
  return floodFill<8>(pImage, imageStep, roiSize, seed, newVal, pRegion, pBuffer);
}
