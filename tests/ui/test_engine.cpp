// A small engine library with the exports the user-interface framework binds, for tests:
// the adjustment run writes the inverted source and records its arguments, the noise
// estimate is fixed, the display conversions are plain (no colour management) with
// nearest resampling and record the profile sizes they were given.
#include <algorithm>
#include <cstring>

#include "test_engine.h"
#include "ui/engine_api.h"
#include "zvutils/export.h"


namespace {

// Implements the engine's exports with simple, predictable pixel work. The adjustment, noise and
// profile calls store what they were given in one record shared by the whole library, which tests
// read through a pointer and clear with a reset. The results of the run and the noise estimate are
// set beforehand, so a test can choose what the caller sees.
ZvTestEngineCall g_call{};
int g_result = 1;
int g_noiseResult = 1;
float g_noiseFixed[6] = {0.5f, 0.01f, 0.0f, 0.5f, 0.0035f, 0.0f};

// Full scale is 32768, so a shift by 7 maps 16384 to 128 and 32767 to 255; 32768 itself would give
// 256 and wrap to 0, hence the fixed 255.
inline unsigned char display16(unsigned short v) { return v < 32768 ? static_cast<unsigned char>(v >> 7) : 255; }

}  // namespace

// The pointer stays the same across calls and resets, but its contents change; copy the record to
// compare two states.
ZV_EXPORT const ZvTestEngineCall* zvTestEngineState() { return &g_call; }
ZV_EXPORT void zvTestEngineReset(int result) {
  g_call = ZvTestEngineCall{};
  g_result = result;
  g_noiseResult = 1;
  const float fixed[6] = {0.5f, 0.01f, 0.0f, 0.5f, 0.0035f, 0.0f};
  std::memcpy(g_noiseFixed, fixed, sizeof fixed);
}
ZV_EXPORT void zvTestEngineSetNoise(int result, const float* values) {
  g_noiseResult = result;
  // Null values change only the result and keep the current estimate; otherwise six floats are
  // read.
  if (values)
    std::memcpy(g_noiseFixed, values, sizeof g_noiseFixed);
}

ZV_EXPORT int zvBrivoRgb4(PSJob* job, int mode, float a3, float a4, float a5, float a6, float a7, float a8, float a9,
                          float a10, float a11, float a12, float a13, float a14, float a15, float a16, float a17,
                          float a18, float a19, const float* noise, float restore, float jpeg, int useHushel) noexcept {
  ++g_call.calls;
  // This copies the job structure only; its pixel pointers still refer to the caller's buffers.
  g_call.job = *job;
  g_call.mode = mode;
  const float args[17] = {a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19};
  std::memcpy(g_call.args, args, sizeof(args));
  g_call.noise = noise;
  g_call.restore = restore;
  g_call.jpeg = jpeg;
  g_call.useHushel = useHushel;
  if (noise)
    std::memcpy(g_call.noiseValues, noise, sizeof g_call.noiseValues);
  // Arguments are recorded before this check, so a refused run is still counted, but the stored
  // result is not updated.
  if (job->width < 1 || job->height < 1 || !job->src || !job->dst)
    return -3;
  const bool wide = job->type == PS_RGB16;
  for (int y = 0; y < job->height; ++y) {
    if (job->progress) {
      // Counts the calls made before each row, not the closing one after the loop: a height of 2
      // reports 0, 1 and 2 but counts 2.
      ++g_call.progressCalls;
      job->progress(y, job->height, job->user);
    }
    const auto* s = static_cast<const unsigned char*>(job->src) + static_cast<std::ptrdiff_t>(y) * job->srcRowBytes;
    auto* d = static_cast<unsigned char*>(job->dst) + static_cast<std::ptrdiff_t>(y) * job->dstRowBytes;
    for (int i = 0; i < job->width * 3; ++i) {
      if (wide) {
        unsigned short v;
        std::memcpy(&v, s + 2 * i, 2);
        // Inverts against full scale 32768, so 0 becomes 32768; larger input is clamped first and
        // becomes 0 instead of wrapping.
        v = static_cast<unsigned short>(32768 - std::min<int>(v, 32768));
        std::memcpy(d + 2 * i, &v, 2);
      } else {
        d[i] = static_cast<unsigned char>(255 - s[i]);
      }
    }
  }
  if (job->progress)
    job->progress(job->height, job->height, job->user);
  // The configured result is returned after the pixels are written, so even a run set to fail
  // changes the destination.
  g_call.result = g_result;
  return g_result;
}

#ifndef ZV_TEST_ENGINE_NO_NOISE
ZV_EXPORT int zvHushelEstNoise(const void* pixels, int type, int rowBytes, int width, int height, float* out) noexcept {
  ++g_call.noiseCalls;
  g_call.noiseType = type;
  g_call.noiseRowBytes = rowBytes;
  g_call.noiseWidth = width;
  g_call.noiseHeight = height;
  const int rowSamples = width * 3;
  unsigned long long sum = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = static_cast<const unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(y) * rowBytes;
    for (int i = 0; i < rowSamples; ++i) {
      if (type == PS_RGB16) {
        unsigned short v;
        std::memcpy(&v, row + 2 * i, 2);
        sum += v;
      } else {
        sum += row[i];
      }
    }
  }
  // The sum covers samples only, not row padding, so it shows whether the right pixels and row
  // stride arrived.
  g_call.noiseSampleSum = sum;
  // For any result other than 1 the output array stays untouched.
  if (g_noiseResult == 1)
    std::memcpy(out, g_noiseFixed, sizeof(g_noiseFixed));
  return g_noiseResult;
}
#endif

ZV_EXPORT int PSImage2QImage(const PSImage* img, unsigned char* dst, int dstRowBytes, int dstWidth, int dstHeight,
                             float scale) noexcept {
  if (img->type != PS_RGB8 && img->type != PS_RGB16)
    return -3;
  // Scales from about 0.99 to 1.01 copy pixel for pixel, clipped to the smaller size; others fill
  // the whole destination.
  const bool resample = scale > 1.01 || scale < 0.99;
  const int w = resample ? dstWidth : std::min(dstWidth, img->width);
  const int h = resample ? dstHeight : std::min(dstHeight, img->height);
  const int bpp = img->type == PS_RGB16 ? 6 : 3;
  for (int y = 0; y < h; ++y) {
    // Dividing by the scale finds the source row: at scale 0.5, row 3 reads row 6. The clamp keeps
    // rounded-up destination sizes inside the image.
    const int sy = resample ? std::min(img->height - 1, static_cast<int>(y / scale)) : y;
    const auto* row = static_cast<const unsigned char*>(img->data) + static_cast<std::ptrdiff_t>(sy) * img->rowBytes;
    unsigned char* d = dst + static_cast<std::ptrdiff_t>(y) * dstRowBytes;
    for (int x = 0; x < w; ++x) {
      const int sx = resample ? std::min(img->width - 1, static_cast<int>(x / scale)) : x;
      const unsigned char* p = row + sx * bpp;
      for (int c = 0; c < 3; ++c) {
        unsigned char v;
        if (bpp == 6) {
          unsigned short s;
          std::memcpy(&s, p + 2 * c, 2);
          v = display16(s);
        } else {
          v = p[c];
        }
        // Reverses the channel order: source channel 0 goes to byte 2 and channel 2 to byte 0,
        // with an opaque fourth byte.
        d[4 * x + 2 - c] = v;
      }
      d[4 * x + 3] = 255;
    }
  }
  return 1;
}

ZV_EXPORT int PSImageICC2QImage(const IccProfilePair* icc, const PSImage* img, unsigned char* dst, int dstRowBytes,
                                int dstWidth, int dstHeight, float scale) noexcept {
  ++g_call.iccCalls;
  // A missing profile is recorded as size 0, whatever its size field holds.
  g_call.lastSrcSize = icc->srcProfile ? icc->srcSize : 0;
  g_call.lastDstSize = icc->dstProfile ? icc->dstSize : 0;
  return PSImage2QImage(img, dst, dstRowBytes, dstWidth, dstHeight, scale);
}
