// The JPEG-artefact program's settings through the real engine library: what "Color Noise"
// does to a photograph with colour noise, and the 1:1 preview of a region against the
// final pass over the whole image, wherever the view starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "frontends/koblet/koblet_window.h"
#include "tests/support/host_photo.h"
#include "tests/support/param_names.h"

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

// Colour difference (BT.601 Cb, Cr) of one pixel.
void chromaOf(const HostPicture& p, int x, int y, double* cb, double* cr) {
  const double r = p.sample(x, y, 0), g = p.sample(x, y, 1), b = p.sample(x, y, 2);
  const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
  *cb = 0.564 * (b - luma);
  *cr = 0.713 * (r - luma);
}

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

// Colour noise of sigma levels on red and blue, green moved so that the luma stays.
HostPicture withColourNoise(const HostPicture& clean, double sigma, unsigned seed) {
  HostPicture noisy = clean;
  std::mt19937 rng(seed);
  std::normal_distribution<double> n(0.0, sigma);
  auto level = [](double v) { return unsigned(std::clamp(std::lround(v), 0L, 255L)); };
  for (int y = 0; y < clean.height; ++y)
    for (int x = 0; x < clean.width; ++x) {
      const double dr = n(rng), db = n(rng), dg = -(0.299 * dr + 0.114 * db) / 0.587;
      noisy.set(x, y, 0, level(clean.sample(x, y, 0) + dr));
      noisy.set(x, y, 1, level(clean.sample(x, y, 1) + dg));
      noisy.set(x, y, 2, level(clean.sample(x, y, 2) + db));
    }
  return noisy;
}

// More "Color Noise" removes more of it: the colour of the result comes closer to the
// clean photograph's at every step of the slider (without the re-compression, whose 4:2:0
// coding already takes most of such noise).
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
                         ::testing::Values(ColourNoiseCase{"noRecompressionLightNoise", 0.0, 4.0, 0.9},
                                           ColourNoiseCase{"noRecompressionHeavyNoise", 0.0, 8.0, 0.9}),
                         zvtest::ParamName());

}  // namespace
