// Options of the noise-reduction command-line driver and their parser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvhushel {

enum class CliMode { None, Estimate, AddNoise, Denoise };

// Where the denoiser's noise levels come from: the engine's estimate rescaled to the noise
// of the image's quietest blocks (zvenhlib/noise_measure/block_noise.h), or the engine's estimate as it stands.
enum class NoiseSource { Blocks, Engine };

struct CliOptions {
  CliMode mode = CliMode::None;
  std::string input, output;
  double sigma = 0;         // added noise, on the 8-bit scale (SIGMA / 255 of full scale)
  std::uint32_t seed = 0;   // 0..2^31 - 1
  int threads = 0;          // 0: the OpenMP default
  bool help = false;
  // Denoising (IN OUT without a mode option): the export's arguments.
  NoiseSource noiseSource = NoiseSource::Blocks;
  double strength = 1.0;     // factor of the five measured noise levels
  float deblur = 0.0f;
  float chroma = -1.0f;      // chroma stage strength; below 0: chromaForNoise of the luma level
  // Share of the measured chroma noise levels handed to the engine. Its chroma stage
  // thresholds each level at several times that noise: at the full level it took the
  // colour of small points and left photographs further from the clean one than half.
  float chromaNoise = 0.5f;
  // The input's small bright points kept through the engine (zvenhlib/points/point_keeper.h).
  bool keepPoints = true;
  // Chroma median frame. Off unless asked: a median takes the colour of small objects (stars,
  // specks of colour) with the noise.
  int median = 0;
  float grain = 0.0f;
  int quality = 0;
  float lumaSmooth = 0.0f;
  std::string reference;     // clean image: print the PSNR of input and output against it
};

// Parses argv[1..]; false with *error set for an unknown option, a bad number, two modes,
// or the wrong number of files. Two files without a mode option denoise IN into OUT.
bool parseOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error);

// The chroma stage's default strength for a luma noise level (of full scale): a share of
// the noise, at most 0.02. The stage's smoothing takes fine colour with the noise, which on
// light noise costs more than it gains (0.02 took 3 dB off a photograph at sigma 2).
float chromaForNoise(float sigmaY);

std::string usageText();

}  // namespace zvhushel
