// The driver's measurement, engine call and point stage, apart from its files and reports.
#include "tools/hushel_cli/driver_run.h"

#include <chrono>

#include "zvenhlib/noise_measure/block_noise.h"
#include "zvenhlib/points/point_keeper.h"

namespace zvhushel {

// The result points into image.pixels and owns nothing, so it is valid only while the image lives
// and its pixels are not reallocated.
PSImage psImageOf(zvhost::HostImage& image) {
  return PSImage{image.bytesPerChannel == 2 ? PS_RGB16 : PS_RGB8, 0, image.pixels.data(), int(image.rowBytes()),
                 image.width, image.height, 0};
}

bool measureImageNoise(const CliOptions& options, zvhost::HostImage& image, Hu4NoiseEstimate* noise,
                       bool* refined) {
  PSImage ps = psImageOf(image);
  *refined = false;
  // 1 means success. The block refinement then works on this first estimate, and if it reports
  // false the call still succeeds, with *refined telling the caller.
  if (zvHu4NoiseEst(&ps, noise) != 1) return false;
  *refined = options.noiseSource == NoiseSource::Blocks && zv::noise::refineNoiseEstimate(ps, *noise);
  return true;
}

int denoiseImage(const CliOptions& options, zvhost::HostImage& image, Hu4NoiseEstimate noise,
                 ProgressInfo* progress, double* engineSeconds) {
  // noise is a copy, so the caller's estimate stays unscaled. With strength 2 and chromaNoise 0.5,
  // a sigmaU of 3 becomes 6 and then 3 again, while a sigmaY of 3 ends at 6.
  const float k = float(options.strength);
  for (float* level : {&noise.sigmaY, &noise.sigmaU, &noise.sigmaV, &noise.sigmaBlack, &noise.sigmaWhite})
    *level *= k;
  noise.sigmaU *= options.chromaNoise;
  noise.sigmaV *= options.chromaNoise;
  // A negative chroma means automatic, worked out from sigmaY after scaling.
  const float chroma = options.chroma >= 0.0f ? options.chroma : chromaForNoise(noise.sigmaY);
  // The engine overwrites image in place, so the original is copied beforehand, but only when the
  // point stage needs it.
  zvhost::HostImage input = options.keepPoints ? image : zvhost::HostImage{};
  PSImage ps = psImageOf(image);
  const auto start = std::chrono::steady_clock::now();
  const int rc = zvHushelHu4(progress, &ps, &noise, options.lumaSmooth, options.deblur, options.median, chroma,
                             options.grain, options.quality);
  // May be null when no timing is wanted; the point stage is not included.
  if (engineSeconds)
    *engineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (rc == 1 && options.keepPoints) zv::points::keepIsolatedPoints(psImageOf(input), ps);
  return rc;
}

}  // namespace zvhushel
