// The luma path of the layered 3-D DCT noise reduction (the four layers over plane 0 alone,
// thresholds 2.5 K for the true noise K) against a plain sliding 8x8 DCT hard threshold of the
// same noisy plane at 2.7 K. The layers' per-level tables follow the noise each pyramid band
// keeps, so the two end within a few tenths of a dB of each other on photographs; a noise
// level on another scale, thresholds applied to the wrong band or a broken aggregation costs
// the layers a dB or more against the reference.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/support/normalised_photo.h"
#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"
#include "tests/support/sliding_dct.h"
#include "zvenhlib/dct3d/denoise3dct.h"

namespace {

constexpr double kPeak = 32767.0;
constexpr int kCropW = 384, kCropH = 288;
constexpr int kFrame = 16;  // edge samples left out of the scores (each method pads differently)

struct ReferenceCase {
  const char* name;
  const char* photo;
  int x0, y0;
  float sigma;         // on the 8-bit scale
  double floorMargin;  // layers minus reference, dB
};

// PSNR of the crop's interior.
double interiorPsnr(const GIMG<short>& a, const GIMG<short>& b) {
  const int w = a.roiWidth - 2 * kFrame, h = a.roiHeight - 2 * kFrame;
  GIMG<short> va(w, h, const_cast<short*>(a.row(kFrame)) + kFrame, a.step);
  GIMG<short> vb(w, h, const_cast<short*>(b.row(kFrame)) + kFrame, b.step);
  return zvtest::psnr(va, vb, kPeak);
}

class LumaLayersReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(LumaLayersReference, LayersComeNearASlidingDctThreshold) {
  const ReferenceCase& c = GetParam();
  const zvtest::NormalisedPlanes clean = zvtest::normalisedPhoto(c.photo, c.x0, c.y0, kCropW, kCropH);
  auto noisy = zvtest::copyPlane(*clean.planes[0]);
  zvtest::addGaussianNoise(*noisy, c.sigma * 128.0f, 40u + unsigned(c.sigma));
  const float k = c.sigma * 128.0f / 32768.0f;  // the noise on the layers' tile scale

  const auto reference = zvtest::slidingDctThreshold(*noisy, 2.7 * c.sigma * 128.0);

  Denoise3DCT d;
  const float strength[4] = {2.5f * k, 2.5f * k, 2.5f * k, 2.5f * k};
  const float planeSigma[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  d.setup(true, 0.3f, strength, planeSigma, 0.0f, 0.0f, 0.0f);
  auto layers = zvtest::copyPlane(*noisy);
  ASSERT_EQ(d.addPlane(layers.get()), 0);
  ASSERT_EQ(d.run(), 0);

  const double input = interiorPsnr(*noisy, *clean.planes[0]);
  const double ref = interiorPsnr(*reference, *clean.planes[0]);
  const double ours = interiorPsnr(*layers, *clean.planes[0]);
  std::printf("[ measured ] %s: noisy %.2f dB, sliding DCT %.2f dB, layers %.2f dB (margin %+.2f)\n", c.name, input,
              ref, ours, ours - ref);
  EXPECT_GT(ref - input, 3.0);  // the reference itself denoises
  EXPECT_GT(ours - ref, c.floorMargin);
}

// Measured margins -0.30, -0.25, -0.34, -0.40 dB; the randomised kd-trees move them by up to
// 0.05 dB from run to run, so the floors keep 0.1 dB of room (a noise level off by a factor
// 1.41 either way: -0.6 to -2.9 dB).
INSTANTIATE_TEST_SUITE_P(Photos, LumaLayersReference,
                         ::testing::Values(ReferenceCase{"chelsea_sigma10", "chelsea.png", 33, 6, 10.0f, -0.45},
                                           ReferenceCase{"chelsea_sigma25", "chelsea.png", 33, 6, 25.0f, -0.36},
                                           ReferenceCase{"astronaut_sigma10", "astronaut.png", 64, 112, 10.0f, -0.45},
                                           ReferenceCase{"astronaut_sigma25", "astronaut.png", 64, 112, 25.0f, -0.52}),
                         zvtest::ParamName());

}  // namespace
