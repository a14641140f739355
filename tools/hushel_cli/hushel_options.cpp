// Parser of the noise-reduction driver's options: one mode (--estimate IN, --add-noise
// SIGMA [--seed N] IN OUT, or denoising IN OUT with the export's arguments as options),
// every number checked, over the drivers' shared command-line split.
#include "tools/hushel_cli/hushel_options.h"

#include <algorithm>

#include "tools/cli_arguments.h"

namespace zvhushel {

namespace {

constexpr double kMaxSigma = 1000.0;
constexpr int kMaxThreads = 256;
constexpr double kMaxStrength = 100.0;
constexpr float kChromaPerNoise = 0.2f;
constexpr float kMaxDefaultChroma = 0.02f;

// A float option within [lo, hi].
bool parseFloatIn(const std::string& text, float lo, float hi, float* value) {
  return zvcli::parseNumber(text, value) && *value >= lo && *value <= hi;
}

bool setMode(CliMode mode, CliOptions* options, std::string* error) {
  if (options->mode != CliMode::None) {
    *error = "choose one of --estimate and --add-noise";
    return false;
  }
  options->mode = mode;
  return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error) {
  zvcli::CommandLine line;
  if (!zvcli::splitCommandLine(args, &line, error)) return false;
  if (line.help) {
    options->help = true;
    return true;
  }
  for (const auto& [name, value] : line.options) {
    bool ok = false;
    if (name == "--estimate") {
      if (!setMode(CliMode::Estimate, options, error)) return false;
      options->input = value;
      ok = true;
    } else if (name == "--add-noise") {
      if (!setMode(CliMode::AddNoise, options, error)) return false;
      ok = zvcli::parseNumber(value, &options->sigma) && options->sigma >= 0 && options->sigma <= kMaxSigma;
    } else if (name == "--seed") {
      int seed = 0;
      ok = zvcli::parseInteger(value, &seed) && seed >= 0;
      options->seed = std::uint32_t(seed);
    } else if (name == "--noise-source") {
      ok = value == "blocks" || value == "engine";
      options->noiseSource = value == "engine" ? NoiseSource::Engine : NoiseSource::Blocks;
    } else if (name == "--strength") {
      ok = zvcli::parseNumber(value, &options->strength) && options->strength >= 0 &&
           options->strength <= kMaxStrength;
    } else if (name == "--deblur") {
      ok = parseFloatIn(value, 0.0f, 5.0f, &options->deblur);
    } else if (name == "--chroma") {
      ok = parseFloatIn(value, 0.0f, 1.0f, &options->chroma);
    } else if (name == "--chroma-noise") {
      ok = parseFloatIn(value, 0.0f, 4.0f, &options->chromaNoise);
    } else if (name == "--points") {
      int keep = 0;
      ok = zvcli::parseInteger(value, 0, 1, &keep);
      options->keepPoints = keep == 1;
    } else if (name == "--median") {
      ok = zvcli::parseInteger(value, 0, 8, &options->median);
    } else if (name == "--grain") {
      ok = parseFloatIn(value, 0.0f, 1.0f, &options->grain);
    } else if (name == "--quality") {
      ok = zvcli::parseInteger(value, 0, 1, &options->quality);
    } else if (name == "--luma-smooth") {
      ok = parseFloatIn(value, 0.0f, 1.0f, &options->lumaSmooth);
    } else if (name == "--reference") {
      options->reference = value;
      ok = !value.empty();
    } else if (name == "--threads") {
      ok = zvcli::parseInteger(value, &options->threads) && options->threads >= 1 && options->threads <= kMaxThreads;
    } else {
      *error = "unknown option " + name;
      return false;
    }
    if (!ok) {
      *error = "bad value for " + name + ": " + value;
      return false;
    }
  }
  switch (options->mode) {
    case CliMode::None:
    case CliMode::Denoise:
      if (line.files.size() != 2) {
        *error = "denoising takes an input and an output file (or choose one of --estimate and --add-noise)";
        return false;
      }
      options->mode = CliMode::Denoise;
      options->input = line.files[0];
      options->output = line.files[1];
      return true;
    case CliMode::Estimate:
      if (!line.files.empty()) {
        *error = "--estimate takes one input file";
        return false;
      }
      return true;
    case CliMode::AddNoise:
      if (line.files.size() != 2) {
        *error = "--add-noise takes an input and an output file";
        return false;
      }
      options->input = line.files[0];
      options->output = line.files[1];
      return true;
  }
  return false;
}

float chromaForNoise(float sigmaY) {
  if (!(sigmaY > 0.0f)) return 0.0f;
  return std::min(kMaxDefaultChroma, kChromaPerNoise * sigmaY);
}

std::string usageText() {
  return "usage: zvhushel_cli [options] IN OUT\n"
         "       zvhushel_cli --estimate IN\n"
         "       zvhushel_cli --add-noise SIGMA [--seed N] IN OUT\n"
         "  IN OUT              denoise IN into OUT with the noise measured on IN; progress on\n"
         "                      standard error, \"zvHushelHu4: SECONDS s\" (the export's own\n"
         "                      time) on standard output\n"
         "  --noise-source S    blocks: zvHu4NoiseEst's levels rescaled to the noise of IN's\n"
         "                      quietest blocks (default); engine: zvHu4NoiseEst's levels\n"
         "  --strength K        factor of the measured noise levels (0..100, default 1)\n"
         "  --deblur D          deblur amount (0..5, default 0; the pass runs above 0.01)\n"
         "  --chroma C          chroma stage strength (0..1; default 0.2 x the luma noise level,\n"
         "                      at most 0.02)\n"
         "  --chroma-noise F    share of the measured chroma noise levels the engine takes\n"
         "                      (0..4, default 0.5)\n"
         "  --points P          1: small bright points standing out of a flat surround keep\n"
         "                      the input's pixels (their colour and light; default); 0: off\n"
         "  --median M          chroma median frame (0..8, default 0: none)\n"
         "  --grain G           luma grain deviation, of full scale (0..1, default 0)\n"
         "  --quality Q         1: denser block matching (default 0)\n"
         "  --luma-smooth S     bilateral smoothing of the finished luma (0..1, default 0)\n"
         "  --reference CLEAN   also print \"psnr <input dB> <output dB>\" against CLEAN\n"
         "  --estimate IN       print the noise levels the denoiser takes for IN (see\n"
         "                      --noise-source): sigmaY sigmaU sigmaV sigmaBlack sigmaWhite\n"
         "                      tableBlend, on one line\n"
         "  --add-noise SIGMA   add Gaussian noise of SIGMA / 255 of full scale (0..1000) to\n"
         "                      every sample, clipped to the sample range; depth kept\n"
         "  --seed N            seed of the noise (0..2147483647, default 0)\n"
         "  --threads N         OpenMP threads (1..256)\n"
         "Images: PNG or TIFF, 8 or 16 bits per channel, or 8-bit JPEG.\n";
}

}  // namespace zvhushel
