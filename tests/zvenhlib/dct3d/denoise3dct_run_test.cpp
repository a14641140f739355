// The driver of the layered 3-D DCT noise reduction: planes added and refused, the budgets
// the stages get, cancels, the chroma smoothing threshold, the chroma layer's tiles on one and
// four threads, the PSNR gains of Y, U and V of a photograph's noise-normalised planes, and
// the wavelet smoothing of one plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "tests/support/normalised_photo.h"
#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"
#include "platform/omp/thread_count_scope.h"
#include "zvenhlib/dct3d/denoise3dct.h"
#include "zvutils/engine_errors.h"

namespace {

constexpr double kPeak = 32767.0;
constexpr int kBudget = 97000;

// Records every report with the budget in force; cancels when `cancelWhen` says so.
struct Recorder {
  ProgressInfo* record = nullptr;
  std::vector<int> budgets;  // stageEnd at each call, consecutive repeats dropped
  int calls = 0;
  bool overshoot = false;
  bool (*cancelWhen)(const Recorder&) = nullptr;
  static int report(int current, int total, void* user) {
    auto* r = static_cast<Recorder*>(user);
    ++r->calls;
    r->overshoot = r->overshoot || current > total;
    if (r->budgets.empty() || r->budgets.back() != r->record->stageEnd) r->budgets.push_back(r->record->stageEnd);
    return r->cancelWhen && r->cancelWhen(*r) ? 0 : 1;
  }
};

// A photograph's noisy noise-normalised Y, U, V with their clean originals, and a record set
// up as the export does for the noise (strength 2.5 K, plane factors 1), planes added.
struct StageRun {
  zvtest::NormalisedPlanes clean, noisy;
  std::unique_ptr<GIMG<short>> noisyCopy[3];
  Denoise3DCT d;
  Recorder recorder;
  ProgressInfo progress{};

  StageRun(int w, int h, float sigma, float chromaSmooth = 0.0f, int stageEnd = kBudget) {
    clean = zvtest::normalisedPhoto("astronaut.png", (512 - w) / 2, (512 - h) / 2, w, h);
    noisy = zvtest::normalisedPhoto("astronaut.png", (512 - w) / 2, (512 - h) / 2, w, h);
    for (int k = 0; k < 3; ++k) {
      zvtest::addGaussianNoise(*noisy.planes[k], sigma * 128.0f, 21 + k);
      noisyCopy[k] = zvtest::copyPlane(*noisy.planes[k]);
    }
    const float noise = sigma / 256.0f;
    const float strength[4] = {2.5f * noise, 2.5f * noise, 2.5f * noise, 2.5f * noise};
    const float planeSigma[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    d.setup(true, 0.5f, strength, planeSigma, 0.0f, 0.0f, chromaSmooth);
    progress.stageEnd = stageEnd;
    progress.total = kBudget;  // the guided layers' lone last tiles overshoot their budgets
    progress.callback = &Recorder::report;
    progress.user = &recorder;
    recorder.record = &progress;
    d.progress = &progress;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(d.addPlane(noisy.planes[k]), 0);
  }
  double psnrGain(int k) const {
    return zvtest::psnr(*noisy.planes[k], *clean.planes[k], kPeak) -
           zvtest::psnr(*noisyCopy[k], *clean.planes[k], kPeak);
  }
};

// The five stages get 1, 4, 12, 18 and 4 parts of stageEnd / 39; every plane ends in its own
// buffer with no pyramid level left.
TEST(Denoise3DCTRun, BudgetsOfTheStages) {
  StageRun r(512, 512, 10.0f);
  ASSERT_EQ(r.d.run(), 0);
  EXPECT_EQ(r.recorder.budgets, (std::vector<int>{kBudget, 2487, 9948, 29844, 44766, 9948}));
  EXPECT_FALSE(r.recorder.overshoot);
  EXPECT_EQ(r.progress.current, kBudget);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(r.d.pyramids[k]->levels(), 0) << k;
    EXPECT_EQ(r.d.pyramids[k]->level(0), r.noisy.planes[k]) << k;
  }
}

// Below 39 every stage gets 0: only the first step advances, but every stage still calls back.
TEST(Denoise3DCTRun, TinyBudgetStillCallsBack) {
  StageRun r(256, 256, 10.0f, 0.0f, 38);
  ASSERT_EQ(r.d.run(), 0);
  EXPECT_EQ(r.progress.current, 1);
  EXPECT_GT(r.recorder.calls, 5);
}

TEST(Denoise3DCTRun, PlanesRefused) {
  Denoise3DCT d;
  try {
    d.run();
    FAIL() << "no throw";
  } catch (ZvBase::ZVRC e) {
    EXPECT_EQ(int(e), 4);
  }
  GIMG<short> narrow(255, 300), low(300, 255), fine(256, 256);
  EXPECT_EQ(d.addPlane(&narrow), 4);
  EXPECT_EQ(d.addPlane(&low), 4);
  EXPECT_EQ(d.addPlane(nullptr), 4);
  EXPECT_EQ(d.planeCount, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(d.addPlane(&fine), 0);
  try {
    d.addPlane(&fine);  // a fourth plane: the layers hold three
    FAIL() << "no throw";
  } catch (ZvBase::ZVRC e) {
    EXPECT_EQ(int(e), 4);
  }
  EXPECT_EQ(d.planeCount, 3);
  for (auto& p : d.pyramids) p.reset();  // the same plane three times: no run
}

// A cancel inside the chroma layer (its budget comes after the finest layer's) ends the run.
TEST(Denoise3DCTRun, CancelInTheChromaLayer) {
  StageRun r(512, 512, 10.0f);
  r.recorder.cancelWhen = [](const Recorder& rec) {
    return rec.budgets.size() == 6;  // the sixth budget in force is the chroma layer's
  };
  EXPECT_EQ(r.d.run(), -1);
  EXPECT_EQ(r.recorder.budgets.back(), 9948);
  EXPECT_EQ(r.d.pyramids[0]->levels(), 0);
  EXPECT_EQ(r.d.pyramids[1]->levels(), 1);  // folded, not yet collapsed
}

TEST(Denoise3DCTRun, CancelAtTheFirstReport) {
  StageRun r(256, 256, 10.0f);
  r.recorder.cancelWhen = [](const Recorder&) { return true; };
  EXPECT_EQ(r.d.run(), -1);
  EXPECT_EQ(r.recorder.calls, 1);
  EXPECT_EQ(r.d.pyramids[0]->levels(), 3);
}

// Root mean square difference of the finished chroma planes of two runs.
double chromaDifference(float chromaSmoothA, float chromaSmoothB) {
  StageRun a(384, 320, 10.0f, chromaSmoothA), b(384, 320, 10.0f, chromaSmoothB);
  EXPECT_EQ(a.d.run(), 0);
  EXPECT_EQ(b.d.run(), 0);
  return std::sqrt(0.5 * (zvtest::meanSquaredError(*a.noisy.planes[1], *b.noisy.planes[1]) +
                          zvtest::meanSquaredError(*a.noisy.planes[2], *b.noisy.planes[2])));
}

// The kd-trees make runs differ a little; a bilateral pass would differ far more. At 0.0001
// none runs (the wavelet stage does: see the gains below).
TEST(Denoise3DCTRun, ChromaSmoothingRunsOnlyAboveItsThreshold) {
  const double runToRun = chromaDifference(0.0f, 0.0001f);
  const double smoothed = chromaDifference(0.0f, 0.03f);
  std::printf("[ measured ] chroma rms difference: %.1f between runs, %.1f with smoothing 0.03\n", runToRun,
              smoothed);
  EXPECT_LT(runToRun, 80.0);  // measured 30
  EXPECT_GT(smoothed, 250.0);  // measured 397
}

// The chroma layer alone over noisy patterned planes of 2500 x 900 (three of its tiles), on `threads` threads: the finished chroma planes and the number of reports.
struct ChromaLayerResult {
  std::unique_ptr<GIMG<short>> chroma[2];
  int calls = 0;
};

ChromaLayerResult chromaLayerOn(int threads) {
  const zv::ThreadCountScope team(threads);
  constexpr int kW = 2500, kH = 900;
  std::unique_ptr<GIMG<short>> planes[3];
  for (int k = 0; k < 3; ++k) {
    planes[k] = std::make_unique<GIMG<short>>(kW, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        planes[k]->row(y)[x] = short((k == 0 ? 12000.0 : 3000.0) * std::sin(0.011 * x + k) * std::cos(0.007 * y));
    zvtest::addGaussianNoise(*planes[k], 1280.0f, 31 + k);
  }
  Denoise3DCT d;
  const float strength[4] = {0.1f, 0.1f, 0.1f, 0.1f}, planeSigma[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  d.setup(true, 0.5f, strength, planeSigma, 0.0f, 0.0f, 0.0f);
  Recorder recorder;
  ProgressInfo progress{};
  progress.stageEnd = 1000;
  progress.total = kBudget;
  progress.callback = &Recorder::report;
  progress.user = &recorder;
  recorder.record = &progress;
  d.progress = &progress;
  for (auto& p : planes) EXPECT_EQ(d.addPlane(p.get()), 0);
  EXPECT_EQ(d.chromaLayer(), 1);
  ChromaLayerResult r;
  for (int c = 0; c < 2; ++c) r.chroma[c] = zvtest::copyPlane(*planes[c + 1]);
  r.calls = recorder.calls;
  d.pyramids[0].reset();  // before the planes go
  d.pyramids[1].reset();
  d.pyramids[2].reset();
  return r;
}

// Several tiles at once, saved in hand-out order, give the planes of the one-thread walk; one
// report per tile either way.
TEST(Denoise3DCTRun, ChromaLayerTilesGiveTheSamePlanesOnAnyTeam) {
  const ChromaLayerResult one = chromaLayerOn(1), four = chromaLayerOn(4);
  EXPECT_EQ(one.calls, 3);
  EXPECT_EQ(four.calls, 3);
  for (int c = 0; c < 2; ++c) EXPECT_EQ(zvtest::maxAbsDifference(*one.chroma[c], *four.chroma[c]), 0.0f) << c;
}

struct GainCase {
  const char* name;
  float sigma;
  double floorY, floorU, floorV;
};

class Denoise3DCTRunPhoto : public ::testing::TestWithParam<GainCase> {};

TEST_P(Denoise3DCTRunPhoto, GainsOfEveryPlane) {
  const GainCase& c = GetParam();
  StageRun r(384, 320, c.sigma);
  ASSERT_EQ(r.d.run(), 0);
  const double y = r.psnrGain(0), u = r.psnrGain(1), v = r.psnrGain(2);
  std::printf("[ measured ] sigma %.0f: gains Y %.2f dB, U %.2f dB, V %.2f dB\n", c.sigma, y, u, v);
  EXPECT_GT(y, c.floorY);
  EXPECT_GT(u, c.floorU);
  EXPECT_GT(v, c.floorV);
}

INSTANTIATE_TEST_SUITE_P(Cases, Denoise3DCTRunPhoto,
                         ::testing::Values(GainCase{"sigma10", 10.0f, 3.2, 5.5, 5.2},
                                           GainCase{"sigma25", 25.0f, 4.2, 6.3, 6.1}),
                         zvtest::ParamName());

// The wavelet smoothing of one plane: progress int(stageEnd 0.47 / n) per tile (448 pixels:
// one tile), a gain on a noisy plane, and a cancel that leaves the plane as it was.
TEST(Denoise3DCTRun, WaveletSmoothingOfAPlane) {
  StageRun r(448, 400, 25.0f);
  for (auto& p : r.d.pyramids) p.reset();  // no pyramids: the noisy plane itself again
  r.d.planeCount = 0;
  GIMG<short>& plane = *r.noisy.planes[0];
  for (int y = 0; y < plane.roiHeight; ++y)
    for (int x = 0; x < plane.roiWidth; ++x) plane.row(y)[x] = r.noisyCopy[0]->row(y)[x];
  const auto before = zvtest::copyPlane(plane);
  r.recorder.cancelWhen = [](const Recorder&) { return true; };
  EXPECT_EQ(r.d.smoothPlaneWavelet(r.noisy.planes[0], 0.1f, 0.2f), 0);
  EXPECT_EQ(zvtest::meanSquaredError(*r.noisy.planes[0], *before), 0.0);

  r.recorder.cancelWhen = nullptr;
  r.recorder.calls = 0;
  r.progress.current = 0;
  r.progress.stageEnd = 1000;
  EXPECT_EQ(r.d.smoothPlaneWavelet(r.noisy.planes[0], 0.1f, 0.2f), 1);
  EXPECT_EQ(r.recorder.calls, 1);
  EXPECT_EQ(r.progress.current, 470);
  const double gain = r.psnrGain(0);
  std::printf("[ measured ] wavelet smoothing of a sigma 25 luma: gain %.2f dB\n", gain);
  EXPECT_GT(gain, 1.4);  // measured 1.68
}

}  // namespace
