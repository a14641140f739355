// The JPEG-artefact program's settings through the real engine library: what "Color Noise"
// does to a photograph with colour noise, the first run's settings against the driver's
// defaults on JPEGs, and the 1:1 preview of a region against the
// final pass over the whole image, wherever the view starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <random>
#include <utility>
#include <vector>

#include "frontends/koblet/koblet_preview_region.h"
#include "frontends/koblet/koblet_window.h"
#include "testkit/fine_colour_noise.h"
#include "tests/support/grey_noise.h"
#include "tests/support/host_photo.h"
#include "tests/support/param_names.h"
#include "tools/koblet_cli/jpeg_input.h"
#include "tools/koblet_cli/koblet_options.h"
#include "zvenhlib/jpeg/jpeg_round_trip.h"

namespace {

class KobletRealEngine : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ZvEngineSpec spec = koblet::jpegArtefactEngineSpec();
    spec.searchFolders = {QStringLiteral(ZV_KOBLET_ENGINE_DIR)};
    spec.useLoaderPath = false;
    holder_ = std::make_unique<ZvImProc>(spec);
  }
  static void TearDownTestSuite() { holder_.reset(); }

  // zvEnhJpegRGB from src into dst with the window's arguments for r.
  static int filter(const HostPicture& src, HostPicture& dst, const koblet::Record& r) {
    auto engine = holder_->entry<koblet::ZvEnhJpegRGBFn>("zvEnhJpegRGB");
    EXPECT_NE(engine, nullptr);
    if (!engine) return -1;
    PSJob job = psJobFor(src, dst);
    const koblet::EngineArguments a = koblet::engineArgumentsFor(r);
    return engine(&job, a.strength, a.subsampling, a.lumaShrink, a.lumaScale, a.edgeGain1, a.radius, a.edgeGain2,
                  a.guideShrink, a.chroma1Shrink, a.chroma2Shrink, a.chromaScale, a.chromaRadius, a.chromaThreshold,
                  a.saturation, a.grain);
  }

  static inline std::unique_ptr<ZvImProc> holder_;
};

using zvtest::chromaOf;
using zvtest::lumaOf;

// RMS distance of the colour differences of a from those of b.
double chromaError(const HostPicture& a, const HostPicture& b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      double cb1, cr1, cb2, cr2;
      chromaOf(a, x, y, &cb1, &cr1);
      chromaOf(b, x, y, &cb2, &cr2);
      sum += (cb1 - cb2) * (cb1 - cb2) + (cr1 - cr2) * (cr1 - cr2);
    }
  return std::sqrt(sum / (double(a.width) * a.height));
}

// A sample of 8 bits for v, rounded and clamped.
unsigned levelOf(double v) { return unsigned(std::clamp(std::lround(v), 0L, 255L)); }

// Colour noise of sigma levels on red and blue, green moved so that the luma stays; each
// draw covers a square of grain x grain pixels (a camera's colour noise is blotchy).
HostPicture withColourNoise(const HostPicture& clean, double sigma, unsigned seed, int grain = 1) {
  HostPicture noisy = clean;
  std::mt19937 rng(seed);
  std::normal_distribution<double> n(0.0, sigma);
  const int across = (clean.width + grain - 1) / grain, down = (clean.height + grain - 1) / grain;
  std::vector<double> draws(std::size_t(across) * down * 2);
  for (double& d : draws) d = n(rng);
  for (int y = 0; y < clean.height; ++y)
    for (int x = 0; x < clean.width; ++x) {
      const std::size_t at = 2 * (std::size_t(y / grain) * across + std::size_t(x / grain));
      const double dr = draws[at], db = draws[at + 1], dg = -(0.299 * dr + 0.114 * db) / 0.587;
      noisy.set(x, y, 0, levelOf(clean.sample(x, y, 0) + dr));
      noisy.set(x, y, 1, levelOf(clean.sample(x, y, 1) + dg));
      noisy.set(x, y, 2, levelOf(clean.sample(x, y, 2) + db));
    }
  return noisy;
}

// Grey noise of sigma levels on an 8-bit picture (tests/support/grey_noise.h).
HostPicture withGreyNoise(const HostPicture& clean, double sigma, unsigned seed) {
  HostPicture noisy = clean;
  zvtest::addGreyNoise(noisy.bytes.data(), std::size_t(noisy.rowBytes), noisy.width, noisy.height, sigma, seed);
  return noisy;
}

// Noise of sigma levels drawn for each sample (a noisy photograph: luma and colour alike).
HostPicture withSampleNoise(const HostPicture& clean, double sigma, unsigned seed) {
  HostPicture noisy = clean;
  std::mt19937 rng(seed);
  std::normal_distribution<double> n(0.0, sigma);
  for (int y = 0; y < clean.height; ++y)
    for (int x = 0; x < clean.width; ++x)
      for (int c = 0; c < 3; ++c) noisy.set(x, y, c, levelOf(clean.sample(x, y, c) + n(rng)));
  return noisy;
}

// Each sample of a dark photograph a count of photons of which 150 make full scale: the
// shot noise of a dark exposure.
HostPicture withShotNoise(const HostPicture& dark, unsigned seed) {
  constexpr double kFullScale = 150.0;
  HostPicture noisy = dark;
  std::mt19937 rng(seed);
  for (int y = 0; y < dark.height; ++y)
    for (int x = 0; x < dark.width; ++x)
      for (int c = 0; c < 3; ++c) {
        std::poisson_distribution<int> photons(dark.sample(x, y, c) / 255.0 * kFullScale);
        noisy.set(x, y, c, levelOf(photons(rng) * 255.0 / kFullScale));
      }
  return noisy;
}

// More "Color Noise" removes more of it: the colour of the result comes closer to the
// clean photograph's at every step of the slider (without the re-compression, whose 4:2:0
// coding already takes most of such noise). Light noise is gone by the slider's middle;
// from there the top takes a little of the photograph's own colour as well, so its step
// may leave about as much as the middle.
struct ColourNoiseCase {
  const char* name;
  double artefacts;  // "Reduce Artifacts"
  double sigma;      // of the colour noise, levels
  double stepGain;   // each step of the slider leaves at most this share of the error
};

class KobletColourNoise : public KobletRealEngine, public ::testing::WithParamInterface<ColourNoiseCase> {};

TEST_P(KobletColourNoise, TheFurtherItIsRaisedTheCloserTheColourComesToTheCleanPhotograph) {
  const ColourNoiseCase& c = GetParam();
  const HostPicture clean = loadHostPhoto("chelsea.png", PS_RGB8, 40, 20, 320, 240);
  ASSERT_EQ(clean.width, 320);
  const HostPicture noisy = withColourNoise(clean, c.sigma, 5);
  double previous = 0;
  HostPicture last(clean.type, clean.width, clean.height);
  std::printf("[ measured ] colour error of the input %.3f", chromaError(noisy, clean));
  for (double colourNoise : {0.0, 0.5, 1.0}) {
    koblet::Record r = koblet::Record::defaults();
    r.setValue("mdj_", c.artefacts);
    r.setValue("acb_", colourNoise);
    HostPicture out(clean.type, clean.width, clean.height);
    ASSERT_EQ(filter(noisy, out, r), 1);
    const double error = chromaError(out, clean);
    std::printf(", acb_=%.1f %.3f", colourNoise, error);
    if (colourNoise > 0) {
      EXPECT_LE(error, c.stepGain * previous) << "acb_=" << colourNoise;
      EXPECT_NE(out.bytes, last.bytes) << "acb_=" << colourNoise << " changes nothing";
    }
    previous = error;
    last = out;
  }
  std::printf("\n");
}

INSTANTIATE_TEST_SUITE_P(Settings, KobletColourNoise,
                         ::testing::Values(ColourNoiseCase{"noRecompressionLightNoise", 0.0, 4.0, 1.02},
                                           ColourNoiseCase{"noRecompressionHeavyNoise", 0.0, 8.0, 0.9}),
                         zvtest::ParamName());

// A picture as the driver's image, and back.
zvhost::HostImage hostImageOf(const HostPicture& p) {
  zvhost::HostImage image;
  image.allocate(p.width, p.height, 1);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) image.setSample(x, y, c, p.sample(x, y, c));
  return image;
}

// The picture after a 4:2:0 JPEG of this quality (libjpeg, as a camera or web page codes it).
HostPicture asJpeg(const HostPicture& p, int quality) {
  zvhost::HostImage image = hostImageOf(p);
  std::string error;
  EXPECT_TRUE(zvkoblet::compressAsJpeg(&image, quality, nullptr, &error)) << error;
  HostPicture out(p.type, p.width, p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) out.set(x, y, c, image.sample(x, y, c));
  return out;
}

// The picture after a JPEG of this quality and chroma subsampling (0: 4:4:4, 2: 4:2:0).
HostPicture asJpeg(const HostPicture& p, int quality, int subsampling) {
  if (subsampling == 2) return asJpeg(p, quality);
  const int rowBytes = 3 * p.width;
  std::vector<unsigned char> rgb(std::size_t(rowBytes) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) rgb[std::size_t(y) * rowBytes + 3 * x + c] = (unsigned char)p.sample(x, y, c);
  std::vector<unsigned char> buffer(jpegStreamBufferSize(rowBytes, p.height));
  EXPECT_TRUE(jpegRoundTrip(rgb.data(), rowBytes, p.width, p.height, buffer.data(), buffer.size(), true, subsampling,
                            quality));
  HostPicture out(p.type, p.width, p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) out.set(x, y, c, rgb[std::size_t(y) * rowBytes + 3 * x + c]);
  return out;
}

using FineColourNoise = zvtest::FineColourNoise<HostPicture>;

// RMS distance of the luma of a from that of b, in levels.
double lumaError(const HostPicture& a, const HostPicture& b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const double d = lumaOf(a, x, y) - lumaOf(b, x, y);
      sum += d * d;
    }
  return std::sqrt(sum / (double(a.width) * a.height));
}

// Neither noise slider adds fine colour noise: on quality-30 JPEGs of photograph crops,
// plain, with white colour noise (which the JPEG's 4:2:0 coding mostly takes itself), with
// blotchy colour noise (which it keeps) and with grey noise, no setting above 0 leaves
// more of it than 0; nor on 4:4:4 JPEGs, which keep the photograph's own fine colour, and
// on small photographs (the whole photograph shrunk, a tile or less). "Color Noise" takes it
// away as it rises, each step about as much as the one before or less; "Luma Noise" (with
// "Color Noise" at 0) leaves the colour be and, on the grey noise, brings the luma closer to
// the photograph's at each step or as close (without grey noise it takes the photograph's
// own fine luma). The measure counts the photograph's own fine colour that a removal takes
// as error too, so where there is little noise left to take the settings stay within
// kAboveZero of 0. The sliders' tops are the driver's thresholds of 0.1. With "Reduce
// Artifacts" off "Color Noise" is the only removal of the noise a JPEG keeps: on noisy
// JPEGs its top then leaves at most a given share of what 0 leaves.
constexpr double kAboveZero = 1.01;

struct SweepCrop {
  const char* name;
  const char* file;
  int x, y;
  int width = 256, height = 192;
  bool shrunk = false;  // the whole photograph shrunk to width x height, not a crop at (x, y)
};

// The JPEG the sliders work on.
struct SweepCoding {
  const char* name;
  int quality;
  int subsampling;  // 2: 4:2:0, 0: 4:4:4
};

struct SweepNoise {
  const char* name;
  double sigma;      // of colour noise added before the coding, levels
  int grain;         // pixels of each colour noise draw, across and down
  double lumaSigma;  // of grey noise added before the coding, levels
  double sampleSigma = 0.0;  // of noise drawn for every sample (a noisy photograph), levels
  double light = 1.0;        // below 1: the photograph darkened to this share, with shot noise
};

// "Reduce Artifacts", and the share of the measure at 0 that the slider's top leaves at most.
struct SweepArtefacts {
  const char* name;
  double strength;
  double topLeaves = kAboveZero;
};

// One noise slider's sweep, from 0; the other slider stays at 0.
struct SweepSlider {
  const char* name;
  const char* code;
  std::vector<double> settings;
  bool removesColour;  // each step leaves about as much fine colour noise as the one before or less
  bool removesLuma;    // each step leaves about as much luma error as the one before or less
};

using SweepCase = std::tuple<SweepCrop, SweepNoise, SweepSlider, SweepCoding, SweepArtefacts>;

// The clean photograph of a sweep: as it is, or darkened to noise.light of its light.
HostPicture sweepPhotograph(const SweepCrop& crop, const SweepNoise& noise) {
  HostPicture p = crop.shrunk ? shrunkHostPhoto(crop.file, PS_RGB8, crop.width, crop.height)
                              : loadHostPhoto(crop.file, PS_RGB8, crop.x, crop.y, crop.width, crop.height);
  if (noise.light < 1.0)
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        for (int c = 0; c < 3; ++c) p.set(x, y, c, levelOf(noise.light * p.sample(x, y, c)));
  return p;
}

// The noisy photograph before the coding.
HostPicture sweepNoisy(const HostPicture& clean, const SweepNoise& noise) {
  HostPicture noisy = noise.sigma > 0 ? withColourNoise(clean, noise.sigma, 3, noise.grain) : clean;
  if (noise.lumaSigma > 0) noisy = withGreyNoise(noisy, noise.lumaSigma, 5);
  if (noise.sampleSigma > 0) noisy = withSampleNoise(noisy, noise.sampleSigma, 7);
  if (noise.light < 1.0) noisy = withShotNoise(noisy, 9);
  return noisy;
}

class KobletColourNoiseSweep : public KobletRealEngine, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(KobletColourNoiseSweep, NoSettingAboveZeroLeavesMoreFineColourNoiseThanZero) {
  const auto& [crop, noise, slider, coding, artefacts] = GetParam();
  const HostPicture clean = sweepPhotograph(crop, noise);
  ASSERT_EQ(clean.width, crop.width);
  ASSERT_EQ(clean.height, crop.height);
  const HostPicture jpeg = asJpeg(sweepNoisy(clean, noise), coding.quality, coding.subsampling);
  const FineColourNoise measure(clean);
  std::vector<double> left, luma;
  for (double setting : slider.settings) {
    koblet::Record r = koblet::Record::defaults();
    r.setValue("mdj_", artefacts.strength);
    r.setValue(slider.code, setting);
    HostPicture out(clean.type, clean.width, clean.height);
    ASSERT_EQ(filter(jpeg, out, r), 1);
    left.push_back(measure.of(out));
    luma.push_back(lumaError(out, clean));
  }
  std::printf("[ measured ] %s%s%s%s%s %s: JPEG %.3f", crop.name, noise.name, slider.name, coding.name,
              artefacts.name, slider.code, measure.of(jpeg));
  for (std::size_t i = 0; i < left.size(); ++i) std::printf(", %.2f: %.3f", slider.settings[i], left[i]);
  std::printf("; luma error");
  for (std::size_t i = 0; i < luma.size(); ++i) std::printf(" %.3f", luma[i]);
  std::printf("\n");
  for (std::size_t i = 1; i < left.size(); ++i) {
    EXPECT_LE(left[i], kAboveZero * left[0]) << slider.code << "=" << slider.settings[i];
    if (slider.removesColour) {
      EXPECT_LE(left[i], 1.02 * left[i - 1]) << slider.code << "=" << slider.settings[i];
    }
    if (slider.removesLuma && noise.lumaSigma > 0) {
      EXPECT_LE(luma[i], kAboveZero * luma[i - 1]) << slider.code << "=" << slider.settings[i];
    }
  }
  EXPECT_LE(left.back(), artefacts.topLeaves * left[0]) << "the top leaves " << left.back() / left[0];
}

const SweepNoise kSweepNoises[] = {{"", 0.0, 1, 0.0},
                                   {"ColourNoise", 8.0, 1, 0.0},
                                   {"BlotchyColourNoise", 8.0, 3, 0.0},
                                   {"GreyNoise", 0.0, 1, 16.0}};

const SweepSlider kSweepSliders[] = {{"", "acb_", {0.0, 0.01, 0.05, 0.1, 0.25, 0.5, 0.75, 1.0}, true, false},
                                     {"LumaNoise", "mns_", {0.0, 0.1, 0.5, 1.0}, false, true}};

std::string sweepName(const ::testing::TestParamInfo<SweepCase>& info) {
  return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name + std::get<2>(info.param).name +
         std::get<3>(info.param).name + std::get<4>(info.param).name;
}

const SweepCoding kQuality30At420{"", 30, 2};
const SweepArtefacts kFirstRunArtefacts{"", 0.5};

INSTANTIATE_TEST_SUITE_P(Crops, KobletColourNoiseSweep,
                         ::testing::Combine(::testing::Values(SweepCrop{"astronautFace", "astronaut.png", 200, 40},
                                                              SweepCrop{"astronautFlag", "astronaut.png", 0, 0},
                                                              SweepCrop{"astronautSuit", "astronaut.png", 0, 300},
                                                              SweepCrop{"chelseaFace", "chelsea.png", 120, 60},
                                                              SweepCrop{"chelseaBackground", "chelsea.png", 0, 0},
                                                              SweepCrop{"chelseaFur", "chelsea.png", 195, 108},
                                                              SweepCrop{"astronautBackground", "astronaut.png", 0, 160}),
                                            ::testing::ValuesIn(kSweepNoises), ::testing::ValuesIn(kSweepSliders),
                                            ::testing::Values(kQuality30At420), ::testing::Values(kFirstRunArtefacts)),
                         sweepName);

// 4:4:4 JPEGs and small photographs, plain: what the coding keeps of the photograph's own
// fine colour is no noise to take. (The astronaut's hands are mostly clipped white; a
// photograph smaller than the tiles' mirrored margin shows its noise only once.)
const SweepNoise kPlain{"", 0.0, 1, 0.0};
const SweepSlider kColourNoiseSlider{"", "acb_", {0.0, 0.1, 0.25, 0.5, 0.75, 1.0}, true, false};
const SweepCrop kHands{"astronautHands", "astronaut.png", 256, 320};

SweepCase plainColourNoise(SweepCrop crop, SweepCoding coding) {
  return SweepCase{crop, kPlain, kColourNoiseSlider, coding, kFirstRunArtefacts};
}

INSTANTIATE_TEST_SUITE_P(
    Codings, KobletColourNoiseSweep,
    ::testing::Values(plainColourNoise(kHands, kQuality30At420),
                      plainColourNoise(kHands, SweepCoding{"Quality30At444", 30, 0}),
                      plainColourNoise(SweepCrop{"astronautBackground", "astronaut.png", 0, 160},
                                       SweepCoding{"Quality50At444", 50, 0}),
                      plainColourNoise(SweepCrop{"astronautFlag", "astronaut.png", 0, 0},
                                       SweepCoding{"Quality50At444", 50, 0}),
                      plainColourNoise(SweepCrop{"astronaut257x255", "astronaut.png", 0, 0, 257, 255, true},
                                       SweepCoding{"Quality50At444", 50, 0}),
                      plainColourNoise(SweepCrop{"astronaut33x47", "astronaut.png", 0, 0, 33, 47, true},
                                       SweepCoding{"Quality15At444", 15, 0}),
                      plainColourNoise(SweepCrop{"astronaut130x97", "astronaut.png", 0, 0, 130, 97, true},
                                       SweepCoding{"Quality50At444", 50, 0}),
                      plainColourNoise(SweepCrop{"astronautSuit48x36", "astronaut.png", 0, 300, 48, 36},
                                       SweepCoding{"Quality30At444", 30, 0})),
    sweepName);

// Noisy JPEGs with "Reduce Artifacts" off, where "Color Noise" is the only removal of the
// noise the coding kept: colour noise added before the coding at qualities 15 to 80, a
// photograph with noise on every sample, a dark photograph with shot noise, at 4:4:4 and
// 4:2:0 (the whole photograph shrunk to a tile, or crops); and photographs plain.
const SweepNoise kColourNoise6{"ColourNoise", 6.0, 1, 0.0};
const SweepNoise kSampleNoise8{"SampleNoise", 0.0, 1, 0.0, 8.0};
const SweepNoise kShotNoise{"ShotNoise", 0.0, 1, 0.0, 0.0, 0.25};

SweepCase withoutReduceArtifacts(SweepCrop crop, SweepNoise noise, SweepCoding coding, double topLeaves) {
  return SweepCase{crop, noise, kColourNoiseSlider, coding, SweepArtefacts{"WithoutReduceArtifacts", 0.0, topLeaves}};
}

const SweepCrop kChelseaFace{"chelseaFace", "chelsea.png", 120, 60};
const SweepCrop kChelseaBackground{"chelseaBackground", "chelsea.png", 0, 0};
const SweepCrop kAstronaut256{"astronaut256", "astronaut.png", 0, 0, 256, 256, true};
const SweepCrop kChelsea256{"chelsea256", "chelsea.png", 0, 0, 256, 170, true};
const SweepCoding kQuality50At444{"Quality50At444", 50, 0};
const SweepCoding kQuality50At420{"Quality50At420", 50, 2};
const SweepCoding kQuality80At444{"Quality80At444", 80, 0};

INSTANTIATE_TEST_SUITE_P(
    NoisyCodings, KobletColourNoiseSweep,
    ::testing::Values(withoutReduceArtifacts(kAstronaut256, kColourNoise6, kQuality50At444, 0.9),
                      withoutReduceArtifacts(kChelseaBackground, kColourNoise6, kQuality50At444, 0.97),
                      withoutReduceArtifacts(kChelseaFace, kColourNoise6, kQuality80At444, 0.85),
                      withoutReduceArtifacts(kAstronaut256, kColourNoise6, SweepCoding{"Quality15At420", 15, 2}, 0.95),
                      withoutReduceArtifacts(kAstronaut256, kSampleNoise8, kQuality50At444, 0.9),
                      withoutReduceArtifacts(kAstronaut256, kSampleNoise8, kQuality50At420, 0.98),
                      withoutReduceArtifacts(kAstronaut256, kShotNoise, SweepCoding{"Quality30At444", 30, 0}, 0.85),
                      withoutReduceArtifacts(kAstronaut256, kShotNoise, kQuality50At420, 0.95),
                      // The same photographs plain, where the slider took their own colour.
                      withoutReduceArtifacts(kChelsea256, kPlain, kQuality80At444, kAboveZero),
                      withoutReduceArtifacts(kChelsea256, kPlain, kQuality50At420, kAboveZero),
                      withoutReduceArtifacts(kChelseaBackground, kPlain, kQuality80At444, kAboveZero),
                      withoutReduceArtifacts(SweepCrop{"astronautFace", "astronaut.png", 200, 40}, kPlain,
                                             SweepCoding{"Quality80At420", 80, 2}, kAboveZero)),
    sweepName);

// Good JPEGs of clean photographs, whole and shrunk, with "Reduce Artifacts" off: the colour
// they keep is the photograph's, and their quiet windows are the photograph's own, which
// the coded-noise reading alone takes for a coding's dead zone (level 1 and 2 windows of a
// shrunk photograph are as quiet against their median as a q50 coding's of a noisy one).
// What tells them apart is the luma: the photograph's own colour detail rises with its
// luma's, noise does not.
const SweepCrop kChelsea{"chelsea", "chelsea.png", 0, 0, 451, 300};
const SweepCrop kAstronaut128{"astronaut128", "astronaut.png", 0, 0, 128, 128, true};
const SweepCoding kQuality90At444{"Quality90At444", 90, 0};
const SweepCoding kQuality95At444{"Quality95At444", 95, 0};

INSTANTIATE_TEST_SUITE_P(
    GoodCodings, KobletColourNoiseSweep,
    ::testing::Values(withoutReduceArtifacts(kAstronaut256, kPlain, kQuality80At444, kAboveZero),
                      withoutReduceArtifacts(kAstronaut256, kPlain, kQuality90At444, kAboveZero),
                      withoutReduceArtifacts(kAstronaut128, kPlain, SweepCoding{"Quality95At420", 95, 2}, kAboveZero)),
    sweepName);

// At q95 4:4:4 the coding keeps nearly all of a photograph's fine colour, and its quiet
// windows are the photograph's own smoothness, not a dead zone: the coding's steps, read
// from the decoded chroma's blocks, are too fine to have emptied noise that shows.
INSTANTIATE_TEST_SUITE_P(
    FineCodings, KobletColourNoiseSweep,
    ::testing::Values(withoutReduceArtifacts(kAstronaut256, kPlain, kQuality95At444, kAboveZero),
                      withoutReduceArtifacts(kAstronaut128, kPlain, kQuality95At444, kAboveZero)),
    sweepName);

// Chelsea's own chroma grain reads as noise in its quiet windows (not as a dead zone) and
// does not rise with its luma; it grows from level to level, where noise that was there
// before so fine a coding is white and reads at the finest level as much as at the next.
INSTANTIATE_TEST_SUITE_P(
    OwnGrainCodings, KobletColourNoiseSweep,
    ::testing::Values(withoutReduceArtifacts(kChelsea, kPlain, kQuality95At444, kAboveZero)),
    sweepName);

// The same coding of chelsea with colour noise: white, it shows at the finest level as at the
// next; in 3 x 3 blotches it lives at the coarser levels, but stands above the luma's noise
// there. The slider's top takes most of either.
INSTANTIATE_TEST_SUITE_P(
    FineNoisyCodings, KobletColourNoiseSweep,
    ::testing::Values(withoutReduceArtifacts(kChelsea, kColourNoise6, kQuality95At444, 0.5),
                      withoutReduceArtifacts(kChelsea, SweepNoise{"BlotchyColourNoise", 8.0, 3, 0.0},
                                             kQuality95At444, 0.5)),
    sweepName);

// The run command's first-run settings (scripts/run.sh, the README's table), on the plain
// defaults: Sharpen just above its minimum of 1 (at a radius too small to sharpen) keeps the
// edge step with its colour realignment, which the JPEG's colour needs.
constexpr const char* kFirstRunSettings = "mdj_=0.5 msp_=1.01 mrd_=0.3";

koblet::Record firstRunRecord() {
  koblet::Record r = koblet::Record::defaults();
  const std::string text = kFirstRunSettings;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    const std::size_t eq = item.find('=');
    if (eq != std::string::npos) r.setValue(item.substr(0, eq).c_str(), std::stod(item.substr(eq + 1)));
    at = end + 1;
  }
  return r;
}

double psnrOf(const HostPicture& a, const HostPicture& reference) {
  return zvkoblet::psnrAgainst(hostImageOf(a), hostImageOf(reference));
}

// The first run does not lose to the driver's defaults on a JPEG: its result is at least as
// close to the photograph before the coding as what zvkoblet_cli gives with no option.
struct FirstRunCase {
  const char* name;
  const char* file;
  int x, y, width, height;
  int quality;
};

class KobletFirstRun : public KobletRealEngine, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(KobletFirstRun, IsAtLeastAsCloseToThePhotographAsTheDriversDefaults) {
  const FirstRunCase& c = GetParam();
  const HostPicture clean = loadHostPhoto(c.file, PS_RGB8, c.x, c.y, c.width, c.height);
  ASSERT_EQ(clean.width, c.width);
  const HostPicture jpeg = asJpeg(clean, c.quality);
  HostPicture firstRun(clean.type, clean.width, clean.height), driver(clean.type, clean.width, clean.height);
  ASSERT_EQ(filter(jpeg, firstRun, firstRunRecord()), 1);
  auto engine = holder_->entry<koblet::ZvEnhJpegRGBFn>("zvEnhJpegRGB");
  ASSERT_NE(engine, nullptr);
  PSJob job = psJobFor(jpeg, driver);
  const zvkoblet::EnhJpegArguments a;
  ASSERT_EQ(engine(&job, a.strength, a.subsampling, a.lumaShrink, a.lumaScale, a.edgeGain1, a.radius, a.edgeGain2,
                   a.guideShrink, a.chroma1Shrink, a.chroma2Shrink, a.chromaScale, a.chromaRadius,
                   a.chromaThreshold, a.saturation, a.grain),
            1);
  const double first = psnrOf(firstRun, clean), defaults = psnrOf(driver, clean);
  std::printf("[ measured ] %s q%d: JPEG %.3f dB, first run %.3f dB, driver's defaults %.3f dB\n", c.name, c.quality,
              psnrOf(jpeg, clean), first, defaults);
  EXPECT_GE(first, defaults);
}

INSTANTIATE_TEST_SUITE_P(Photographs, KobletFirstRun,
                         ::testing::Values(FirstRunCase{"astronaut", "astronaut.png", 0, 0, 512, 512, 30},
                                           FirstRunCase{"astronautQ50", "astronaut.png", 0, 0, 512, 512, 50},
                                           FirstRunCase{"chelsea", "chelsea.png", 0, 0, 451, 300, 30},
                                           FirstRunCase{"chelseaQ15", "chelsea.png", 0, 0, 451, 300, 15}),
                         zvtest::ParamName());

// A 1:1 preview of a region shows what the final pass over the whole image gives there,
// wherever the view starts: on the image's corner, off the 8-pixel grid, across the
// engine's tile seams, at the far corner. Every stage but the grain runs (the grain's
// generator is seeded from a buffer's address, so no two runs share it).
struct OriginCase {
  const char* name;
  int x, y;
  int type;  // PS_RGB8 or PS_RGB16
};

class KobletFullSizePreview : public KobletRealEngine, public ::testing::WithParamInterface<OriginCase> {
protected:
  static constexpr int kWidth = 900, kHeight = 700, kViewWidth = 240, kViewHeight = 180;
  static koblet::Record settings() {
    koblet::Record r = koblet::Record::defaults();
    for (const auto& [code, value] : {std::pair{"mdj_", 0.5}, std::pair{"msp_", 2.0}, std::pair{"mns_", 0.5},
                                      std::pair{"acb_", 0.5}, std::pair{"ans_", 1.2}})
      r.setValue(code, value);
    return r;
  }
  // The display image of a region of host pixels, as the window converts it.
  static QImage displayed(const HostPicture& p, const QRect& rect) {
    QImage image(rect.size(), QImage::Format_ARGB32);
    PSImage host{};
    host.type = p.type;
    host.data = const_cast<unsigned char*>(p.bytes.data()) + std::size_t(rect.top()) * p.rowBytes +
                std::size_t(rect.left()) * 3 * psBytesPerSample(p.type);
    host.rowBytes = p.rowBytes;
    host.width = rect.width();
    host.height = rect.height();
    holder_->PS2QImage(nullptr, &host, image.bits(), int(image.bytesPerLine()), rect.width(), rect.height(), 1.0f);
    return image;
  }
};

TEST_P(KobletFullSizePreview, IsTheResultWhereverTheViewStarts) {
  const OriginCase& c = GetParam();
  HostPicture photo = mirroredHostPhoto("astronaut.png", c.type, kWidth, kHeight);
  ASSERT_EQ(photo.width, kWidth);
  const koblet::Record r = settings();
  HostPicture result(photo.type, photo.width, photo.height);
  ASSERT_EQ(filter(photo, result, r), 1);

  QImage display(photo.width, photo.height, QImage::Format_ARGB32);
  display.fill(Qt::gray);
  koblet::MyMainWindow window(ZvWindowImage{photo.width, photo.height, display.bits(), int(display.bytesPerLine()),
                                            photo.bytes.data(), photo.rowBytes, c.type},
                              reinterpret_cast<const piParam*>(&r));
  const QRect view(c.x, c.y, kViewWidth, kViewHeight);
  window.imageData()->setInRectDec(view, 1);
  window.imageData()->doProc(window.currentParams());
  const QImage* preview = window.imageData()->processedImage();
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->size(), view.size());
  const QImage expected = displayed(result, view);
  int worst = 0;
  long differing = 0;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) {
      const QRgb a = preview->pixel(x, y), b = expected.pixel(x, y);
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
      worst = std::max(worst, d);
      differing += d != 0;
    }
  EXPECT_EQ(differing, 0) << "worst difference " << worst << " levels";
  const QRect filtered = koblet::fullSizeRegionFor(view, kWidth, kHeight);
  std::printf("[ measured ] view at (%d, %d): engine region %d x %d at (%d, %d)\n", c.x, c.y, filtered.width(),
              filtered.height(), filtered.x(), filtered.y());
}

INSTANTIATE_TEST_SUITE_P(Origins, KobletFullSizePreview,
                         ::testing::Values(OriginCase{"imageCorner", 0, 0, PS_RGB8},
                                           OriginCase{"offTheGrid", 3, 5, PS_RGB8},
                                           OriginCase{"acrossTileSeams", 301, 203, PS_RGB8},
                                           OriginCase{"farCorner", 900 - 240, 700 - 180, PS_RGB8},
                                           OriginCase{"sixteenBitOffTheGrid", 157, 91, PS_RGB16}),
                         zvtest::ParamName());

// On a large photograph the engine filters a few tiles around the view, not the image.
TEST(KobletFullSizeRegion, StaysNearTheViewOnALargeImage) {
  const QRect view(3001, 2003, 800, 600);
  const QRect region = koblet::fullSizeRegionFor(view, 8000, 6000);
  EXPECT_TRUE(region.contains(view));
  EXPECT_LE(region.width(), view.width() + 4 * koblet::kEngineTile);
  EXPECT_LE(region.height(), view.height() + 4 * koblet::kEngineTile);
}

}  // namespace
