// zvkoblet_cli: runs one of the JPEG-artefact engine's exports on an image file. With
// --jpeg Q it first compresses the input the way a camera or web page would (4:2:0 JPEG
// of quality Q) and reports how close the JPEG and the filtered result come to the input,
// which is how the filters are judged.
#include <omp.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imageio/host_image.h"
#include "rqdll/src/koblet/jpeg_artefact_exports.h"
#include "tools/koblet_cli/jpeg_input.h"
#include "tools/koblet_cli/koblet_options.h"
#include "zvutils/guarded_main.h"
#include "zvutils/call_threads.h"
#include "tools/engine_answer.h"

namespace {

int printProgress(int done, int total, void*) {
  std::fprintf(stderr, "\rprogress %3d%%", total > 0 ? int(100LL * done / total) : 0);
  return 1;
}

// The JPEG stream into a file.
bool writeStream(const std::vector<std::uint8_t>& stream, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
  if (f && std::fclose(f) != 0) ok = false;
  return ok;
}

int runExport(const zvkoblet::CliOptions& o, PSJob* job) {
  if (o.kind == zvkoblet::ExportKind::Rgb3) {
    const zvkoblet::Rgb3Arguments& a = o.rgb3;
    return zvKobletRGB3(job, a.strength, a.edgeGain1, a.radius, a.edgeGain2, a.grain);
  }
  const zvkoblet::EnhJpegArguments& a = o.enh;
  return zvEnhJpegRGB(job, a.strength, a.subsampling, a.lumaShrink, a.lumaScale, a.edgeGain1, a.radius, a.edgeGain2,
                      a.guideShrink, a.chroma1Shrink, a.chroma2Shrink, a.chromaScale, a.chromaRadius,
                      a.chromaThreshold, a.saturation, a.grain);
}

int run(int argc, char** argv) {
  zvkoblet::CliOptions options;
  std::string error;
  if (!zvkoblet::parseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    return zv::refuseCommandLine("zvkoblet_cli", error.c_str());
  }
  if (options.help) {
    std::fputs(zvkoblet::usageText().c_str(), stdout);
    return 0;
  }
  zv::holdProgramThreads(options.threads);

  zvhost::HostImage original;
  if (!zvhost::readImage(options.input, &original, &error)) {
    std::fprintf(stderr, "zvkoblet_cli: cannot read %s: %s\n", options.input.c_str(), error.c_str());
    return zv::kExitBadInput;
  }
  zvhost::HostImage image = original;
  if (options.jpegQuality > 0) {
    std::vector<std::uint8_t> stream;
    if (!zvkoblet::compressAsJpeg(&image, options.jpegQuality, &stream, &error)) {
      std::fprintf(stderr, "zvkoblet_cli: %s\n", error.c_str());
      return 1;
    }
    if (!options.jpegFile.empty() && !writeStream(stream, options.jpegFile)) {
      std::fprintf(stderr, "zvkoblet_cli: cannot write %s\n", options.jpegFile.c_str());
      return 1;
    }
  }
  zvhost::HostImage result = image;

  PSJob job{};
  job.type = image.bytesPerChannel == 2 ? PS_RGB16 : PS_RGB8;
  job.src = image.pixels.data();
  job.srcRowBytes = int(image.rowBytes());
  job.dst = result.pixels.data();
  job.dstRowBytes = int(result.rowBytes());
  job.width = image.width;
  job.height = image.height;
  job.decimation = 1;
  job.progress = options.quiet ? nullptr : &printProgress;
  const auto start = std::chrono::steady_clock::now();
  const int rc = runExport(options, &job);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!options.quiet) std::fputc('\n', stderr);
  if (rc != 1) {
    if (!zvcli::saidOutOfMemory("zvkoblet_cli", "reduce the artefacts", rc))
      std::fprintf(stderr, "zvkoblet_cli: the engine answered %d\n", rc);
    return 1;
  }
  const char* name = options.kind == zvkoblet::ExportKind::Rgb3 ? "zvKobletRGB3" : "zvEnhJpegRGB";
  if (options.jpegQuality > 0)
    std::printf("JPEG q%d: %.3f dB; %s: %.3f dB; %.3f s\n", options.jpegQuality,
                zvkoblet::psnrAgainst(image, original), name, zvkoblet::psnrAgainst(result, original), seconds);
  else
    std::printf("%s: %.3f s\n", name, seconds);
  if (!zvhost::writeImage(options.output, result, &error)) {
    std::fprintf(stderr, "zvkoblet_cli: cannot write %s: %s\n", options.output.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvkoblet_cli", [&] { return run(argc, argv); });
}
