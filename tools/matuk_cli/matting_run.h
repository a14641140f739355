// The masking library's two matting exports run on a host image and a trimap plane: trimap
// to alpha (draft or high quality, over a region with a margin band) and whole-image
// matting. The trimap plane (width x height bytes) becomes the alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "imageio/host_image.h"
#include "rqdll/src/matuk/zvimatuk20.h"
#include "tools/matuk_cli/matuk_options.h"

namespace zvmatuk {

// The first channel of a grey (or any) image file's samples, at 8 bits.
std::vector<std::uint8_t> greyPlane(const zvhost::HostImage& image);

// Whether the trimap plane (width x height bytes) leaves a pixel open (neither 0 nor 255,
// as both exports read it here) inside `region`, clipped to the plane.
bool hasOpenPixels(const std::vector<std::uint8_t>& trimap, int width, int height, const Region& region);

// zvKeepCutToAlpha over `region` (the whole image without one) of an 8-bit image; its answer.
int runKeepCut(const zvhost::HostImage& image, std::vector<std::uint8_t>& mask, bool highQuality,
               const Region& region, int margin, ProgressFn progress, void* progressData);

// zvMaskAlpha of an 8-bit image, the trimap read between 0 and 255, no stretch; its answer.
int runMaskAlpha(const zvhost::HostImage& image, std::vector<std::uint8_t>& mask, ProgressFn progress,
                 void* progressData);

}  // namespace zvmatuk
