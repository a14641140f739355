// The noise of a clip, measured where the user gives the temporal filters no sigma: the
// luma noise of each of the first frames on its quietest blocks (the diagonal detail of 2 x 2
// cells, with the pixels whose noise is cut off at black or white left out), the median over
// the frames, in the frames' sample units (8-bit levels, or 16-bit samples).
#pragma once

#include <vector>

#include "tools/video/rgb_frame.h"

namespace zvvideo {

// Standard deviation of the luma noise of the frames (at least one, all of one depth);
// 0 for frames too small to be measured (no 16 x 16 block).
double measureClipNoise(const std::vector<const RgbFrame*>& frames);

// The temporal filters' sigma for noise of that standard deviation (8-bit levels), for the
// recursive filter (tempfilt) or the candidate filters: 0, the frames left as they are,
// where the noise is too low for filtering to gain on the input.
double filterSigmaFor(double noise, bool recursiveFilter);

}  // namespace zvvideo
