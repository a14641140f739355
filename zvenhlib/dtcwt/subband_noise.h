// The shrinkage threshold a subband's own noise supports: BayesShrink's sigma_n^2 / sigma_s,
// with the noise sigma_n read from the subband's quietest windows and the signal sigma_s
// from what its energy holds beyond that noise. A subband that is mostly noise supports
// any threshold; one whose signal stands far above its noise supports only a small one, so
// that a threshold capped by it removes noise and leaves the subband's signal.
#pragma once

#include <limits>

#include "zvutils/img.h"

namespace dtcwt_detail {

// The threshold for subband magnitudes `magnitude` (of complex coefficients: each part
// carries noise of sigma_n): infinity when the subband is all noise as far as its
// energy shows; 0 when it has fewer than 16 windows to read its noise from (no evidence,
// no removal). Windows are 4 x 4 (2 x 2 in a subband under 32 a side); the noise is their
// tenth-lowest mean energy over the quantile that Gaussian noise gives it, or less where
// the quietest windows lie below what that noise would let them (a subband whose signal
// leaves fewer than a tenth of its windows quiet).
float subbandNoiseThreshold(const GIMG<float>& magnitude);

inline constexpr float kNoNoiseCap = std::numeric_limits<float>::infinity();

}  // namespace dtcwt_detail
