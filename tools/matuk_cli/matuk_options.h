// Options of the masking command-line driver: the image, its trimap and the output file,
// trimap to alpha in draft or high quality over an optional region with a fixed margin
// band, or whole-image matting instead; a true alpha to score the result against.
#pragma once

#include <string>
#include <vector>

namespace zvmatuk {

struct Region {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

struct CliOptions {
  std::string input, trimap, output, truth;
  bool highQuality = false;
  bool maskAlpha = false;  // whole-image matting instead of trimap to alpha
  bool hasRegion = false;
  Region region;
  int margin = 0;
  bool quiet = false;
  bool help = false;
};

// Parses argv[1..]; false with *error set for an unknown option, a bad value, a missing
// trimap or file name, or a region or margin given with --mask-alpha (which solves the
// whole image).
bool parseOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error);

std::string usageText();

}  // namespace zvmatuk
