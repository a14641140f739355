// zvfinora_cli: runs the detail engine on an image file the way the detail program runs
// it: one decomposition, then one rendering of the whole image with the given settings.
#include <omp.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rqdll/src/finora/zvifinora20.h"
#include "tools/finora_cli/finora_options.h"
#include "imageio/host_image.h"
#include "zvutils/guarded_main.h"
#include "zvutils/call_threads.h"
#include "tools/engine_answer.h"

namespace {

int printProgress(int done, int total, void*) {
  std::fprintf(stderr, "\rprogress %3d%%", total > 0 ? int(100LL * done / total) : 0);
  return 1;
}

// The decomposition settings of the detail program.
const float kLambda[3] = {0.1f, 0.6f, 3.2f};
const float kAlpha[3] = {1.2f, 1.2f, 1.2f};
const float kOverlap[3] = {0.1f, 0.17f, 0.3f};
constexpr int kBlockSize = 384;

int run(int argc, char** argv) {
  zvfinora::CliOptions options;
  std::string error;
  if (!zvfinora::parseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    return zv::refuseCommandLine("zvfinora_cli", error.c_str());
  }
  if (options.help) {
    std::fputs(zvfinora::usageText().c_str(), stdout);
    return 0;
  }
  zv::holdProgramThreads(options.threads);

  zvhost::HostImage image;
  if (!zvhost::readImage(options.input, &image, &error)) {
    std::fprintf(stderr, "zvfinora_cli: cannot read %s: %s\n", options.input.c_str(), error.c_str());
    return zv::kExitBadInput;
  }
  const int type = image.bytesPerChannel == 2 ? PS_RGB16 : PS_RGB8;
  const int d = options.decimation;
  // At full size the result keeps the layer's further planes; a preview has none.
  zvhost::HostImage result;
  if (d == 1) {
    result = image;
  } else {
    result.allocate(image.width / d, image.height / d, image.bytesPerChannel);
    result.icc = image.icc;
    result.metadata = image.metadata;
  }
  if (result.width < 1 || result.height < 1) {
    std::fprintf(stderr, "zvfinora_cli: decimation %d leaves no pixel\n", d);
    return zv::kExitBadInput;
  }

  EngineCallbacks callbacks{nullptr, nullptr, nullptr, options.quiet ? nullptr : &printProgress, nullptr};
  const PSImage source{type, 0, image.pixels.data(), int(image.rowBytes()), image.width, image.height, 0};
  int status = 0;
  FinoraEngine* engine =
      zvFinoraCreate(&callbacks, &source, 0, kLambda, kAlpha, kBlockSize, kOverlap, &status);
  if (!options.quiet) std::fputc('\n', stderr);
  if (!engine) {
    if (!zvcli::saidOutOfMemory("zvfinora_cli", "decompose the image", status))
      std::fprintf(stderr, "zvfinora_cli: the decomposition answered %d\n", status);
    return 1;
  }
  const finora::ProcArguments a = finora::procArgumentsFor(options.record);
  const PSImage destination{type, 0, result.pixels.data(), int(result.rowBytes()), result.width, result.height, 0};
  const ProcRect rect{0, 0, result.width, result.height, d};
  const int rc = zvFinoraProc(engine, &callbacks, &destination, &rect, a.details, a.boosts, a.brightness,
                              a.contrast, a.protectShadow, a.protectHighlight, a.colorToTone, a.saturation,
                              a.saturationBoost, a.hue, a.deblurRadius, a.deblurIterations);
  if (!options.quiet) std::fputc('\n', stderr);
  const int freed = zvFinoraFree(engine);
  if (rc != 1 || freed != 1) {
    if (!zvcli::saidOutOfMemory("zvfinora_cli", "render the image", rc))
      std::fprintf(stderr, "zvfinora_cli: the rendering answered %d (release %d)\n", rc, freed);
    return 1;
  }
  if (options.outputBits) zvhost::changeDepth(&result, options.outputBits / 8);
  if (!zvhost::writeImage(options.output, result, &error)) {
    std::fprintf(stderr, "zvfinora_cli: cannot write %s: %s\n", options.output.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvfinora_cli", [&] { return run(argc, argv); });
}
