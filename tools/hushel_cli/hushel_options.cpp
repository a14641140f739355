// Parser of the noise-reduction driver's options: one mode (--estimate IN or
// --add-noise SIGMA [--seed N] IN OUT), every number checked, over the drivers' shared
// command-line split.
#include "tools/hushel_cli/hushel_options.h"

#include "tools/cli_arguments.h"

namespace zvhushel {

namespace {

constexpr double kMaxSigma = 1000.0;
constexpr int kMaxThreads = 256;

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
      *error = "choose one of --estimate and --add-noise";
      return false;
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

std::string usageText() {
  return "usage: zvhushel_cli --estimate IN\n"
         "       zvhushel_cli --add-noise SIGMA [--seed N] IN OUT\n"
         "  --estimate IN       print the noise estimate of IN: sigmaY sigmaU sigmaV\n"
         "                      sigmaBlack sigmaWhite tableBlend, on one line\n"
         "  --add-noise SIGMA   add Gaussian noise of SIGMA / 255 of full scale (0..1000) to\n"
         "                      every sample, clipped to the sample range; depth kept\n"
         "  --seed N            seed of the noise (0..2147483647, default 0)\n"
         "  --threads N         OpenMP threads (1..256)\n"
         "Images: PNG or TIFF, 8 or 16 bits per channel.\n";
}

}  // namespace zvhushel
