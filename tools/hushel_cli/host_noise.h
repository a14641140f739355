// Gaussian noise added to interleaved host RGB rows: the test images of the denoiser,
// reproducible from a seed; and the PSNR that scores a result against the clean image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imageio/host_image.h"

namespace zvhushel {

// Adds N(0, (sigma / 255 x full scale)^2) to every sample of width x height pixels of
// three samples (bytesPerSample 1: full scale 255; 2: the host's 0..32768), rounded to
// nearest and clipped to the sample range. The same seed gives the same noise.
void addHostNoise(unsigned char* rows, std::size_t rowBytes, int width, int height, int bytesPerSample, double sigma,
                  std::uint32_t seed);

// PSNR of two images of one size and depth over every sample (peak: the depth's full
// scale, 255 or 32768); 200 for equal images.
double psnrOf(const zvhost::HostImage& a, const zvhost::HostImage& b);

}  // namespace zvhushel
