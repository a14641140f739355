// zvhushel_cli: the noise-reduction engine on image files without the host: the noise
// estimate the noise-reduction program starts from, and noisy test images made from
// clean ones.
#include <omp.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "rqdll/src/hushel4_if.h"
#include "tools/host/host_image.h"
#include "tools/hushel_cli/host_noise.h"
#include "tools/hushel_cli/hushel_options.h"

namespace {

int estimate(const zvhushel::CliOptions& options) {
  zvhost::HostImage image;
  std::string error;
  if (!zvhost::readImage(options.input, &image, &error)) {
    std::fprintf(stderr, "zvhushel_cli: cannot read %s: %s\n", options.input.c_str(), error.c_str());
    return 1;
  }
  PSImage ps{image.bytesPerChannel == 2 ? PS_RGB16 : PS_RGB8, 0, image.pixels.data(), int(image.rowBytes()),
             image.width, image.height, 0};
  Hu4NoiseEstimate e{};
  const int rc = zvHu4NoiseEst(&ps, &e);
  if (rc != 1) {
    if (rc == 0)
      std::fprintf(stderr, "zvhushel_cli: %s is too small to measure (at least 148 x 148 pixels)\n",
                   options.input.c_str());
    else
      std::fprintf(stderr, "zvhushel_cli: the noise estimate failed (%d)\n", rc);
    return 1;
  }
  std::printf("%.9g %.9g %.9g %.9g %.9g %.9g\n", e.sigmaY, e.sigmaU, e.sigmaV, e.sigmaBlack, e.sigmaWhite,
              e.tableBlend);
  return 0;
}

int addNoise(const zvhushel::CliOptions& options) {
  zvhost::HostImage image;
  std::string error;
  if (!zvhost::readImage(options.input, &image, &error)) {
    std::fprintf(stderr, "zvhushel_cli: cannot read %s: %s\n", options.input.c_str(), error.c_str());
    return 1;
  }
  zvhushel::addHostNoise(image.pixels.data(), image.rowBytes(), image.width, image.height, image.bytesPerChannel,
                         options.sigma, options.seed);
  if (!zvhost::writeImage(options.output, image, &error)) {
    std::fprintf(stderr, "zvhushel_cli: cannot write %s: %s\n", options.output.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    zvhushel::CliOptions options;
    std::string error;
    if (!zvhushel::parseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
      std::fprintf(stderr, "zvhushel_cli: %s\n%s", error.c_str(), zvhushel::usageText().c_str());
      return 2;
    }
    if (options.help) {
      std::fputs(zvhushel::usageText().c_str(), stdout);
      return 0;
    }
    if (options.threads > 0) omp_set_num_threads(options.threads);
    return options.mode == zvhushel::CliMode::Estimate ? estimate(options) : addNoise(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zvhushel_cli: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "zvhushel_cli: unexpected failure\n");
  }
  return 2;
}
