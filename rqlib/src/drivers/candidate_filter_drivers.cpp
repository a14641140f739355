// Frame-sequence drivers of the multi-frame candidate filter: argument checks, frames read
// into YCbCr images, the filter, the centre written back.
#include "drivers/candidate_filter_drivers.h"

#include <array>
#include <climits>

#include "frameio/frame_readers.h"
#include "frameio/frame_writers.h"

namespace drivers {
namespace {

constexpr int kSearchRange = 4;

// Works on a copy, so the caller's settings keep their own range. The drivers hand the same
// adjusted copy to the usability check and to the filter, so the check judges exactly what will
// run.
CandidateFilterSettings withSearchRange(const CandidateFilterSettings& s) {
  CandidateFilterSettings r = s;
  r.range[0] = r.range[1] = kSearchRange;
  return r;
}

// 2n + 1 frames, none null, of a size whose rows (3 samples a pixel) fit an int.
template <class T>
bool framesUsable(T* const* frames, int n, int width, int height) {
  if (frames == nullptr || width < 0 || height < 0) return false;
  // The product is formed in 64 bits, so the callers' 3 * width cannot overflow afterwards. The
  // widest 8-bit frame that passes is 715827882 pixels, and for short samples the limit is
  // 357913941.
  if (static_cast<long long>(width) * 3 * int(sizeof(T)) > INT_MAX) return false;
  // Reads 2n + 1 pointers, so n has to be in range already; the callers test it earlier in the
  // same || chain, which stops before this call.
  for (int i = 0; i <= 2 * n; ++i)
    if (frames[i] == nullptr) return false;
  return true;
}

// The odd counts give n = count / 2 of 1 to 4, which keeps every index inside the driver's
// nine-image array.
bool countUsable(int count) { return count == 3 || count == 5 || count == 7 || count == 9; }

}  // namespace

int filterFramesRGB(unsigned char* const* frames, int n, int width, int height, const CandidateFilterSettings& s) {
  if (n < 0 || n > 4 || !framesUsable(frames, n, width, height)) return 0;
  // Refused here, not by the filter: its refusal would still have the centre written back.
  if (!candidateFilterSettingsUsable(withSearchRange(s))) return 0;
  // Tested after the arguments, so an empty frame with a bad n or unusable settings still returns
  // 0.
  if (width == 0 || height == 0) return 1;
  const int step = 3 * width;
  std::array<ImgBufP3<unsigned char>, 9> images;
  ImgBufP3<unsigned char> work, out;
  work.alloc(width, height);
  // All frames are converted before the centre is overwritten, so the filter sees only unfiltered
  // input, even if the caller passes one frame at several indexes.
  for (int i = 0; i <= 2 * n; ++i) {
    images[std::size_t(i)].alloc(width, height);
    rgbRowsToYCbCr(frames[i], step, width, height, images[std::size_t(i)], work);
  }
  out.alloc(width, height);
  candidateFilterP3Blur(images.data(), n, out, withSearchRange(s));
  writeRGB(out, frames[n], width, height, s.showWeights == 0, work);
  return 1;
}

FilterBlockGeometry filterBlockGeometry(int count, int frameWidth, int frameHeight, int x, int y, int bw, int bh) {
  FilterBlockGeometry g{};
  // The sum is taken in 64 bits because x + bw may exceed an int. With count 5, frameWidth 1920, x
  // 1900 and bw 64, 1964 > 1920 clips the width to 20; the border is 4 * 2 + 12 = 20, and
  // imageWidth is 20 + 40 = 60.
  g.width = static_cast<long long>(x) + bw > frameWidth ? frameWidth - x : bw;
  g.height = static_cast<long long>(y) + bh > frameHeight ? frameHeight - y : bh;
  g.border = 4 * (count / 2) + 12;
  g.imageWidth = g.width + 2 * g.border;
  g.imageHeight = g.height + 2 * g.border;
  return g;
}

int filterFramesARGBBlock(int type, const unsigned char* const* frames, const int* steps, int width, int height,
                          int count, int x, int y, int bw, int bh, unsigned char* output, int outputStep,
                          const CandidateFilterSettings& s) {
  if (!countUsable(count)) return 0;
  // Decided before the settings, pointers and block are looked at, so these types return 1 even
  // with null frames.
  if (type == 1 || type == 2) return 1;  // no processing exists for these pixel types
  if (type != 0) return 0;
  if (!candidateFilterSettingsUsable(withSearchRange(s))) return 0;
  const int n = count / 2;
  // Bounding 4 * width here keeps the step comparisons below from overflowing.
  if (width < 1 || height < 1 || static_cast<long long>(width) * 4 > INT_MAX) return 0;
  if (x < 0 || y < 0 || x >= width || y >= height || bw < 1 || bh < 1) return 0;
  if (frames == nullptr || steps == nullptr || output == nullptr || outputStep < 4 * width) return 0;
  for (int i = 0; i < count; ++i)
    if (frames[i] == nullptr || steps[i] < 4 * width) return 0;
  const FilterBlockGeometry g = filterBlockGeometry(count, width, height, x, y, bw, bh);
  std::array<ImgBufP3<unsigned char>, 9> images;
  ImgBufP3<unsigned char> work, out;
  work.alloc(g.imageWidth, g.imageHeight);
  for (int i = 0; i < count; ++i) {
    images[std::size_t(i)].alloc(g.imageWidth, g.imageHeight);
    // The image origin lies one border up and left of the block, so it may be negative: a block at
    // x = 0 with count 3 starts at column -16.
    argbBlockToYCbCr(frames[i], steps[i], width, height, x - g.border, y - g.border, images[std::size_t(i)], work);
  }
  out.alloc(g.imageWidth, g.imageHeight);
  candidateFilterP3(images.data(), n, out, withSearchRange(s));
  // Pixel (x, y) of the frame sits at (border, border) in the filtered image, so the margin is
  // left out of the write.
  writeARGBBlock(out, g.border, g.border, output, outputStep, width, height, x, y, g.width, g.height,
                 s.showWeights == 0, work);
  return 1;
}

int filterFramesRGB16(short* const* frames, int n, int width, int height, int showWeights) {
  if (n < 0 || n > 3 || !framesUsable(frames, n, width, height)) return 0;
  if (width == 0 || height == 0) return 1;
  // Only the centre is read: without a 16-bit filter the neighbours would go unused.
  ImgBufP3<short> centre;
  centre.alloc(width, height);
  // The step counts samples here, not bytes, as the frame is a short pointer.
  rgb16ToYuvPlanes(frames[n], 3 * width, width, height, centre);
  writeRGB(centre, frames[n], width, height, showWeights == 0);
  return 1;
}

}  // namespace drivers
