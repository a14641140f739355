// Sharpening drivers: the frame layouts' reads and writes around one edge enhancer.
#include "drivers/sharpen_drivers.h"

#include <cstring>
#include <limits>

#include "drivers/channel_view.h"
#include "imgbuf/img_buf_colour.h"
#include "imgbuf/img_buf_p3.h"

namespace drivers {
namespace {

using Plane = ImgBuf<float, 1>;

constexpr int kPad = 8;  // margin of the padded layouts (the enhancer's widest reach)
// Paired with the 255.1 below: a sample of 255 reads as about 0.9996, not 1.0.
constexpr float kFrom8uInterleaved = 0.0039200312f;  // the float nearest 1 / 255.1
constexpr float kTo8uInterleaved = 255.1f;
constexpr float kFrom8u = 0.003921569f;
// Maps 32768 to 1.0. Larger unsigned samples read above 1.0, up to just under 2, and the store
// rules hold them to 32768, or 32767 in sharpenRgb.
constexpr float kFrom16u = 1.0f / 32768.0f;
// Serves both signed layouts: 16-bit samples land between -0.5 and just under 0.5, while in 32-bit
// samples 65536 reads as 1.0.
constexpr float kFrom16s = 1.0f / 65536.0f;

// Three float planes of one size.
struct Planes {
  Plane p[3];
  Planes(int width, int height) {
    for (Plane& q : p) q.alloc(width, height);
  }
  // Call it between reading the channels and process(): the margin is derived from the image
  // samples, and the enhancer reads into it.
  void extendBorders() {
    for (Plane& q : p) q.extendBorders(kPad, kPad, kPad, kPad);
  }
};

// Enhances the three planes in place; callers write the same planes back. The constructor's values
// are starting ones, and applyTo then puts the caller's settings on the enhancer.
void process(Planes& planes, const SharpenSettings& s) {
  EnhEdge enhancer(1.5f, 1.5f, 0.01f, 1.0, 1.0);
  s.applyTo(enhancer);
  enhancer.process(planes.p[0], planes.p[1], planes.p[2]);
}

// v x 65536 truncated into the 32-bit range.
struct TruncateTo32s {
  int operator()(float v) const {
    const float s = v * 65536.0f;
    // NaN fails this comparison and the one after it, so it stores as 0, while a value that is
    // really too low gives the minimum.
    if (!(s >= -2147483648.0f)) return s < 0.0f ? std::numeric_limits<int>::min() : 0;
    // The test is strict because the largest int has no exact float: it would round up to
    // 2147483648, whose conversion to int is undefined. A clamp with a float upper limit, as in
    // TruncateScaled, would let that value through.
    return s < 2147483648.0f ? int(s) : std::numeric_limits<int>::max();
  }
};

// The three colour channels from sample `first` of each pixel through padded planes.
template <class T, class Store>
int sharpenPadded(unsigned char* buffer, int rowStep, int pixelSamples, int first, int width, int height,
                  float scale, Store store, const SharpenSettings& s) {
  // The margin makes even a 1 x 1 frame a 17 x 17 plane, and no tooSmall test is made here, so
  // small frames are processed too.
  Planes planes(width + 2 * kPad, height + 2 * kPad);
  for (int c = 0; c < 3; ++c)
    readChannel(ChannelView<T>{buffer, rowStep, pixelSamples, first + c, width, height}, scale, planes.p[c], kPad);
  planes.extendBorders();
  process(planes, s);
  for (int c = 0; c < 3; ++c)
    writeChannel(planes.p[c], kPad, ChannelView<T>{buffer, rowStep, pixelSamples, first + c, width, height}, store);
  return 1;
}

// The same on planes of the frame's own size.
template <class T, class Store>
int sharpenUnpadded(unsigned char* buffer, int rowStep, int pixelSamples, int width, int height, float scale,
                    Store store, const SharpenSettings& s) {
  // A frame too small for the settings counts as done: it returns 1 with its pixels unchanged.
  if (s.tooSmall(width, height)) return 1;
  Planes planes(width, height);
  for (int c = 0; c < 3; ++c)
    readChannel(ChannelView<T>{buffer, rowStep, pixelSamples, c, width, height}, scale, planes.p[c], 0);
  process(planes, s);
  for (int c = 0; c < 3; ++c)
    writeChannel(planes.p[c], 0, ChannelView<T>{buffer, rowStep, pixelSamples, c, width, height}, store);
  return 1;
}

unsigned char* bytes(void* p) { return static_cast<unsigned char*>(p); }

// Interleaved R, G, B of T into rgb, times scale.
template <class T>
void readRgb(const unsigned char* buffer, int rowStep, float scale, ImgBuf<float, 3>& rgb) {
  // Both sides hold R, G, B interleaved, so a row is handled as one run of 3 * width samples; only
  // the row starts depend on the byte step.
  const int n = 3 * rgb.width();
  for (int y = 0; y < rgb.height(); ++y) {
    const T* s = reinterpret_cast<const T*>(buffer + static_cast<std::ptrdiff_t>(y) * rowStep);
    float* d = rgb.row(y);
    for (int i = 0; i < n; ++i) d[i] = float(s[i]) * scale;
  }
}

template <class T, class Store>
void writeRgb(const ImgBuf<float, 3>& rgb, unsigned char* buffer, int rowStep, Store store) {
  const int n = 3 * rgb.width();
  for (int y = 0; y < rgb.height(); ++y) {
    const float* s = rgb.row(y);
    T* d = reinterpret_cast<T*>(buffer + static_cast<std::ptrdiff_t>(y) * rowStep);
    for (int i = 0; i < n; ++i) d[i] = store(s[i]);
  }
}

// Goes row by row because the two images may have different row steps. src has to be at least as
// large as dst, whose size sets the extent.
void copyIntoP3(const Plane& src, int index, ImgBufP3<float>& dst) {
  for (int y = 0; y < dst.height(); ++y)
    std::memcpy(dst.planeRef(index).row(y), src.row(y), sizeof(float) * std::size_t(dst.width()));
}

template <class T, class Store>
int sharpenRgbOf(unsigned char* buffer, int rowStep, int width, int height, float scale, Store store,
                 const SharpenSettings& s) {
  if (s.tooSmall(width, height)) return 1;
  const ImgRect all(0, 0, width, height);
  ImgBuf<float, 3> rgb;
  rgb.alloc(width, height);
  ImgBufP3<float> yuv;
  yuv.alloc(width, height);
  // The enhancer takes three separate planes, so the frame goes from RGB to YUV, into these
  // planes, through process(), back into yuv and then to RGB. Nothing is written to the buffer
  // until the last step, so a failed allocation leaves the frame as it was.
  Planes planes(width, height);
  readRgb<T>(buffer, rowStep, scale, rgb);
  rgbToYuvPlanes(rgb, yuv, all);
  for (int c = 0; c < 3; ++c) yuv.copyPlaneTo(c, planes.p[c]);
  process(planes, s);
  for (int c = 0; c < 3; ++c) copyIntoP3(planes.p[c], c, yuv);
  yuv.yuvToRgb(rgb, all);
  writeRgb<T>(rgb, buffer, rowStep, store);
  return 1;
}

template <class T, class Store>
int sharpenLuma(unsigned char* buffer, int kind, int rowStep, int width, int height, float scale, Store store,
                const SharpenSettings& s) {
  // kind is the number of samples from pixel to pixel. Only sample 0 of each is read and written,
  // so the other channels of a 3- or 4-sample pixel stay as they are.
  const ChannelView<T> view{buffer, rowStep, kind, 0, width, height};
  Plane in, out;
  in.alloc(width + 2 * kPad, height + 2 * kPad);
  readChannel(view, scale, in, kPad);
  in.fillBorders(kPad, kPad, kPad, kPad);
  EnhEdge enhancer(float(s.sigmaX), float(s.sigmaY), float(s.epsilon), 1.0, 1.0);
  enhancer.offset = float(s.amount);
  enhancer.gain = float(s.edgeGain);
  // out is not allocated here, so enhanceLuma has to size it. The write below reads it at (kPad,
  // kPad), which relies on it having the same padded layout as in.
  enhancer.enhanceLuma(in, out);
  writeChannel(out, kPad, view, store);
  return 1;
}

// Samples a row must hold when its last pixel needs only `used` of them: width 10, 4 samples a
// pixel and 1 used give 9 * 4 + 1 = 37, not 40. A width of 0 or less gives 0 and is left to
// frameUsable.
long long interleavedRowSamples(int width, int pixelSamples, int used) {
  return width > 0 ? static_cast<long long>(width - 1) * pixelSamples + used : 0;
}

}  // namespace

int sharpenInterleavedYCbCr8u(unsigned char* buffer, int pixelStep, int rowStep, int width, int height,
                              const SharpenSettings& s) {
  // Three samples a pixel is the minimum, as channels 0 to 2 are used; with a larger pixelStep the
  // samples after them are left alone.
  if (pixelStep < 3 || !s.usable() ||
      !frameUsable(buffer, rowStep, width, height, interleavedRowSamples(width, pixelStep, 3), 1))
    return 0;
  if (width == 0 || height == 0) return 1;
  return sharpenUnpadded<unsigned char>(buffer, rowStep, pixelStep, width, height, kFrom8uInterleaved,
                                        TruncateScaled<unsigned char>{kTo8uInterleaved, 0.0f, 255.0f}, s);
}

int sharpenInterleavedYCbCr16s(short* buffer, int rowStep, int width, int height, const SharpenSettings& s) {
  if (!s.usable() || !frameUsable(buffer, rowStep, width, height, 3LL * width, sizeof(short))) return 0;
  if (width == 0 || height == 0) return 1;
  // The lower limit is -32767, so a plane value of -0.5, which is what -32768 reads as, is stored
  // as -32767.
  return sharpenUnpadded<short>(bytes(buffer), rowStep, 3, width, height, kFrom16s,
                                TruncateScaled<short>{65536.0f, -32767.0f, 32767.0f}, s);
}

int sharpenInterleavedYCbCr32s(int* buffer, int rowStep, int width, int height, const SharpenSettings& s) {
  if (!s.usable() || !frameUsable(buffer, rowStep, width, height, 3LL * width, sizeof(int))) return 0;
  if (width == 0 || height == 0) return 1;
  // Takes the padded route, so unlike the 16-bit form it also processes frames that tooSmall would
  // skip.
  return sharpenPadded<int>(bytes(buffer), rowStep, 3, 0, width, height, kFrom16s, TruncateTo32s{}, s);
}

int sharpenArgbYCbCr(int sampleType, void* buffer, int rowStep, int width, int height, const SharpenSettings& s) {
  if ((sampleType != 0 && sampleType != 1) || !s.usable()) return 0;
  const std::size_t sampleBytes = sampleType == 0 ? 1 : 2;
  if (!frameUsable(buffer, rowStep, width, height, 4LL * width, sampleBytes)) return 0;
  if (width == 0 || height == 0) return 1;
  // The colour starts at sample 1, so sample 0 of each pixel, the alpha, is neither read nor
  // written.
  if (sampleType == 0)
    return sharpenPadded<unsigned char>(bytes(buffer), rowStep, 4, 1, width, height, kFrom8u,
                                        RoundScaled<unsigned char>{255.0f, 0.0f, 255.0f}, s);
  return sharpenPadded<unsigned short>(bytes(buffer), rowStep, 4, 1, width, height, kFrom16u,
                                       RoundScaled<unsigned short>{32768.0f, 0.0f, 32768.0f}, s);
}

int sharpenRgb(int sampleType, void* buffer, int rowStep, int width, int height, const SharpenSettings& s) {
  // Any sampleType other than 0 takes the unsigned 16-bit path.
  const std::size_t sampleBytes = sampleType == 0 ? 1 : 2;
  if (!s.usable() || !frameUsable(buffer, rowStep, width, height, 3LL * width, sampleBytes)) return 0;
  if (width == 0 || height == 0) return 1;
  // 256 is a power of two, so scaling down and up is exact: 255 reads as 0.99609375 and, if
  // unchanged, truncates back to 255. A plane value of 1.0 gives 256 and is held to 255.
  if (sampleType == 0)
    return sharpenRgbOf<unsigned char>(bytes(buffer), rowStep, width, height, 1.0f / 256.0f,
                                       TruncateScaled<unsigned char>{256.0f, 0.0f, 255.0f}, s);
  return sharpenRgbOf<unsigned short>(bytes(buffer), rowStep, width, height, kFrom16u,
                                      TruncateScaled<unsigned short>{32768.0f, 0.0f, 32767.0f}, s);
}

int sharpenLumaChannel(int sampleType, void* buffer, int kind, int rowStep, int width, int height,
                       const SharpenSettings& s) {
  if ((sampleType != 0 && sampleType != 1) || (kind != 1 && kind != 3 && kind != 4) || !s.usable()) return 0;
  const std::size_t sampleBytes = sampleType == 0 ? 1 : 2;
  // Only the first sample of the last pixel has to lie inside the row, hence the 1.
  if (!frameUsable(buffer, rowStep, width, height, interleavedRowSamples(width, kind, 1), sampleBytes)) return 0;
  if (width == 0 || height == 0) return 1;
  if (sampleType == 0)
    return sharpenLuma<unsigned char>(bytes(buffer), kind, rowStep, width, height, kFrom8u,
                                      RoundScaled<unsigned char>{255.0f, 0.0f, 255.0f}, s);
  return sharpenLuma<unsigned short>(bytes(buffer), kind, rowStep, width, height, kFrom16u,
                                     RoundScaled<unsigned short>{32768.0f, 0.0f, 32768.0f}, s);
}

}  // namespace drivers
