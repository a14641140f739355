// How the JPEG-artefact driver makes and judges its input: a host image compressed the
// way a camera or web page would (a 4:2:0 JPEG of some quality), and the PSNR of a result
// against the image before compression.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imageio/host_image.h"

namespace zvkoblet {

// Replaces the image by its decoded 4:2:0 JPEG of this quality (16-bit samples v go in as
// min(v >> 7, 255) and come back x 128). The stream is left in *stream when it is given.
// False with *error set when coding fails.
bool compressAsJpeg(zvhost::HostImage* image, int quality, std::vector<std::uint8_t>* stream, std::string* error);

// PSNR in dB of a against the reference (same size and depth) for the depth's peak
// (255 or 32768); 99 for equal images.
double psnrAgainst(const zvhost::HostImage& a, const zvhost::HostImage& reference);

}  // namespace zvkoblet
