// The per-frame driver exports: each forwards to its driver and turns any exception
// (MemoryException when a work plane cannot be had) into 0.
#include "rqdll/src/matuk/zvimatuk20.h"

#include "drivers/channel_upsample.h"
#include "drivers/sharpen_drivers.h"
#include "drivers/upscale_2x_drivers.h"
#include "rqdll/src/matuk/guarded_export.h"
#include "zvutils/threading/small_image_threads.h"
#include "zvutils/call_threads.h"

namespace {

// What a call needs a pixel on one thread, with room to spare: a frame driver's planes per pixel it writes.
constexpr double kFrameBytesPerPixel = 32.0;

}  // namespace

namespace {

using drivers::SharpenSettings;
using zvexport::guarded;

}  // namespace

// Builds the record from names in the scope where it is expanded, so it works only in a function
// whose parameters include ZV_SHARPEN_SETTINGS. The entries are matched to the members of
// SharpenSettings by position: a reordering on either side that keeps the types alike would
// compile and silently send values to the wrong members.
#define ZV_SETTINGS_RECORD                                                                                   \
  SharpenSettings {                                                                                          \
    amount, epsilon, sigmaX, sigmaY, edgeGain, chromaBlurSigmaX, chromaBlurSigmaY, chromaShiftX, chromaShiftY, \
        guideSigmaX, guideSigmaY, guideWeight                                                                \
  }

// Of the three interleaved YCbCr exports this is the one that takes a pixelStep; the 16-bit and
// 32-bit ones pass their drivers a row step alone.
ZV_EXPORT int sharpenInterleavedYCbCr8u(unsigned char* buffer, int pixelStep, int rowStep, int width, int height,
                                        ZV_SHARPEN_SETTINGS) noexcept {
  const zv::CallThreads fitting((long long)width * height, kFrameBytesPerPixel);
  // The record is built inside the lambda, at the moment of the driver call. A 0 that the driver
  // itself returns and a 0 from a caught exception look the same to the caller.
  return guarded([&] {
    return drivers::sharpenInterleavedYCbCr8u(buffer, pixelStep, rowStep, width, height, ZV_SETTINGS_RECORD);
  });
}

ZV_EXPORT int sharpenInterleavedYCbCr16s(short* buffer, int rowStep, int width, int height,
                                         ZV_SHARPEN_SETTINGS) noexcept {
  const zv::CallThreads fitting((long long)width * height, kFrameBytesPerPixel);
  return guarded([&] { return drivers::sharpenInterleavedYCbCr16s(buffer, rowStep, width, height, ZV_SETTINGS_RECORD); });
}

ZV_EXPORT int sharpenInterleavedYCbCr32s(int* buffer, int rowStep, int width, int height,
                                         ZV_SHARPEN_SETTINGS) noexcept {
  const zv::CallThreads fitting((long long)width * height, kFrameBytesPerPixel);
  return guarded([&] { return drivers::sharpenInterleavedYCbCr32s(buffer, rowStep, width, height, ZV_SETTINGS_RECORD); });
}

// The buffer is untyped here: sampleType goes to the driver unchecked, and nothing in this export
// looks at the samples.
ZV_EXPORT int sharpenArgbYCbCr(int sampleType, void* buffer, int rowStep, int width, int height,
                               ZV_SHARPEN_SETTINGS) noexcept {
  const zv::CallThreads fitting((long long)width * height, kFrameBytesPerPixel);
  return guarded(
      [&] { return drivers::sharpenArgbYCbCr(sampleType, buffer, rowStep, width, height, ZV_SETTINGS_RECORD); });
}

// The trailing int is accepted for the signature's sake and has no effect on the result.
ZV_EXPORT int sharpenRgb(int sampleType, void* buffer, int rowStep, int width, int height, ZV_SHARPEN_SETTINGS,
                         int /*unused*/) noexcept {
  const zv::CallThreads fitting((long long)width * height, kFrameBytesPerPixel);
  return guarded([&] { return drivers::sharpenRgb(sampleType, buffer, rowStep, width, height, ZV_SETTINGS_RECORD); });
}

ZV_EXPORT int sharpenLumaChannel(int sampleType, void* buffer, int kind, int rowStep, int width, int height,
                                 double amount, double epsilon, double sigmaX, double sigmaY,
                                 double edgeGain) noexcept {
  const zv::CallThreads fitting((long long)width * height, kFrameBytesPerPixel);
  // Filled member by member instead of through ZV_SETTINGS_RECORD, because this export has only
  // five of the twelve values; the chroma and guide members keep what a new SharpenSettings holds.
  SharpenSettings s;
  s.amount = amount;
  s.epsilon = epsilon;
  s.sigmaX = sigmaX;
  s.sigmaY = sigmaY;
  s.edgeGain = edgeGain;
  return guarded([&] { return drivers::sharpenLumaChannel(sampleType, buffer, kind, rowStep, width, height, s); });
}

ZV_EXPORT int upscale2xInPlaceRGB(unsigned char* frame, int width, int height, const float* sigmas,
                                  const float* ownWeights, float amount, float sharpenSigma, float edgeGain,
                                  int clampTwice, int showWeights) noexcept {
  // The doubled width and height make four times the pixels, and the estimate is per pixel
  // written: a 100 x 50 frame counts as 20000. Starting from 4LL keeps the whole product in 64
  // bits.
  const zv::CallThreads fitting(4LL * width * height, kFrameBytesPerPixel);
  // sigmas and ownWeights are passed into the record without a null test, and the order of the
  // values must follow the members of Upscale2xSettings.
  const drivers::Upscale2xSettings s{sigmas, ownWeights, amount, sharpenSigma, edgeGain, clampTwice, showWeights};
  // Takes the frame's size before enlargement, unlike the count above. It is declared after
  // fitting and so is destroyed before it, and both last until the driver has returned; as an
  // unnamed temporary it would end on this very line.
  const zv::SmallImageThreads threads(width, height);
  return guarded([&] { return drivers::upscale2xInPlaceRGB(frame, width, height, s); });
}

ZV_EXPORT int upscale2xInPlaceRGB16(short* frame, int width, int height, const float* sigmas,
                                    const float* ownWeights, float amount, float sharpenSigma, float edgeGain,
                                    int clampTwice, int showWeights) noexcept {
  const zv::CallThreads fitting(4LL * width * height, kFrameBytesPerPixel);
  const drivers::Upscale2xSettings s{sigmas, ownWeights, amount, sharpenSigma, edgeGain, clampTwice, showWeights};
  // As in the 8-bit export, this must stay a named local ahead of the guarded call, so that it
  // spans the driver's work.
  const zv::SmallImageThreads threads(width, height);
  return guarded([&] { return drivers::upscale2xInPlaceRGB16(frame, width, height, s); });
}

ZV_EXPORT int upsample2xChannel(const unsigned char* source, int pixelStep, int rowStep, int width, int height,
                                unsigned char* destination, int destinationRowStep, int xFactor,
                                int yFactor) noexcept {
  // The cast applies to width before the multiplication, so the product is formed in 64 bits;
  // xFactor and yFactor do not enter the count.
  const zv::CallThreads fitting((long long)width * height, kFrameBytesPerPixel);
  return guarded([&] {
    // Both factors go to the driver as given, without a range check here, and its result is
    // returned unchanged unless it throws.
    return drivers::upsample2xChannel(source, pixelStep, rowStep, width, height, destination, destinationRowStep,
                                      xFactor, yFactor);
  });
}
