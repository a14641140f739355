// Settings of the sharpening drivers and their checks.
#include "drivers/sharpen_settings.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "zvutils/export_settings.h"

namespace drivers {
namespace {

constexpr float kMinEpsilon = 1e-5f;
constexpr int kMinSide = 7;

// The bound rejects finite doubles that float cannot hold: 1e39 passes isfinite but exceeds
// FLT_MAX, and narrowing it in applyTo would be undefined.
bool storable(double v) { return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX); }

}  // namespace

bool SharpenSettings::usable() const {
  for (double v : {amount, epsilon, sigmaX, sigmaY, edgeGain, chromaBlurSigmaX, chromaBlurSigmaY, guideSigmaX,
                   guideSigmaY, guideWeight})
    if (!storable(v)) return false;
  // Gains far beyond any sharpening only drive the luma to black and white.
  return std::fabs(amount) <= zv::kGainLimit && std::fabs(edgeGain) <= zv::kGainLimit;
}

void SharpenSettings::applyTo(EnhEdge& e) const {
  e.offset = float(amount);
  // Negative values are raised as well: -0.5 ends as 1e-5.
  e.eps = std::fmax(float(epsilon), kMinEpsilon);
  e.sigmaX = float(sigmaX);
  e.sigmaY = float(sigmaY);
  e.gain = float(edgeGain);
  e.chromaSigmaX = float(chromaBlurSigmaX);
  e.chromaSigmaY = float(chromaBlurSigmaY);
  e.chromaShiftX = chromaShiftX;
  e.chromaShiftY = chromaShiftY;
  e.corrSigmaX = float(guideSigmaX);
  e.corrSigmaY = float(guideSigmaY);
  e.corrThreshold = float(guideWeight);
}

bool SharpenSettings::tooSmall(int width, int height) const {
  if (width < kMinSide || height < kMinSide) return true;
  // Compares the sigmas as narrowed by applyTo, so a setting of exactly 0.4 counts as above the
  // limit: as a float it is about 0.400000006. One sigma above it brings in the size check for
  // both directions.
  if (double(float(guideSigmaX)) > 0.4 || double(float(guideSigmaY)) > 0.4) {
    const int rx = EnhEdge::correctionRadius(float(guideSigmaX));
    const int ry = EnhEdge::correctionRadius(float(guideSigmaY));
    // Equality is refused too: with a radius of 5, a side of 10 is too small and 11 passes.
    if (width <= 2 * rx || height <= 2 * ry) return true;
  }
  return false;
}

SharpenSettings upscaleSharpenSettings(double amount, double sigma, double edgeGain) {
  SharpenSettings s;
  s.amount = amount;
  s.epsilon = 0.0001;
  s.sigmaX = s.sigmaY = sigma;
  s.edgeGain = edgeGain;
  s.chromaBlurSigmaX = s.chromaBlurSigmaY = 1.0;
  s.chromaShiftX = s.chromaShiftY = 0;
  // Above the 0.4 limit in tooSmall, so these settings always bring in its radius check.
  s.guideSigmaX = s.guideSigmaY = 1.5;
  s.guideWeight = 0.5;
  return s;
}

}  // namespace drivers
