// Shift-averaged JPEG re-compression: offsets processed in parallel, each with its own
// shifted image and stream buffer; decoded copies are summed under one lock.
#include "zvenhlib/jpeg/jpeg_shift_average.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "imgbuf/img_buf.h"
#include "platform/ipp/ipp_core.h"
#include "zvenhlib/jpeg/jpeg_round_trip.h"
#include "zvutils/engine_errors.h"
#include "zvutils/img.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr int kMaxJpegSide = 65500;     // the largest side the coder takes
constexpr int kMaxSide = kMaxJpegSide - 2 * kJpegGridBorder;
constexpr float kSixteenBitScale = 128.0f;
constexpr int kMax16 = 32767;

template <class S>
void copyColour(const S* pixels, int pixelStep, std::ptrdiff_t rowStride, int width, int height,
                IMG3<unsigned char>& c) {
  for (int y = 0; y < height; ++y) {
    const S* src = pixels + std::ptrdiff_t(y) * rowStride;
    unsigned char* dst = c.row(y);
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) {
        const S s = src[std::ptrdiff_t(x) * pixelStep + k];
        if constexpr (sizeof(S) == 1)
          dst[3 * x + k] = s;
        else
          dst[3 * x + k] = static_cast<unsigned char>(std::min<unsigned>(unsigned(s) >> 7, 255u));
      }
  }
}

template <class S>
void writeBack(const IMG3<float>& acc, float factor, int limit, S* pixels, int pixelStep, std::ptrdiff_t rowStride,
               int width, int height) {
  for (int y = 0; y < height; ++y) {
    const float* a = acc.row(y);
    S* dst = pixels + std::ptrdiff_t(y) * rowStride;
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) {
        const float v = a[3 * x + k] * factor;  // truncated toward zero below
        const int t = v <= 0.0f ? 0 : (v >= float(limit) ? limit : int(v));
        dst[std::ptrdiff_t(x) * pixelStep + k] = static_cast<S>(t);
      }
  }
}

// acc += the width x height region of e at (x0, y0).
void accumulate(IMG3<float>& acc, const ImgBuf<unsigned char, 3>& e, int x0, int y0) {
  const int n = 3 * acc.width;
  for (int y = 0; y < acc.height; ++y) {
    float* a = acc.row(y);
    const unsigned char* s = e.row(y0 + y) + 3 * x0;
    for (int i = 0; i < n; ++i) a[i] += float(s[i]);
  }
}

}  // namespace

int jpegQualityFromStrength(double strength) {
  const double q = 100.0 - 85.0 * strength;
  if (!(q >= 1.0)) return 1;  // also NaN
  if (q >= 99.0) return 99;
  return int(q);
}

int jpegShiftAverage(int is16bit, void* pixels, int pixelStep, int rowStride, int width, int height,
                     int quality, int colourCode, int shiftStep, int threads) {
  if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || pixelStep < 3 ||
      (long long)rowStride < (long long)(width - 1) * pixelStep + 3)
    return kJpegShiftInvalid;
  // Strides count samples, so only the address can put 16-bit samples off their alignment.
  if (is16bit && reinterpret_cast<std::uintptr_t>(pixels) % 2 != 0) return kJpegShiftInvalid;
  const std::vector<JpegGridOffset> offsets = jpegGridOffsets(shiftStep);
  if (offsets.empty()) return 0;
  const JpegCoding coding{(colourCode & 0xF0) == 0, colourCode & 0xF, std::clamp(quality, 1, 100)};

  IMG3<unsigned char> colour(width, height);
  if (is16bit)
    copyColour(static_cast<const std::uint16_t*>(pixels), pixelStep, rowStride, width, height, colour);
  else
    copyColour(static_cast<const std::uint8_t*>(pixels), pixelStep, rowStride, width, height, colour);
  IMG3<float> acc(width, height);
  const Ipp32f zero[3] = {0.0f, 0.0f, 0.0f};
  zv::checkIpp(ippiSet_32f_C3R(zero, acc.data, acc.step, acc.roiSize()));

  const int shiftedWidth = width + 2 * kJpegGridBorder;
  const int shiftedHeight = height + 2 * kJpegGridBorder;
  // Rows of the shifted image are at most 3 w rounded up to the allocator's 64 bytes.
  const std::size_t streamBytes = jpegStreamBufferSize((3 * shiftedWidth + 63) / 64 * 64, shiftedHeight);
  std::mutex sumLock;
  int averaged = 0;
  zv::parallelFor(
      0, int(offsets.size()),
      [&](int i) {
        const JpegGridOffset o = offsets[std::size_t(i)];
        bool coded = false;
        ImgBuf<unsigned char, 3> shifted;
        {
          JpegStreamBuffer stream(streamBytes);
          if (!stream.data()) throw ERR_REJPEG;
          shifted.alloc(shiftedWidth, shiftedHeight);  // MemoryException when it cannot
          coded = paddedRoundTrip(colour.data, colour.step, width, height, shifted.data, shifted.step, o, stream,
                                  coding);
        }
        // A failed round trip may have left a partly decoded image: it stays out of the sum.
        if (!coded) return;
        std::lock_guard<std::mutex> guard(sumLock);
        accumulate(acc, shifted, kJpegGridBorder + o.dx, kJpegGridBorder + o.dy);
        ++averaged;
      },
      threads);

  if (averaged == 0) return 0;
  const float factor = (is16bit ? kSixteenBitScale : 1.0f) / float(averaged);
  if (is16bit)
    writeBack(acc, factor, kMax16, static_cast<std::uint16_t*>(pixels), pixelStep, rowStride, width, height);
  else
    writeBack(acc, factor, 255, static_cast<std::uint8_t*>(pixels), pixelStep, rowStride, width, height);
  return averaged;
}
