// The detail driver's command line: record codes as options, the rest as in the other
// engine drivers.
#include "tools/finora_cli/finora_options.h"

#include <cstdio>

#include "tools/cli_arguments.h"

namespace zvfinora {

bool parseOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error) {
  zvcli::CommandLine line;
  if (!zvcli::splitCommandLine(args, &line, error)) return false;
  options->help = line.help;
  options->quiet = line.quiet;
  if (line.help) return true;
  for (const auto& [name, value] : line.options) {
    const std::string key = name.substr(2);
    bool ok = true;
    if (key == "decimation") {
      ok = zvcli::parseInteger(value, 1, 64, &options->decimation);
    } else if (key == "threads") {
      ok = zvcli::parseInteger(value, 1, 1024, &options->threads);
    } else if (key == "bits") {
      ok = (value == "8" || value == "16") && zvcli::parseInteger(value, &options->outputBits);
    } else if (finora::paramInfo(key)) {
      double v = 0.0;
      ok = zvcli::parseNumber(value, &v);
      if (ok) options->record.setValue(key, v);
    } else {
      *error = "unknown option " + name;
      return false;
    }
    if (!ok) {
      *error = "bad value for " + name + ": " + value;
      return false;
    }
  }
  if (line.files.size() != 2) {
    *error = "expected an input and an output file";
    return false;
  }
  options->input = line.files[0];
  options->output = line.files[1];
  return true;
}

std::string usageText() {
  std::string text =
      "usage: zvfinora_cli [--CODE VALUE]... [--decimation N] [--threads N] [--bits 8|16] [-q] IN OUT\n"
      "Decomposes IN (8- or 16-bit PNG or TIFF, or 8-bit JPEG) once and renders it with the detail settings\n"
      "into OUT, as the detail program does on OK (at a decimation above 1, as its previews).\n"
      "Settings (record codes, defaults of the product):\n";
  for (const finora::ParamInfo& p : finora::params()) {
    char row[160];
    std::snprintf(row, sizeof row, "  --%-4s %-18s %5.2f .. %4.2f (default %.2f)\n", p.code, p.label, p.minimum,
                  p.maximum, p.defaultValue);
    text += row;
  }
  return text;
}

}  // namespace zvfinora
