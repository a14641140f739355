// Library-local behaviour switches of the image buffer library.
// The first-revision engines and the video library agree on the image records but
// differ in two small rules; each engine library installs its record once when it is
// loaded, the filters read it once per call (never per pixel).
#pragma once

struct ImgBufRevision {
  // Sigma skip test: false compares the float sigma with 0.4f (0.4f itself is skipped),
  // true widens it to double and compares with 0.4 (0.4f is filtered).
  bool sigmaTestInDouble;
  // Gain cap of the 8-bit unsharp masks, in 1/32 steps (255 or 256).
  int maxGain8u;
};

inline constexpr ImgBufRevision kImgBufRev1{false, 255};
inline constexpr ImgBufRevision kImgBufVideo{true, 256};

// Installs the record of the library that links this code (default: kImgBufRev1).
void setImgBufRevision(const ImgBufRevision& revision);
ImgBufRevision imgBufRevision();

// True when a direction with this sigma is filtered (above the 0.4 skip threshold).
inline bool sigmaFilters(float sigma, const ImgBufRevision& revision) {
  return revision.sigmaTestInDouble ? static_cast<double>(sigma) > 0.4 : sigma > 0.4f;
}
