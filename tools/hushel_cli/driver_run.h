// The noise-reduction driver's run on an image in memory: the noise it measures, the
// levels and arguments it hands the engine, and its own stage after it.
#pragma once

#include "imageio/host_image.h"
#include "rqdll/src/hushel/zvihushel41.h"
#include "tools/hushel_cli/hushel_options.h"

namespace zvhushel {

// The engines' view of a host image of types 1 and 3 (8- or 16-bit RGB rows), over its pixels.
PSImage psImageOf(zvhost::HostImage& image);

// The image's noise as options.noiseSource asks; false when the engine cannot measure it
// (under 148 x 148 pixels). *refined tells whether the block measurement replaced the
// engine's (Blocks asked, but no quiet block: the engine's estimate stands).
bool measureImageNoise(const CliOptions& options, zvhost::HostImage& image, Hu4NoiseEstimate* noise,
                       bool* refined);

// Denoises `image` in place with the measured `noise`: the levels scaled by
// options.strength, the chroma levels further by options.chromaNoise, the export called
// with the options' arguments, then (options.keepPoints) the input's small bright points
// kept (zvenhlib/points/point_keeper.h). Returns the export's result (1 done);
// *engineSeconds, when given, the export's own time.
int denoiseImage(const CliOptions& options, zvhost::HostImage& image, Hu4NoiseEstimate noise,
                 ProgressInfo* progress, double* engineSeconds = nullptr);

}  // namespace zvhushel
