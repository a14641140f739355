// Packed block copies and the red/blue swap (see packed_blocks.h): one template per
// direction over the sample types, the first colour channel and a per-sample mapping.
#include "packed_blocks.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "imgbuf/img_buf_blocks.h"

namespace {

using Index = std::ptrdiff_t;

// Identity mapping for the 8-bit copies, where source and destination share a sample type.
struct Same {
  template <class T>
  T operator()(T v) const { return v; }
};

// Unsigned 16-bit colour into signed samples, 32768 and above as 32767.
struct ClampToSigned {
  // The comparison is done while the value is still unsigned, so 40000 becomes 32767 instead of
  // turning negative in the cast. The explicit template argument is needed because the literal is
  // an int.
  short operator()(unsigned short v) const { return static_cast<short>(std::min<unsigned short>(v, 32767)); }
};

// Signed 16-bit colour into unsigned samples, negative as 0.
struct ClampToUnsigned {
  // Clamping precedes the cast, so -1 becomes 0 and not 65535.
  unsigned short operator()(short v) const { return static_cast<unsigned short>(std::max<short>(v, 0)); }
};

// First is the index of the first colour sample within a four-sample pixel: 1 when a leading
// sample is skipped, 0 when the trailing one is. Both steps count samples, not bytes, because they
// are added to typed pointers. Inside rows are completed to full width first, then copied up and
// down.
template <int First, class S, class D, class Map>
int blockFromFrame(D* dst, int dstStep, int bw, int bh, const S* frame, int frameStep, int frameWidth,
                   int frameHeight, int x, int y, Map map) {
  if (dst == nullptr || frame == nullptr || bw <= 0 || bh <= 0 || dstStep < 3LL * bw ||
      frameStep < 4LL * frameWidth)
    return 0;
  const BlockGeometry g = blockGeometry(x, y, bw, bh, frameWidth, frameHeight, BlockBottom::LastRow);
  // The edge copies below need at least one inside row and column to repeat, so a block that
  // misses the frame must leave before them.
  if (!g.overlaps()) return 0;
  const Index rowSamples = 3 * Index(bw);
  for (int i = 0; i < g.insideHeight; ++i) {
    const S* s = frame + (Index(g.y0) + i) * frameStep + 4 * Index(g.x0) + First;
    D* d = dst + (Index(g.top) + i) * dstStep;
    D* inside = d + 3 * Index(g.left);
    for (int j = 0; j < g.insideWidth; ++j) {
      // Mapping happens only here; the edge pixels are copied from dst and so repeat values
      // already mapped.
      for (int k = 0; k < 3; ++k) inside[3 * j + k] = map(s[4 * j + k]);
    }
    // With bw = 8 and x = -3 on a wide enough frame, left is 3 and pixels 0 to 2 repeat pixel 3.
    for (int j = 0; j < g.left; ++j) std::copy_n(inside, 3, d + 3 * j);
    const D* last = inside + 3 * Index(g.insideWidth - 1);
    for (int j = g.left + g.insideWidth; j < bw; ++j) std::copy_n(last, 3, d + 3 * Index(j));
  }
  const D* firstRow = dst + Index(g.top) * dstStep;
  const D* lastRow = dst + (Index(g.top) + g.insideHeight - 1) * dstStep;
  // These rows are copied at full block width, after their left and right parts were filled, which
  // also gives the corners their nearest frame pixel.
  for (int i = 0; i < g.top; ++i) std::copy_n(firstRow, rowSamples, dst + Index(i) * dstStep);
  for (int i = g.top + g.insideHeight; i < bh; ++i) std::copy_n(lastRow, rowSamples, dst + Index(i) * dstStep);
  return 1;
}

// The index range [begin, end) of block offsets that stay inside both buffers on one axis.
std::pair<long long, long long> clippedSpan(int length, int pos, int limit, int srcPos, int srcLimit) {
  // A negative position in either buffer moves the start forward. For length 8, pos -2, limit 100,
  // srcPos 0 and srcLimit 5, the span is [2, 5): offsets 2, 3 and 4.
  const long long begin = std::max({0LL, -static_cast<long long>(pos), -static_cast<long long>(srcPos)});
  const long long end = std::min({static_cast<long long>(length), static_cast<long long>(limit) - pos,
                                  static_cast<long long>(srcLimit) - srcPos});
  // Without overlap, begin can equal or exceed end; the caller must treat that as empty.
  return {begin, end};
}

// The opposite direction clips instead of replicating: offsets outside either buffer are dropped.
// One sample of each frame pixel is never assigned, index 0 for First = 1 and index 3 for First =
// 0.
template <int First, class S, class D, class Map>
int blockIntoFrame(D* frame, int frameStep, int frameWidth, int frameHeight, int x, int y, int w, int h,
                   const S* src, int srcStep, int srcWidth, int srcHeight, int sx, int sy, Map map) {
  if (frame == nullptr || src == nullptr || frameStep < 4LL * frameWidth || srcStep < 3LL * srcWidth) return 0;
  const auto [j0, j1] = clippedSpan(w, x, frameWidth, sx, srcWidth);
  const auto [i0, i1] = clippedSpan(h, y, frameHeight, sy, srcHeight);
  if (j0 >= j1 || i0 >= i1) return 0;
  for (long long i = i0; i < i1; ++i) {
    // Both row pointers refer to block offset 0, so the same j addresses matching pixels in source
    // and frame; starting at j0 keeps the accesses inside both.
    const S* s = src + (sy + i) * srcStep + 3 * sx;
    D* d = frame + (y + i) * frameStep + 4 * Index(x) + First;
    for (long long j = j0; j < j1; ++j) {
      for (int k = 0; k < 3; ++k) d[4 * j + k] = map(s[3 * j + k]);
    }
  }
  return 1;
}

}  // namespace

int argbBlockToRgb(unsigned char* dst, int dstStep, int bw, int bh, const unsigned char* frame, int frameStep,
                   int frameWidth, int frameHeight, int x, int y) {
  return blockFromFrame<1>(dst, dstStep, bw, bh, frame, frameStep, frameWidth, frameHeight, x, y, Same{});
}

int rgbxBlockToRgb(unsigned char* dst, int dstStep, int bw, int bh, const unsigned char* frame, int frameStep,
                   int frameWidth, int frameHeight, int x, int y) {
  return blockFromFrame<0>(dst, dstStep, bw, bh, frame, frameStep, frameWidth, frameHeight, x, y, Same{});
}

int argb16BlockToRgb16(short* dst, int dstStep, int bw, int bh, const unsigned short* frame, int frameStep,
                       int frameWidth, int frameHeight, int x, int y) {
  // The plain cast keeps the bit pattern, so 40000 arrives as -25536; use the clamped form where
  // the samples must stay non-negative.
  return blockFromFrame<1>(dst, dstStep, bw, bh, frame, frameStep, frameWidth, frameHeight, x, y,
                           [](unsigned short v) { return static_cast<short>(v); });
}

int argb16BlockToRgb16Clamped(short* dst, int dstStep, int bw, int bh, const unsigned short* frame, int frameStep,
                              int frameWidth, int frameHeight, int x, int y) {
  return blockFromFrame<1>(dst, dstStep, bw, bh, frame, frameStep, frameWidth, frameHeight, x, y, ClampToSigned{});
}

int rgbToArgbBlock(unsigned char* frame, int frameStep, int frameWidth, int frameHeight, int x, int y, int w, int h,
                   const unsigned char* src, int srcStep, int srcWidth, int srcHeight, int sx, int sy) {
  return blockIntoFrame<1>(frame, frameStep, frameWidth, frameHeight, x, y, w, h, src, srcStep, srcWidth, srcHeight,
                           sx, sy, Same{});
}

int rgbToRgbxBlock(unsigned char* frame, int frameStep, int frameWidth, int frameHeight, int x, int y, int w, int h,
                   const unsigned char* src, int srcStep, int srcWidth, int srcHeight, int sx, int sy) {
  return blockIntoFrame<0>(frame, frameStep, frameWidth, frameHeight, x, y, w, h, src, srcStep, srcWidth, srcHeight,
                           sx, sy, Same{});
}

int rgb16ToArgb16Block(unsigned short* frame, int frameStep, int frameWidth, int frameHeight, int x, int y, int w,
                       int h, const short* src, int srcStep, int srcWidth, int srcHeight, int sx, int sy) {
  // This cast undoes the one in argb16BlockToRgb16: -25536 goes back to 40000, so an unclamped
  // round trip preserves the colour values.
  return blockIntoFrame<1>(frame, frameStep, frameWidth, frameHeight, x, y, w, h, src, srcStep, srcWidth, srcHeight,
                           sx, sy, [](short v) { return static_cast<unsigned short>(v); });
}

int rgb16ToArgb16BlockClamped(unsigned short* frame, int frameStep, int frameWidth, int frameHeight, int x, int y,
                              int w, int h, const short* src, int srcStep, int srcWidth, int srcHeight, int sx,
                              int sy) {
  // Negative samples, such as an overshoot from processing, are written as 0 here, where the plain
  // form would make them large.
  return blockIntoFrame<1>(frame, frameStep, frameWidth, frameHeight, x, y, w, h, src, srcStep, srcWidth, srcHeight,
                           sx, sy, ClampToUnsigned{});
}

int swapRedBlue(unsigned char* frame, int rowStep, int width, int height) {
  // A zero width or height is accepted and returns 1 with nothing changed; only negative sizes are
  // refused.
  if (frame == nullptr || width < 0 || height < 0 || rowStep < 4LL * width) return 0;
  for (int y = 0; y < height; ++y) {
    unsigned char* p = frame + Index(y) * rowStep;
    // Samples 0 and 2 trade places while 1 and 3 stay, so this suits pixels whose colour comes
    // first, and a second call restores the frame.
    for (int x = 0; x < width; ++x) std::swap(p[4 * Index(x)], p[4 * Index(x) + 2]);
  }
  return 1;
}
