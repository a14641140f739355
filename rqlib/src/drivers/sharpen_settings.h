// The settings of the edge-enhancing sharpening drivers, in the order the drivers take
// them, and how they configure one edge enhancer. Also the frame sizes the enhancer
// cannot work on: the drivers hand such frames back untouched.
#pragma once

#include "imgbuf/enh_edge.h"

namespace drivers {

struct SharpenSettings {
  double amount = 1.0;  // gain of the luma high-pass everywhere
  double epsilon = 0.01;
  double sigmaX = 1.5, sigmaY = 1.5;
  double edgeGain = 0.0;  // gain of the high-pass in proportion to the local edge measure
  double chromaBlurSigmaX = 0.0, chromaBlurSigmaY = 0.0;
  int chromaShiftX = 0, chromaShiftY = 0;
  double guideSigmaX = 0.0, guideSigmaY = 0.0;
  double guideWeight = 0.0;  // luma high-pass below which the chroma correction is undone

  // Every value finite and within float range (what the enhancer can be given), the
  // amount and the edge gain within -100..100.
  bool usable() const;
  // Stores the settings in the enhancer, narrowed to float. An epsilon below 1e-5 is
  // raised to it: the enhancer divides by the local range plus epsilon, and a flat area
  // with 0 would give 0 / 0.
  void applyTo(EnhEdge& enhancer) const;
  // True when planes of w x h are too small for what these settings switch on: the 7-tap
  // luma filters need 7 x 7, the chroma correction more than twice its radii.
  bool tooSmall(int width, int height) const;
};

// The settings the single-frame 2x drivers sharpen with: `amount`, sigma for both
// directions, `edgeGain`, epsilon 1e-4, chroma blur 1.0, no shift, guide sigmas 1.5 and
// guide threshold 0.5.
SharpenSettings upscaleSharpenSettings(double amount, double sigma, double edgeGain);

}  // namespace drivers
