// zvhushel_cli: the noise-reduction engine on image files without the host: denoising with
// the noise the estimate measures, the noise estimate itself, and noisy test images made
// from clean ones.
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imageio/host_image.h"
#include "rqdll/src/hushel/zvihushel41.h"
#include "tools/hushel_cli/driver_run.h"
#include "tools/hushel_cli/host_noise.h"
#include "tools/hushel_cli/hushel_options.h"
#include "zvutils/guarded_main.h"
#include "zvutils/call_threads.h"
#include "tools/engine_answer.h"

namespace {

bool readOrReport(const std::string& file, zvhost::HostImage* image) {
  std::string error;
  if (zvhost::readImage(file, image, &error)) return true;
  std::fprintf(stderr, "zvhushel_cli: cannot read %s: %s\n", file.c_str(), error.c_str());
  return false;
}

// The noise levels the denoiser takes for an image (options.noiseSource); false after a report.
bool measureNoise(const zvhushel::CliOptions& options, zvhost::HostImage& image, Hu4NoiseEstimate* noise) {
  bool refined = false;
  if (!zvhushel::measureImageNoise(options, image, noise, &refined)) {
    std::fprintf(stderr, "zvhushel_cli: the noise of %s cannot be measured (at least 148 x 148 pixels)\n",
                 options.input.c_str());
    return false;
  }
  if (options.noiseSource == zvhushel::NoiseSource::Blocks && !refined)
    std::fprintf(stderr, "zvhushel_cli: no quiet blocks in %s; the engine's estimate stands\n",
                 options.input.c_str());
  return true;
}

int estimate(const zvhushel::CliOptions& options) {
  zvhost::HostImage image;
  if (!readOrReport(options.input, &image)) return zv::kExitBadInput;
  Hu4NoiseEstimate e{};
  if (!measureNoise(options, image, &e)) return zv::kExitBadInput;
  std::printf("%.9g %.9g %.9g %.9g %.9g %.9g\n", e.sigmaY, e.sigmaU, e.sigmaV, e.sigmaBlack, e.sigmaWhite,
              e.tableBlend);
  return 0;
}

int addNoise(const zvhushel::CliOptions& options) {
  zvhost::HostImage image;
  std::string error;
  if (!zvhost::readImage(options.input, &image, &error)) {
    std::fprintf(stderr, "zvhushel_cli: cannot read %s: %s\n", options.input.c_str(), error.c_str());
    return zv::kExitBadInput;
  }
  zvhushel::addHostNoise(image.pixels.data(), image.rowBytes(), image.width, image.height, image.bytesPerChannel,
                         options.sigma, options.seed);
  if (!zvhost::writeImage(options.output, image, &error)) {
    std::fprintf(stderr, "zvhushel_cli: cannot write %s: %s\n", options.output.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

// Percent steps of the export's progress on standard error.
int reportProgress(int current, int total, void* user) {
  int& shown = *static_cast<int*>(user);
  const int percent = total > 0 ? int(100.0 * current / total) : 0;
  if (percent / 10 != shown / 10) {
    shown = percent;
    std::fprintf(stderr, "zvhushel_cli: %d%%\n", percent);
  }
  return 1;
}

int denoise(const zvhushel::CliOptions& options) {
  zvhost::HostImage image, reference;
  if (!readOrReport(options.input, &image)) return zv::kExitBadInput;
  if (!options.reference.empty()) {
    if (!readOrReport(options.reference, &reference)) return zv::kExitBadInput;
    if (reference.width != image.width || reference.height != image.height ||
        reference.bytesPerChannel != image.bytesPerChannel) {
      std::fprintf(stderr, "zvhushel_cli: %s differs from %s in size or depth\n", options.reference.c_str(),
                   options.input.c_str());
      return zv::kExitBadInput;
    }
  }
  Hu4NoiseEstimate noise{};
  // An image too small to measure is one the denoiser cannot take.
  if (!measureNoise(options, image, &noise)) return zv::kExitBadInput;
  const double before = options.reference.empty() ? 0.0 : zvhushel::psnrOf(image, reference);
  int shown = -10;
  ProgressInfo progress{0, 0, &reportProgress, &shown, 0};
  double seconds = 0.0;
  const int rc = zvhushel::denoiseImage(options, image, noise, &progress, &seconds);
  if (rc != 1) {
    if (!zvcli::saidOutOfMemory("zvhushel_cli", "reduce the noise", rc))
      std::fprintf(stderr, "zvhushel_cli: the noise reduction failed (%d)\n", rc);
    return 1;
  }
  if (!options.reference.empty()) std::printf("psnr %.3f %.3f\n", before, zvhushel::psnrOf(image, reference));
  std::printf("zvHushelHu4: %.3f s\n", seconds);
  std::string error;
  if (!zvhost::writeImage(options.output, image, &error)) {
    std::fprintf(stderr, "zvhushel_cli: cannot write %s: %s\n", options.output.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvhushel_cli", [&] {
    zvhushel::CliOptions options;
    std::string error;
    if (!zvhushel::parseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
      return zv::refuseCommandLine("zvhushel_cli", error.c_str());
    }
    if (options.help) {
      std::fputs(zvhushel::usageText().c_str(), stdout);
      return 0;
    }
    zv::holdProgramThreads(options.threads);
    switch (options.mode) {
      case zvhushel::CliMode::Estimate: return estimate(options);
      case zvhushel::CliMode::AddNoise: return addNoise(options);
      default: return denoise(options);
    }
  });
}
