// Options of the adjustment command-line driver: the adjustment product's settings (with
// its defaults), their mapping onto the export's arguments, and the parser.
#pragma once

#include <string>
#include <vector>

namespace zvbrivo {

// The product's settings, as its parameter record holds them (defaults included).
struct AdjustSettings {
  int mode = 0;
  double adaptiveExposure = 0.0;
  double exposureRegions = 4.0;   // regions along the long image side
  double contrast = 0.0;
  double brightness = 0.0;
  double highlight = 0.02;
  double shadow = 0.02;
  double detailStrength = 1.0;
  double detailBoost = 1.0;
  double detailThreshold = 0.15;
  double detailRadius = 25.0;
  double sharpen = 1.0;
  double adaptiveSaturation = 0.0;
  double saturationRegions = 1.0;
  double saturation = 1.0;
  double saturationBoost = 1.0;
  double hue = 0.0;
  double noiseThreshold = 0.0;     // noise strength
  double noiseSuppression = 0.75;  // share of the removed noise that stays removed
  int useHushel = 0;
  double jpegStrength = 0.0;       // not part of the product's settings
};

// The export's float arguments 3 to 18 and 19, 21, 22 for an image whose long side is
// longSide pixels (divisions in double, then single precision; region sizes at least 8).
struct ExportArguments {
  int mode;
  float stage[16];
  float noiseStrength;
  float restore;
  float jpegStrength;
  int useHushel;
};
ExportArguments exportArgumentsFor(const AdjustSettings& s, int longSide);

// The noise estimate adjusted for the noise strength x: above 2, element 1 gains
// k = (4 t^4 + t) x 0.01 with t = (x - 2) / 2, element 4 gains 0.35 k.
void adjustNoiseEstimate(float estimate[6], double strength);

struct CliOptions {
  std::string input, output;
  AdjustSettings settings;
  int decimation = 1;
  int threads = 0;     // 0: the OpenMP default
  int outputBits = 0;  // 0: as the input; else 8 or 16
  bool quiet = false;
  bool help = false;
};

// Parses argv[1..]; false with *error set for an unknown option, a bad number or a
// missing file name.
bool parseOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error);

std::string usageText();

}  // namespace zvbrivo
