// Parser of the noise-reduction driver's options: one mode (--estimate IN or
// --add-noise SIGMA [--seed N] IN OUT), every number checked.
#include "tools/hushel_cli/hushel_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zvhushel {

namespace {

constexpr double kMaxSigma = 1000.0;
constexpr int kMaxThreads = 256;

bool parseSigma(const std::string& text, double* value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin || *end != '\0' || !std::isfinite(v) || v < 0 || v > kMaxSigma) return false;
  *value = v;
  return true;
}

template <class T>
bool parseWhole(const std::string& text, T low, T high, T* value) {
  T v{};
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v);
  if (text.empty() || r.ec != std::errc() || r.ptr != end || v < low || v > high) return false;
  *value = v;
  return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error) {
  std::vector<std::string> files;
  const auto setMode = [&](CliMode mode) {
    if (options->mode != CliMode::None) {
      *error = "choose one of --estimate and --add-noise";
      return false;
    }
    options->mode = mode;
    return true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      options->help = true;
      return true;
    }
    if (arg == "--estimate") {
      if (!setMode(CliMode::Estimate)) return false;
      continue;
    }
    if (arg.size() < 2 || arg[0] != '-' || arg[1] != '-') {
      files.push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) {
      *error = "option " + arg + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    bool ok = false;
    if (arg == "--add-noise") {
      if (!setMode(CliMode::AddNoise)) return false;
      ok = parseSigma(value, &options->sigma);
    } else if (arg == "--seed") {
      ok = parseWhole<std::uint32_t>(value, 0, 4294967295u, &options->seed);
    } else if (arg == "--threads") {
      ok = parseWhole<int>(value, 1, kMaxThreads, &options->threads);
    } else {
      *error = "unknown option " + arg;
      return false;
    }
    if (!ok) {
      *error = "bad value for " + arg + ": " + value;
      return false;
    }
  }
  switch (options->mode) {
    case CliMode::None:
      *error = "choose one of --estimate and --add-noise";
      return false;
    case CliMode::Estimate:
      if (files.size() != 1) {
        *error = "--estimate takes one input file";
        return false;
      }
      options->input = files[0];
      return true;
    case CliMode::AddNoise:
      if (files.size() != 2) {
        *error = "--add-noise takes an input and an output file";
        return false;
      }
      options->input = files[0];
      options->output = files[1];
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
         "  --seed N            seed of the noise (0..4294967295, default 0)\n"
         "  --threads N         OpenMP threads (1..256)\n"
         "Images: PNG or TIFF, 8 or 16 bits per channel.\n";
}

}  // namespace zvhushel
