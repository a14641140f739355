// Gaussian noise added to interleaved host RGB rows: the test images of the denoiser,
// reproducible from a seed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zvhushel {

// Adds N(0, (sigma / 255 x full scale)^2) to every sample of width x height pixels of
// three samples (bytesPerSample 1: full scale 255; 2: the host's 0..32768), rounded to
// nearest and clipped to the sample range. The same seed gives the same noise.
void addHostNoise(unsigned char* rows, std::size_t rowBytes, int width, int height, int bytesPerSample, double sigma,
                  std::uint32_t seed);

}  // namespace zvhushel
