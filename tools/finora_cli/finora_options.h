// Options of the detail command-line driver: the detail record's codes as options
// ("--DK 0.5"), the decimation of a preview rendering, thread count and output depth.
#pragma once

#include <string>
#include <vector>

#include "frontends/finora/finora_record.h"

namespace zvfinora {

struct CliOptions {
  std::string input, output;
  finora::Record record = finora::Record::defaults();
  int decimation = 1;  // renders the whole image at this decimation (a preview)
  int threads = 0;     // 0: the OpenMP default
  int outputBits = 0;  // 0: as the input; else 8 or 16
  bool quiet = false;
  bool help = false;
};

// Parses argv[1..]; false with *error set for an unknown option, a bad number or a
// missing file name.
bool parseOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error);

std::string usageText();

}  // namespace zvfinora
