// The masking driver's command line: two switches, the trimap, region, margin and truth
// options, then the image and the output file.
#include "tools/matuk_cli/matuk_options.h"

#include <climits>

#include "tools/cli_arguments.h"

namespace zvmatuk {

namespace {

// "L,T,R,B" with L < R and T < B, all at least 0.
bool parseRegion(const std::string& text, Region* region) {
  int v[4] = {};
  std::size_t start = 0;
  for (int k = 0; k < 4; ++k) {
    // The first three fields end at a comma, the fourth at the end of the text, so a further comma
    // would fall inside the fourth field.
    const std::size_t comma = k < 3 ? text.find(',', start) : text.size();
    // The test for a missing comma comes first because npos must not reach the length computation.
    // A found comma lies before the end, so start is at most text.size(), which substr accepts.
    if (comma == std::string::npos || !zvcli::parseInteger(text.substr(start, comma - start), 0, INT_MAX, &v[k]))
      return false;
    start = comma + 1;
  }
  // For "10,20,110,220" start runs 0, 3, 6, 10 and ends at 14, one past the 13 characters. Equal
  // edges are refused too, so an accepted region holds at least one pixel, and *region is written
  // only on success.
  if (start != text.size() + 1 || v[0] >= v[2] || v[1] >= v[3]) return false;
  *region = {v[0], v[1], v[2], v[3]};
  return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error) {
  zvcli::CommandLine line;
  if (!zvcli::splitCommandLine(args, &line, error, {"--hq", "--mask-alpha"})) return false;
  options->help = line.help;
  options->quiet = line.quiet;
  // Help returns before the checks below, so it needs neither a trimap nor file names.
  if (line.help) return true;
  options->highQuality = line.switches.count("--hq") != 0;
  options->maskAlpha = line.switches.count("--mask-alpha") != 0;
  // A margin of 0 is also the default, so the value alone cannot tell whether the option was
  // given.
  bool hasMargin = false;
  for (const auto& [name, value] : line.options) {
    bool ok = true;
    if (name == "--trimap") {
      options->trimap = value;
    } else if (name == "--truth") {
      options->truth = value;
    } else if (name == "--region") {
      ok = parseRegion(value, &options->region);
      options->hasRegion = true;
    } else if (name == "--margin") {
      ok = zvcli::parseInteger(value, 0, 65535, &options->margin);
      hasMargin = true;
    } else {
      *error = "unknown option " + name;
      return false;
    }
    if (!ok) {
      *error = "bad value for " + name + ": " + value;
      return false;
    }
  }
  // Checked after the loop, since options may come in any order; an empty value counts as missing.
  if (options->trimap.empty()) {
    *error = "--trimap FILE is needed";
    return false;
  }
  // Giving the option is what counts, not its value: even --margin 0 is refused with --mask-alpha.
  if (options->maskAlpha && (options->hasRegion || hasMargin || options->highQuality)) {
    *error = "--mask-alpha solves the whole image: no --region, --margin or --hq";
    return false;
  }
  if (line.files.size() != 2) {
    *error = "expected an image and an output file";
    return false;
  }
  options->input = line.files[0];
  options->output = line.files[1];
  return true;
}

std::string usageText() {
  return "usage: zvmatuk_cli [--hq] [--region L,T,R,B] [--margin N] [--mask-alpha] [--truth FILE] [-q]\n"
         "                   --trimap FILE IMAGE OUT\n"
         "Solves the alpha of IMAGE (8- or 16-bit PNG or TIFF, or JPEG) where the trimap (grey, same size:\n"
         "0 cut, 255 keep, anything else to compute) leaves it open, and writes it as a grey PNG.\n"
         "  --hq             high quality: the finest levels solved again in overlapping tiles\n"
         "  --region L,T,R,B solve only inside this rectangle (right and bottom exclusive)\n"
         "  --margin N       a fixed band of N pixels around the region gives the context\n"
         "  --mask-alpha     whole-image matting instead (no region, margin or --hq)\n"
         "  --truth FILE     a true alpha (grey): prints the mean absolute alpha error (0..255)\n"
         "                   over the pixels the trimap left open\n";
}

}  // namespace zvmatuk
