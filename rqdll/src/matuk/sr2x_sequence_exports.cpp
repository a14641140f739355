// The seven-frame 2x driver exports: each forwards to its driver and turns any exception
// (MemoryException when an image cannot be had) into 0.
#include "rqdll/src/matuk/zvimatuk20.h"

#include "drivers/sr2x_sequence_drivers.h"
#include "rqdll/src/matuk/guarded_export.h"
#include "zvutils/threading/small_image_threads.h"
#include "zvutils/call_threads.h"

namespace {

// What a call needs a pixel on one thread, with room to spare: the super-resolution's planes per pixel it writes.
constexpr double kFramesBytesPerPixel = 32.0;

}  // namespace

using zvexport::guarded;

ZV_EXPORT int sr2xFramesRGB(const unsigned char* const* frames, int centre, int width, int height,
                            unsigned char* output, const float* sigma, const float* ownWeight, int listSize,
                            int showWeights) noexcept {
  // The output has twice the width and height, so four times the pixels: 960 x 540 in gives
  // 2,073,600 out, about 66 MB at 32 bytes each. Starting with 4LL makes the whole product 64-bit;
  // in 32-bit int it would overflow from 2^29 input pixels on.
  const zv::CallThreads fitting(4LL * width * height, kFramesBytesPerPixel);
  const drivers::SevenFrameSettings s{sigma, ownWeight, listSize, showWeights};
  // Whatever stands before guarded runs outside its exception handling but still under noexcept,
  // where a throw would end the program. Work that can throw therefore belongs inside the lambda.
  return guarded([&] { return drivers::sr2xFramesRGB(frames, centre, width, height, output, s); });
}

ZV_EXPORT int sr2xBlurFramesRGB(const unsigned char* const* frames, int centre, int width, int height,
                                unsigned char* output, const float* sigma, float amount, const float* ownWeight,
                                const float* chromaWeight, const int* listSizes, const float* balance,
                                const float* spatialSigma, const float* temporalSigma, int showWeights) noexcept {
  const zv::CallThreads fitting(4LL * width * height, kFramesBytesPerPixel);
  const drivers::CoreP3Settings s{sigma,   amount,       ownWeight,     chromaWeight, listSizes,
                                  balance, spatialSigma, temporalSigma, showWeights};
  return guarded([&] { return drivers::sr2xBlurFramesRGB(frames, centre, width, height, output, s); });
}

ZV_EXPORT int sr2xFramesARGBBlock(const unsigned char* const* frames, const int* steps, int width, int height,
                                  int count, int x, int y, int bw, int bh, unsigned char* output, int outputStep,
                                  const float* sigma, float amount, const float* ownWeight,
                                  const float* chromaWeight, const int* listSizes, const float* balance,
                                  int showWeights) noexcept {
  // The block sets the cost, not the whole frame: a 256 x 256 block writes 262,144 pixels, 8 MiB
  // at 32 bytes each. bw and bh count as the caller gave them, before any clipping.
  const zv::CallThreads fitting(4LL * bw * bh, kFramesBytesPerPixel);
  const drivers::ArgbSequence f{frames, steps, width, height, count};
  const drivers::ArgbBlockTarget t{x, y, bw, bh, output, outputStep};
  // This form has no parameters for the two ranking sigmas, so nulls fill their places; without
  // them showWeights would land in spatialSigma's position.
  const drivers::CoreP3Settings s{sigma, amount, ownWeight, chromaWeight, listSizes, balance, nullptr, nullptr,
                                  showWeights};
  // It takes the block's input size, not the doubled one. Declared after fitting, it is destroyed
  // before it, so the two scopes nest.
  const zv::SmallImageThreads threads(bw, bh);
  return guarded([&] { return drivers::sr2xFramesARGBBlock(f, t, s); });
}

ZV_EXPORT int sr2xLumaFramesARGBBlock(const unsigned char* const* frames, const int* steps, int width, int height,
                                      int count, int x, int y, int bw, int bh, unsigned char* output,
                                      int outputStep, const float* sigma, float amount, const float* ownWeight,
                                      const int* keep, float* balance, int showWeights) noexcept {
  const zv::CallThreads fitting(4LL * bw * bh, kFramesBytesPerPixel);
  const drivers::ArgbSequence f{frames, steps, width, height, count};
  const drivers::ArgbBlockTarget t{x, y, bw, bh, output, outputStep};
  // balance is passed on as a writable pointer, so a caller that reuses the array must not count
  // on its values surviving the call.
  const drivers::LumaCoreSettings s{sigma, amount, ownWeight, keep, balance, showWeights};
  return guarded([&] { return drivers::sr2xLumaFramesARGBBlock(f, t, s); });
}
