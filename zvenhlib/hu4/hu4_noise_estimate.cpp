// Noise estimate of a host image: the green plane of a point-sampled copy gives the
// noise model; a normaliser built from it turns the copy into Y, U, V planes, whose
// noise in the flat mid-tones, scaled back by the normaliser's gain, is the estimate.
#include "zvenhlib/hu4/hu4_noise_estimate.h"

#include <memory>

#include "zvenhlib/hu4/hu4_decimate.h"
#include "zvenhlib/hu4/noise_band_estimator.h"
#include "zvenhlib/hu4/noise_levels.h"
#include "zvutils/noise_normalize.h"

namespace {

constexpr float kUnit = 0.000030518509f;  // 1 / 32767
constexpr int kFactor = 4;

// One channel of the copy, or a 16-bit plane, on the 0..1 scale.
void toUnitPlane(const DecimatedImage& dec, int channel, GIMG<float>& out) {
#pragma omp parallel for schedule(static)
  for (int y = 0; y < dec.height; ++y) {
    const short* s = dec.row(y) + channel;
    float* d = out.row(y);
    for (int x = 0; x < dec.width; ++x) d[x] = float(s[3 * x]) * kUnit;
  }
}

void toUnitPlane(const GIMG<short>& plane, GIMG<float>& out) {
#pragma omp parallel for schedule(static)
  for (int y = 0; y < plane.roiHeight; ++y) {
    const short* s = plane.row(y);
    float* d = out.row(y);
    for (int x = 0; x < plane.roiWidth; ++x) d[x] = float(s[x]) * kUnit;
  }
}

}  // namespace

int estimateHu4Noise(const PSImage& image, Hu4NoiseEstimate& out, Hu4NoiseModel* model) {
  DecimatedImage dec;
  if (hu4DecPSImage(image, kFactor, dec) != 1) return 0;
  const int w = dec.width, h = dec.height;

  GIMG<float> f0(w, h);
  toUnitPlane(dec, 1, f0);
  float black = 0, mid = 0, white = 0;
  estimateNoiseLevels(f0, &black, &mid, &white);

  zv::NoiseNormalizerTables tables;
  NoiseNormalizer& n = tables.normalizer();
  const float gain = setup(n, black, mid, white, 0.95f);
  const float q = gain / (1e-9f + mid);

  // The copy is already capped at 32767, the normalised planes have no margin.
  std::unique_ptr<GIMG<short>> yuv[3];
  for (auto& p : yuv) p = std::make_unique<GIMG<short>>(w, h);
  GIMG<short>* const planes[3] = {yuv[0].get(), yuv[1].get(), yuv[2].get()};
  const NoiseNormalizer* const ns[3] = {&n, &n, &n};
  zvRGBToYUV(reinterpret_cast<const unsigned short*>(dec.pixels.data()), dec.rowBytes, w, h, planes, ns);

  GIMG<float> f1(w, h), f2(w, h);
  toUnitPlane(*yuv[0], f0);
  toUnitPlane(*yuv[1], f1);
  toUnitPlane(*yuv[2], f2);
  for (auto& p : yuv) p.reset();

  NoiseBandEstimator e(0.1f, 0.15f, 0.85f);
  const GIMG<float>* const unit[3] = {&f0, &f1, &f2};
  float s[3];
  e.estimate3(unit, s);

  const float j = 1.0f / (1e-11f + q);
  out.sigmaY = s[0] / j;
  out.sigmaU = s[1] / j;
  out.sigmaV = s[2] / j;
  out.sigmaBlack = black * out.sigmaY / (1e-7f + mid);
  out.sigmaWhite = white * out.sigmaY / (1e-7f + mid);
  out.tableBlend = 0.3f;
  if (model) *model = {black, mid, white, gain};
  return 1;
}
