// The deinterlacing driver exports: each forwards to its driver and turns any exception
// (MemoryException when a field image cannot be had) into 0.
#include "rqdll/src/matuk/zvimatuk20.h"

#include "drivers/deinterlace_drivers.h"
#include "rqdll/src/matuk/guarded_export.h"
#include "zvutils/call_threads.h"

namespace {

// What a call needs a pixel on one thread, with room to spare: the deinterlacing's fields and planes per pixel of a frame.
constexpr double kFieldsBytesPerPixel = 48.0;

}  // namespace

using zvexport::guarded;

ZV_EXPORT int deinterlaceFramesRGB(unsigned char* const* frames, int width, int height, int centreEven,
                                   int topFieldFirst, int mode, float missingSigma, float currentSigma,
                                   int listSize) noexcept {
  const zv::CallThreads fitting((long long)width * height, kFieldsBytesPerPixel);
  // Filled by position, so the values must stay in the order NineFieldSettings declares its
  // members; missingSigma and currentSigma share a type, and swapping them would still compile.
  const drivers::NineFieldSettings s{mode, missingSigma, currentSigma, listSize};
  // guarded runs the lambda before it returns, so capturing the parameters and s by reference is
  // enough. The inner braces build the driver's argument from the two flags, centreEven first.
  return guarded([&] { return drivers::deinterlaceFramesRGB(frames, width, height, {centreEven, topFieldFirst}, s); });
}

ZV_EXPORT int deinterlaceCoreFramesRGB(unsigned char* const* frames, int width, int height, int centreEven,
                                       int topFieldFirst, float sigma, float ownWeight, float chromaWeight,
                                       int listSize, float balance, const float* errorSigmas,
                                       int showWeights) noexcept {
  const zv::CallThreads fitting((long long)width * height, kFieldsBytesPerPixel);
  DeinterlaceSettings s;
  s.sigma = sigma;
  s.ownWeight = ownWeight;
  s.chromaWeight = chromaWeight;
  s.listSize = listSize;
  s.balance = balance;
  s.weightMap = showWeights != 0;
  // errorSigmas is optional: null leaves both members as the record starts them, otherwise it must
  // hold at least two floats.
  if (errorSigmas != nullptr) {
    s.dirErrorSigma = errorSigmas[0];
    s.motionErrorSigma = errorSigmas[1];
  }
  return guarded(
      [&] { return drivers::deinterlaceCoreFramesRGB(frames, width, height, {centreEven, topFieldFirst}, s); });
}

ZV_EXPORT int deinterlaceFramesARGBBlock(const unsigned char* const* frames, const int* steps, int /*ignored*/,
                                         unsigned char* output, int outputStep, int width, int height, int x, int y,
                                         int bw, int bh, int centreEven, int topFieldFirst, float sigma,
                                         float ownWeight, int listSize, float balance, int showWeights) noexcept {
  // Counted over the block that is asked for, so a small block of a large frame is weighed as
  // small: 128 x 16 gives 2048 pixels.
  const zv::CallThreads fitting((long long)bw * bh, kFieldsBytesPerPixel);
  // chromaWeight, dirErrorSigma and motionErrorSigma have no argument in this export, so they keep
  // the values a new DeinterlaceSettings has.
  DeinterlaceSettings s;
  s.sigma = sigma;
  s.ownWeight = ownWeight;
  s.listSize = listSize;
  s.balance = balance;
  // Any non-zero showWeights, negative ones included, turns the map on.
  s.weightMap = showWeights != 0;
  const drivers::ArgbFrames f{frames, steps, output, outputStep, width, height};
  return guarded(
      [&] { return drivers::deinterlaceFramesARGBBlock(f, x, y, bw, bh, {centreEven, topFieldFirst}, s); });
}
