// Small coloured points through the noise-reduction driver's defaults: points of one to
// three pixels on black and Gaussian spots on a faint sky, in saturated, pale and dim
// colours, with noise from light to strong, keep most of their colour and light, and the
// field comes out cleaner than it went in.
#include <gtest/gtest.h>

#include <cstdio>

#include "imageio/host_image.h"
#include "testkit/star_field.h"
#include "tests/support/param_names.h"
#include "tools/hushel_cli/driver_run.h"
#include "tools/hushel_cli/host_noise.h"

namespace {

enum class Colours { All, Saturated, Pale, Dim };

std::vector<zvtest::StarColour> coloursOf(Colours c) {
  switch (c) {
    case Colours::Saturated: return {{255, 40, 20}, {30, 60, 255}, {40, 230, 60}, {230, 40, 230}};
    case Colours::Pale: return {{255, 180, 170}, {170, 190, 255}, {240, 240, 170}};
    case Colours::Dim: return {{120, 50, 30}, {40, 60, 140}, {60, 110, 50}};
    case Colours::All: break;
  }
  return zvtest::starColours();
}

struct StarCase {
  const char* name;
  int size;  // 1..3: squares on black; 0: Gaussian spots on a sky
  Colours colours;
  double sigma;  // added noise, of 255
  int spacing = 16;  // pixels between neighbouring points
  int bytesPerChannel = 1;
  unsigned seed = 3;         // of the noise
  double minimumGain = 0.0;  // dB of the result over the noisy field, against the clean one
};

class DriverStars : public ::testing::TestWithParam<StarCase> {};

TEST_P(DriverStars, KeepTheirColourAndLight) {
  const StarCase& c = GetParam();
  zvtest::StarFieldSettings settings;
  settings.size = c.size;
  settings.sky = c.size == 0;
  settings.colours = coloursOf(c.colours);
  settings.spacing = c.spacing;
  const zvtest::StarField field = zvtest::drawStarField(settings);
  zvhost::HostImage image = field.image;
  if (c.bytesPerChannel == 2) zvhost::changeDepth(&image, 2);
  zvhushel::addHostNoise(image.pixels.data(), image.rowBytes(), image.width, image.height, image.bytesPerChannel,
                         c.sigma, c.seed);
  zvhost::HostImage clean = field.image;
  if (c.bytesPerChannel == 2) zvhost::changeDepth(&clean, 2);
  const double before = zvhushel::psnrOf(image, clean);
  zvhushel::CliOptions options;  // the driver's defaults
  Hu4NoiseEstimate noise{};
  bool refined = false;
  ASSERT_TRUE(zvhushel::measureImageNoise(options, image, &noise, &refined));
  ProgressInfo progress{};
  ASSERT_EQ(zvhushel::denoiseImage(options, image, noise, &progress), 1);
  const zvtest::StarsKept kept = zvtest::starsKept(field, image);
  const double after = zvhushel::psnrOf(image, clean);
  std::printf("[ measured ] %s: saturation %.3f, light %.3f kept; %.2f dB -> %.2f dB\n", c.name, kept.saturation,
              kept.light, before, after);
  EXPECT_GT(after - before, c.minimumGain);
  EXPECT_GE(kept.saturation, 0.8);
  EXPECT_GE(kept.light, 0.8);
  // Nor is a point made brighter or more colourful than it was by more than the noise.
  EXPECT_LE(kept.light, 1.25);
}

// At sigma 2 the engine's floor on the field costs more than the noise it takes (45.0 ->
// 43.8 dB). At sigma 15 the engine's estimate of one-pixel stars on black finds, for some
// noise, no flat sample in its band and reads no noise: the field came back as noisy as it
// went in (27.6 dB); now 33.9 dB (8 or 16 bits; 34.1 dB with noise seed 5, which read none
// either).
INSTANTIATE_TEST_SUITE_P(
    Fields, DriverStars,
    ::testing::Values(StarCase{"onePixelSigma5", 1, Colours::All, 5.0}, StarCase{"twoPixelsSigma5", 2, Colours::All, 5.0},
                      StarCase{"threePixelsSigma5", 3, Colours::All, 5.0}, StarCase{"spotsOnSkySigma5", 0, Colours::All, 5.0},
                      StarCase{.name = "onePixelSaturatedSigma2", .size = 1, .colours = Colours::Saturated, .sigma = 2.0,
                               .minimumGain = -1.5},
                      StarCase{"twoPixelsPaleSigma5", 2, Colours::Pale, 5.0},
                      StarCase{"onePixelDimSigma5", 1, Colours::Dim, 5.0},
                      StarCase{"twoPixelsSigma10", 2, Colours::All, 10.0},
                      StarCase{"spotsOnSkySaturatedSigma10", 0, Colours::Saturated, 10.0},
                      StarCase{"threePixelsDimSigma10", 3, Colours::Dim, 10.0},
                      StarCase{"onePixelDenseSigma5", 1, Colours::All, 5.0, 8},
                      StarCase{"spotsOnSkyDenseSigma5", 0, Colours::All, 5.0, 10},
                      StarCase{"twoPixels16BitSigma5", 2, Colours::All, 5.0, 16, 2},
                      StarCase{.name = "onePixelSigma15", .size = 1, .colours = Colours::All, .sigma = 15.0, .seed = 2,
                               .minimumGain = 4.5}),
    zvtest::ParamName());

}  // namespace
