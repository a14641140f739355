// zvbrivo_cli: runs the adjustment engine's export on an image file, the way the
// adjustment program runs it for its final result, without the host. Also the quickest
// way to try a setting on a photograph.
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "rqdll/src/brivo/brivo_rgb4_export.h"
#include "rqdll/src/brivo/zvibrivo40.h"
#include "tools/brivo_cli/brivo_options.h"
#include "imageio/host_image.h"
#include "zvutils/guarded_main.h"
#include "zvutils/call_threads.h"
#include "tools/engine_answer.h"

namespace {

int printProgress(int done, int total, void*) {
  std::fprintf(stderr, "\rprogress %3d%%", total > 0 ? int(100LL * done / total) : 0);
  return 1;
}

int run(int argc, char** argv) {
  zvbrivo::CliOptions options;
  std::string error;
  if (!zvbrivo::parseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    return zv::refuseCommandLine("zvbrivo_cli", error.c_str());
  }
  if (options.help) {
    std::fputs(zvbrivo::usageText().c_str(), stdout);
    return 0;
  }
  zv::holdProgramThreads(options.threads);

  zvhost::HostImage image;
  if (!zvhost::readImage(options.input, &image, &error)) {
    std::fprintf(stderr, "zvbrivo_cli: cannot read %s: %s\n", options.input.c_str(), error.c_str());
    return zv::kExitBadInput;
  }
  const int type = image.bytesPerChannel == 2 ? PS_RGB16 : PS_RGB8;

  // Previews work on a point-sampled copy at the decimated size, as the program does.
  const int d = options.decimation;
  zvhost::HostImage work;
  if (d > 1) {
    work.allocate(image.width / d, image.height / d, image.bytesPerChannel);
    if (work.width < 1 || work.height < 1) {
      std::fprintf(stderr, "zvbrivo_cli: decimation %d leaves no pixel\n", d);
      return zv::kExitBadInput;
    }
    for (int y = 0; y < work.height; ++y)
      for (int x = 0; x < work.width; ++x)
        for (int c = 0; c < 3; ++c) work.setSample(x, y, c, image.sample(x * d, y * d, c));
  } else {
    work = image;
  }
  zvhost::HostImage result = work;
  result.icc = image.icc;

  const zvbrivo::ExportArguments a =
      zvbrivo::exportArgumentsFor(options.settings, std::max(image.width, image.height));
  float noise[6] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
  if (a.noiseStrength > 0.0f) {
    const int rc = zvHushelEstNoise(work.pixels.data(), type, int(work.rowBytes()), work.width, work.height, noise);
    if (rc != 1) {
      if (!zvcli::saidOutOfMemory("zvbrivo_cli", "estimate the noise", rc))
        std::fprintf(stderr, "zvbrivo_cli: noise estimate failed (%d)\n", rc);
      return 1;
    }
    zvbrivo::adjustNoiseEstimate(noise, options.settings.noiseThreshold);
  }

  PSJob job{};
  job.type = type;
  job.src = work.pixels.data();
  job.srcRowBytes = int(work.rowBytes());
  job.dst = result.pixels.data();
  job.dstRowBytes = int(result.rowBytes());
  job.width = work.width;
  job.height = work.height;
  job.decimation = d;
  job.progress = options.quiet ? nullptr : &printProgress;
  const float* s = a.stage;
  const int rc = zvBrivoRgb4(&job, a.mode, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10],
                             s[11], s[12], s[13], s[14], s[15], a.noiseStrength, noise, a.restore,
                             a.jpegStrength, a.useHushel);
  if (!options.quiet) std::fputc('\n', stderr);
  if (rc != 1) {
    if (!zvcli::saidOutOfMemory("zvbrivo_cli", "adjust the image", rc))
      std::fprintf(stderr, "zvbrivo_cli: the engine answered %d\n", rc);
    return 1;
  }

  if (options.outputBits) zvhost::changeDepth(&result, options.outputBits / 8);
  if (!zvhost::writeImage(options.output, result, &error)) {
    std::fprintf(stderr, "zvbrivo_cli: cannot write %s: %s\n", options.output.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvbrivo_cli", [&] { return run(argc, argv); });
}
