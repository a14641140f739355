// The frame-sequence exports of the candidate filter: the settings gathered into the
// filter's record, the driver called, any exception (MemoryException when an image
// cannot be had) turned into 0.
#include "rqdll/src/matuk/zvimatuk20.h"

#include "drivers/candidate_filter_drivers.h"
#include "rqdll/src/matuk/guarded_export.h"
#include "zvutils/call_threads.h"

namespace {

// What a call needs a pixel on one thread, with room to spare: the filter's planes per pixel of its frames.
constexpr double kFramesBytesPerPixel = 32.0;

}  // namespace

namespace {

using zvexport::guarded;

// Gathers the loose export arguments into one record. keep must point at two ints, since both are
// read without a test here; the exports that call this return 0 for a null keep beforehand.
// errSigma may be null.
CandidateFilterSettings settingsOf(float sigma, float amount, float ownWeight, float chroma, const int* keep,
                                   float balance, const float* errSigma, int showWeights) {
  CandidateFilterSettings s;
  s.sigma = sigma;
  s.amount = amount;
  s.ownWeight = ownWeight;
  s.chroma = chroma;
  s.keep[0] = keep[0];
  s.keep[1] = keep[1];
  s.balance = balance;
  // With a null errSigma the record keeps the values it was constructed with;
  // filterFramesARGBBlock, which has no such argument, relies on this.
  if (errSigma != nullptr) {
    s.errSigma[0] = errSigma[0];
    s.errSigma[1] = errSigma[1];
  }
  s.showWeights = showWeights;
  return s;
}

}  // namespace

ZV_EXPORT int filterFramesRGB(unsigned char** frames, int n, int width, int height, float sigma, float amount,
                              float ownWeight, float chroma, const int* keep, float balance, const float* errSigma,
                              int showWeights) noexcept {
  // The cast widens before the multiplication, so a large sequence does not wrap in int, and a
  // count below 1 is taken as 1: 640 x 480 with n = 0 gives 307200 pixels. The object is named so
  // that it lives until the return, through the driver call.
  const zv::CallThreads fitting((long long)width * height * std::max(n, 1), kFramesBytesPerPixel);
  if (keep == nullptr || errSigma == nullptr) return 0;
  return guarded([&] {
    return drivers::filterFramesRGB(frames, n, width, height,
                                    settingsOf(sigma, amount, ownWeight, chroma, keep, balance, errSigma, showWeights));
  });
}

ZV_EXPORT int filterFramesARGBBlock(int type, unsigned char** frames, const int* steps, int width, int height,
                                    int count, int x, int y, int bw, int bh, unsigned char* output, int outputStep,
                                    float sigma, float amount, float ownWeight, float chroma, const int* keep,
                                    float balance, int showWeights) noexcept {
  // The pixel count follows the block, not the frame: bw = 64, bh = 32 and count = 5 give 10240,
  // whatever width and height are.
  const zv::CallThreads fitting((long long)bw * bh * std::max(count, 1), kFramesBytesPerPixel);
  if (keep == nullptr) return 0;
  return guarded([&] {
    return drivers::filterFramesARGBBlock(
        type, frames, steps, width, height, count, x, y, bw, bh, output, outputStep,
        settingsOf(sigma, amount, ownWeight, chroma, keep, balance, nullptr, showWeights));
  });
}

// The unnamed parameters are accepted and dropped; only showWeights reaches the driver, so neither
// array pointer is tested or read here.
ZV_EXPORT int filterFramesRGB16(short** frames, int n, int width, int height, float, float, float, float, const int*,
                                float, const float*, int showWeights) noexcept {
  const zv::CallThreads fitting((long long)width * height * std::max(n, 1), kFramesBytesPerPixel);
  return guarded([&] { return drivers::filterFramesRGB16(frames, n, width, height, showWeights); });
}
