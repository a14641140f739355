// Edge enhancer: sharpens luma with a gain that depends on where each pixel lies inside
// its local 3 x 3 range (steepest in the middle of an edge's transition, plain at its
// ends), optionally blurs and shifts the two chroma planes, and re-aligns chroma with
// luma edges by taking each pixel's chroma from the neighbour whose smoothed luma best
// matches the pixel's own. One class for the JPEG-artefact engine and the video library.
//
// Field names are the video library's; the JPEG-artefact engine's names are given in
// the comments (gain2 = gain, gain1 = offset, G/D/R = base/detail/weight, width/height =
// workWidth/workHeight, corrSigma1/2 = corrSigmaX/Y, chromaBlurX/Y = chromaSigmaX/Y,
// shiftX/Y = chromaShiftX/Y).
#pragma once

#include "img_buf.h"

class EnhEdge {
public:
  using Plane = ImgBuf<float, 1>;

  // The chroma correction's settings as one record (in the order of the fields).
  struct Correction {
    float corrSigmaX, corrSigmaY, corrThreshold;
  };

  float sigmaX, sigmaY;  // Gaussian sigmas of the luma smoothing; the range uses twice these
  float eps;             // added to the smoothed local range before dividing (at least 1e-5)
  float gain = 0.0f;     // gain2: adaptive gain on the relative position in the range
  float limit = 1000.0f; // below 99: cap on gain x weight; otherwise no cap
  float offset = 1.0f;   // gain1: base gain of the luma high-pass
  double scaleX, scaleY; // resampling factors of the luma stage
  int workWidth = 0, workHeight = 0;  // width, height: size of the luma work planes
  Plane base;    // G: smoothed luma of the last enhanceLuma
  Plane detail;  // D = luma - G
  Plane weight;  // R = min(max - luma, luma - min) / (smoothed range + eps)
  // The owner sets these before process (the defaults switch every chroma step off).
  float corrSigmaX = 0.0f, corrSigmaY = 0.0f;  // corrSigma1/2: chroma correction sigmas and radii
  float corrThreshold = 0.0f;                  // luma high-pass magnitude below which it is undone
  float chromaSigmaX = 0.0f, chromaSigmaY = 0.0f;  // chromaBlurX/Y: chroma blur sigmas
  int chromaShiftX = 0, chromaShiftY = 0;          // shiftX/Y: chroma displacement, clamped to -7..7

  // eps below 1e-5 (or not a number) becomes 1e-5.
  EnhEdge(float sigmaX, float sigmaY, float eps, double scaleX, double scaleY);
  virtual ~EnhEdge();
  EnhEdge(const EnhEdge&) = delete;
  EnhEdge& operator=(const EnhEdge&) = delete;

  // Enhances Y, C1 and C2 (one size) in place: luma when offset or gain is above 1 or a
  // sigma above 0.45, then chroma blur, chroma shift and chroma correction as
  // configured. When the luma stage resamples Y to another size the chroma correction is
  // skipped (it would compare planes of different sizes). Returns 1.
  int process(Plane& y, Plane& c1, Plane& c2);
  // out (resized to the work size) = base + detail x (offset + min(gain x weight, limit)),
  // with base, detail and weight kept for recombine. A work size under 7 x 7 (no
  // interior for the filters) comes back unchanged. Returns 1.
  int enhanceLuma(const Plane& in, Plane& out);
  // The last step of enhanceLuma again with the current gain, limit and offset. Returns 1.
  int recombine(Plane& out);
  // o1, o2 (resized to Y's size) = c1, c2 with every pixel of the interior (outside a band
  // of rx columns and ry rows, r = min(trunc(sigma + 0.4), 6)) taken from the offset
  // within the radii whose smoothed luma, weighted by distance, best matches the pixel's
  // luma; pixels whose luma high-pass is below the threshold keep their own. Returns 1.
  int correctChroma(const Correction& p, const Plane& y, const Plane& c1, const Plane& c2, Plane& o1, Plane& o2);

  // Search radius of the chroma correction for one sigma: min(trunc(sigma + 0.4), 6), at
  // least 0 (5.6 and above give 6).
  static int correctionRadius(float sigma);

private:
  // Work planes of enhanceLuma, kept between calls: an enhancer run on one size after
  // another allocates (and the system faults in) its planes once. Every call rewrites all
  // of their samples before reading them.
  Plane scratch_, max_, min_, range_, smoothedRange_;
};
