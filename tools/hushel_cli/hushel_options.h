// Options of the noise-reduction command-line driver and their parser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvhushel {

enum class CliMode { None, Estimate, AddNoise };

struct CliOptions {
  CliMode mode = CliMode::None;
  std::string input, output;
  double sigma = 0;         // added noise, on the 8-bit scale (SIGMA / 255 of full scale)
  std::uint32_t seed = 0;   // 0..2^31 - 1
  int threads = 0;          // 0: the OpenMP default
  bool help = false;
};

// Parses argv[1..]; false with *error set for an unknown option, a bad number, no mode or
// two modes, or the wrong number of files.
bool parseOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error);

std::string usageText();

}  // namespace zvhushel
