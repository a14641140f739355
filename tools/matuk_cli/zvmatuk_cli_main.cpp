// zvmatuk_cli: solves the alpha of an image file from a trimap file with the masking
// library's trimap to alpha (or its whole-image matting), writes it as a grey PNG and,
// given the true alpha, prints how far the result lies from it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imageio/host_image.h"
#include "tools/matuk_cli/alpha_error.h"
#include "tools/matuk_cli/matting_run.h"
#include "tools/matuk_cli/matuk_options.h"
#include "zvutils/engine_errors.h"
#include "zvutils/guarded_main.h"
#include "zvutils/call_threads.h"
#include "tools/engine_answer.h"

namespace {

int printProgress(int done, int total, void*) {
  std::fprintf(stderr, "\rprogress %3d%%", total > 0 ? int(100LL * done / total) : 0);
  return 1;
}

// The size is checked from the file's header first: a trimap of another size is refused
// before its samples are read (a small file can hold a huge flat plane). The samples
// are checked again, since the file may change between the two reads.
bool readSameSize(const std::string& path, const char* what, const zvhost::HostImage& image,
                  zvhost::HostImage* out) {
  std::string error;
  const auto unreadable = [&] {
    std::fprintf(stderr, "zvmatuk_cli: cannot read the %s %s: %s\n", what, path.c_str(), error.c_str());
    return false;
  };
  const auto sameSize = [&](std::int32_t width, std::int32_t height) {
    if (width == image.width && height == image.height) return true;
    std::fprintf(stderr, "zvmatuk_cli: the %s is %d x %d, the image %d x %d\n", what, width, height, image.width,
                 image.height);
    return false;
  };
  std::int32_t width = 0, height = 0;
  if (!zvhost::readImageSize(path, &width, &height, &error)) return unreadable();
  if (!sameSize(width, height)) return false;
  if (!zvhost::readImage(path, out, &error)) return unreadable();
  return sameSize(out->width, out->height);
}

// What failed, in words, when the engine answers that the system could not be solved.
const char* solveFailure(int rc) {
  if (rc == zv::exportResultFor(ERR_PARDISO_ANALYSIS)) return "the direct solver could not analyse the system";
  if (rc == zv::exportResultFor(ERR_PARDISO_FACTOR)) return "the system is not positive definite";
  if (rc == zv::exportResultFor(ERR_SOLVE)) return "no solver could solve the system";
  return nullptr;
}

void printFailure(int rc) {
  if (zvcli::saidOutOfMemory("zvmatuk_cli", "compute the alpha", rc)) return;
  if (const char* why = solveFailure(rc))
    std::fprintf(stderr, "zvmatuk_cli: the alpha could not be computed: %s (the engine answered %d)\n", why, rc);
  else
    std::fprintf(stderr, "zvmatuk_cli: the engine answered %d\n", rc);
}

int run(int argc, char** argv) {
  zvmatuk::CliOptions options;
  std::string error;
  if (!zvmatuk::parseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    return zv::refuseCommandLine("zvmatuk_cli", error.c_str());
  }
  if (options.help) {
    std::fputs(zvmatuk::usageText().c_str(), stdout);
    return 0;
  }
  // The alpha written over one of the files read would lose it: the photograph would
  // become a grey image.
  for (const std::string* read : {&options.input, &options.trimap, &options.truth}) {
    std::error_code ec;
    if (!read->empty() && std::filesystem::equivalent(*read, options.output, ec)) {
      std::fprintf(stderr, "zvmatuk_cli: OUTPUT %s is the file %s itself; name another file\n",
                   options.output.c_str(), read->c_str());
      return zv::kExitBadInput;
    }
  }
  zvhost::HostImage image, trimapFile, truthFile;
  if (!zvhost::readImage(options.input, &image, &error)) {
    std::fprintf(stderr, "zvmatuk_cli: cannot read %s: %s\n", options.input.c_str(), error.c_str());
    return zv::kExitBadInput;
  }
  zvhost::changeDepth(&image, 1);  // the exports take 8-bit colours
  if (!readSameSize(options.trimap, "trimap", image, &trimapFile)) return zv::kExitBadInput;
  if (!options.truth.empty() && !readSameSize(options.truth, "true alpha", image, &truthFile))
    return zv::kExitBadInput;
  const std::vector<std::uint8_t> trimap = zvmatuk::greyPlane(trimapFile);
  zvmatuk::Region region = options.region;
  if (!options.hasRegion) region = {0, 0, image.width, image.height};

  std::vector<std::uint8_t> alpha = trimap;
  // Both roads answer a region without open pixels alike: nothing to compute, the trimap is
  // the alpha. Marks the engine finds too few to decide the alpha are refused alike, with
  // the product's words and no file.
  if (!zvmatuk::hasOpenPixels(trimap, image.width, image.height, region)) {
    std::fputs("zvmatuk_cli: nothing to compute in the region\n", stderr);
  } else {
    const ProgressFn progress = options.quiet ? nullptr : &printProgress;
    const int rc = options.maskAlpha
                       ? zvmatuk::runMaskAlpha(image, alpha, progress, &options)
                       : zvmatuk::runKeepCut(image, alpha, options.highQuality, region, options.margin, progress, &options);
    if (!options.quiet) std::fputc('\n', stderr);
    const int refused = options.maskAlpha ? 0 : 1, solved = options.maskAlpha ? 1 : 0;
    if (rc == refused) {
      std::fputs("zvmatuk_cli: Cannot Compute. Please make sure you have marked enough pixels as KEEP (green) and CUT "
                 "(red) in the trimap.\n",
                 stderr);
      return zv::kExitFailed;
    }
    if (rc != solved) {
      printFailure(rc);
      return zv::kExitFailed;
    }
  }
  if (!zvhost::writeGreyImage(options.output, image.width, image.height, alpha, &error)) {
    std::fprintf(stderr, "zvmatuk_cli: cannot write %s: %s\n", options.output.c_str(), error.c_str());
    return 1;
  }
  if (!options.truth.empty()) {
    // Only pixels inside the region are solved (clipped to the image).
    const int x0 = std::min(region.left, image.width), y0 = std::min(region.top, image.height);
    const int x1 = std::min(region.right, image.width), y1 = std::min(region.bottom, image.height);
    const zvmatuk::AlphaError e =
        zvmatuk::alphaError(alpha, zvmatuk::greyPlane(truthFile), trimap, image.width, x0, y0, x1, y1);
    std::printf("mean absolute alpha error %.3f over %lld open pixels\n", e.mean, static_cast<long long>(e.pixels));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zv::holdProgramThreads();
  return zv::runGuardedMain("zvmatuk_cli", [&] { return run(argc, argv); });
}
