// Tests of the noise-reduction exports on host jobs: strength thresholds and handle
// creation, small images, cancel, in-place jobs, foreign handles and the gain on a
// photograph with added noise.
#include "rqdll/src/brivo/zvibrivo40.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/ipp/ipp_memory.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "tests/support/unreadable_page.h"
#include "zvenhlib/hu3/hu3_handle.h"
#include "zvenhlib/hu3/noise_estimate.h"
#include "zvenhlib/nl/fftw_support.h"

namespace {

// Runs the exported noise reduction on crops of one photograph and checks result codes, pixels,
// handles and progress reports. Most tests add seeded noise, take six noise values from the
// estimate, wrap source and destination in a job and call denoise. Where a test asks whether a
// stage acted, the yardstick is the strength 0 output, because the colour round trip alone may
// change bytes. The handle slot carries state from one call to the next and is released at the end
// of the test. The planner flags are set here, during static initialisation, so they hold before a
// test body makes a plan; FFTW_ESTIMATE picks plans without timing them.
const bool kCheapPlans = (zv::nl::setPlannerFlags(FFTW_ESTIMATE), true);

// The file is decoded on the first call and then shared by the tests, so they work on crops or
// copies and never on this object.
const RgbImage& photo() {
  static const RgbImage img = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/astronaut.png");
  return img;
}

// The same seed and image give the same noise, which lets a test compare several runs on one
// input. Each channel byte gets its own draw.
RgbImage withNoise(const RgbImage& clean, float sigma, unsigned seed) {
  RgbImage out = clean;
  std::mt19937 rng(seed);
  std::normal_distribution<float> n(0.0f, sigma);
  // Rounding and clamping come before the narrowing cast: 250 plus 10.4 rounds to 260 and is
  // stored as 255, where a bare cast would wrap it to 4.
  for (unsigned char& v : out.rgb) v = (unsigned char)std::clamp(std::lround(float(v) + n(rng)), 0L, 255L);
  return out;
}

// Both images need the same size, and it must not be zero. The error is averaged over the bytes of
// all three channels: a mean square of 100 gives 10 * log10(650.25), about 28.1 dB. Equal images
// divide by zero and come out as infinity.
double psnr(const RgbImage& a, const RgbImage& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    const double d = double(a.rgb[i]) - double(b.rgb[i]);
    sum += d * d;
  }
  return 10.0 * std::log10(255.0 * 255.0 / (sum / double(a.rgb.size())));
}

// The fields stand in the order of the export's arguments. The defaults run the filter at full
// strength with smoothing, median and grain at zero, so a test sets only what it is about.
struct Settings {
  float strength = 1.0f, lumaSmooth = 0.0f, detail = 0.65f, deblur = 0.0f;
  int chromaMedian = 0;
  float lumaBias = 0.2f, chromaSmooth = 0.0f, keepFirst = 0.0f, keepSecond = 0.0f;
  float grain = 0.0f, shrinkFloor = 0.1f;
};

struct Progress {
  int cancelAt = 0;  // call number answered with 0 (0: never)
  std::vector<int> done;
  static int fn(int d, int total, void* user) {
    auto* p = static_cast<Progress*>(user);
    p->done.push_back(d);
    EXPECT_EQ(total, 10000);
    // The report is stored before the comparison, so cancelAt 1 refuses the very first one. The
    // size is at least 1 by then, which is why 0 never matches.
    return p->cancelAt == int(p->done.size()) ? 0 : 1;
  }
};

// The job only borrows the pixel pointers and the Progress object, so all of them must outlive the
// call. Passing one image as both source and destination makes an in-place job.
PSJob jobFor(const RgbImage& src, RgbImage& dst, Progress* progress = nullptr) {
  PSJob job{};
  job.type = PS_RGB8;
  job.src = const_cast<unsigned char*>(src.rgb.data());
  // RgbImage rows are used without padding, three bytes to a pixel.
  job.srcRowBytes = src.width * 3;
  job.dst = dst.rgb.data();
  job.dstRowBytes = dst.width * 3;
  job.width = src.width;
  job.height = src.height;
  job.decimation = 1;
  if (progress) {
    job.progress = &Progress::fn;
    job.user = progress;
  }
  return job;
}

// The ASSERT macros of gtest need a function that returns void, so the six values come back
// through the array.
void estimate(const RgbImage& img, float noise[6]) {
  ASSERT_EQ(estimateHu3Noise(img.rgb.data(), PS_RGB8, img.width * 3, img.width, img.height, noise), 1);
}

// Keeps the long positional argument list in one place; many neighbours are floats, so the
// compiler would not notice two of them swapped. The handle may be null when the strength is 0.
int denoise(const PSJob& job, const float* noise, const Settings& s, Hu3Handle** handle) {
  return zvHushelHu3(&job, noise, s.strength, s.lumaSmooth, s.detail, s.deblur, s.chromaMedian,
                     s.lumaBias, s.chromaSmooth, s.keepFirst, s.keepSecond, s.grain, s.shrinkFloor,
                     handle);
}

// The image through the colour round trip only (strength 0, nothing else).
RgbImage passThrough(const RgbImage& src, const float noise[6]) {
  RgbImage out = src;
  PSJob job = jobFor(src, out);
  Settings s;
  // Strength 0 lies below the first threshold, so no handle is made and there is none to free on
  // return.
  s.strength = 0.0f;
  Hu3Handle* h = nullptr;
  EXPECT_EQ(denoise(job, noise, s, &h), 1);
  EXPECT_EQ(h, nullptr);
  return out;
}

// The block filter's chunks add into their outputs in one order whatever the threads,
// and its transforms are planned alike in every process: two runs give the same pixels.
void expectSamePixels(const RgbImage& a, const RgbImage& b) {
  // The sizes must agree before the loop indexes both vectors.
  ASSERT_EQ(a.rgb.size(), b.rgb.size());
  std::size_t differ = 0;
  // Counting the differing bytes makes a failure print one number instead of two whole images.
  for (std::size_t i = 0; i < a.rgb.size(); ++i) differ += a.rgb[i] != b.rgb[i];
  EXPECT_EQ(differ, 0u);
}

// ---- strength thresholds ------------------------------------------------------------

struct StrengthCase {
  const char* name;
  float strength;
  // The two outcomes are separate because they have separate thresholds: a handle can exist while
  // the pixels still equal the plain round trip.
  bool handleMade, filtered;
};
class StrengthThresholds : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(StrengthThresholds, HandleAndFilteringSwitchOnAtTheirThresholds) {
  const StrengthCase& c = GetParam();
  const RgbImage noisy = withNoise(cropRgb(photo(), 200, 100, 64, 64), 10.0f, 3);
  float noise[6];
  estimate(noisy, noise);
  const RgbImage plain = passThrough(noisy, noise);

  RgbImage out(noisy);
  PSJob job = jobFor(noisy, out);
  Settings s;
  s.strength = c.strength;
  Hu3Handle* h = nullptr;
  ASSERT_EQ(denoise(job, noise, s, &h), 1);
  EXPECT_EQ(h != nullptr, c.handleMade);
  // Compared with the round trip and not with the noisy input, which could differ even if no
  // filter ran.
  EXPECT_EQ(out.rgb != plain.rgb, c.filtered);
  // Freeing a null handle also answers 1, so the cases that make none need no branch.
  EXPECT_EQ(zvHushelFree(h), 1);
}

// Each threshold is tested at its value and just above it, and both are exclusive: 0.0001 makes no
// handle and 0.0002 does, 0.009 leaves the pixels alone and 0.0095 filters them.
INSTANTIATE_TEST_SUITE_P(Strengths, StrengthThresholds,
                         ::testing::Values(StrengthCase{"zero", 0.0f, false, false},
                                           StrengthCase{"atFirst", 0.0001f, false, false},
                                           StrengthCase{"aboveFirst", 0.0002f, true, false},
                                           StrengthCase{"atSecond", 0.009f, true, false},
                                           StrengthCase{"aboveSecond", 0.0095f, true, true}),
                         zvtest::ParamName());

// Between the thresholds the grids take their noise-based settings and do smooth.
TEST(StrengthThresholds, GridsRunBelowTheBlockFilter) {
  const RgbImage noisy = withNoise(cropRgb(photo(), 200, 100, 64, 64), 10.0f, 4);
  float noise[6];
  estimate(noisy, noise);
  const RgbImage plain = passThrough(noisy, noise);
  RgbImage out(noisy);
  PSJob job = jobFor(noisy, out);
  Settings s;
  // Above the handle threshold but below 0.009, so a change in the pixels must come from the two
  // smoothing settings that follow.
  s.strength = 0.005f;
  s.lumaSmooth = 0.5f;
  s.chromaSmooth = 0.5f;
  Hu3Handle* h = nullptr;
  ASSERT_EQ(denoise(job, noise, s, &h), 1);
  EXPECT_NE(out.rgb, plain.rgb);
  EXPECT_EQ(zvHushelFree(h), 1);
}

// ---- handle kept between calls -----------------------------------------------------------

TEST(HandleBetweenCalls, KeptForTheSameEstimateRebuiltForAnother) {
  const RgbImage noisy = withNoise(cropRgb(photo(), 100, 100, 48, 48), 10.0f, 5);
  float noise[6];
  estimate(noisy, noise);
  RgbImage out(noisy);
  PSJob job = jobFor(noisy, out);
  Settings s;
  Hu3Handle* h = nullptr;
  ASSERT_EQ(denoise(job, noise, s, &h), 1);
  Hu3Handle* first = h;
  const MultiScaleDenoiser* pipeline = h->pipeline.get();
  float near[6];
  hu3CopyValues(noise, near);
  // Half of the 1e-6 tolerance: the record and the pipeline inside it must both stay, so both
  // pointers are compared.
  near[1] += 0.5e-6f;
  ASSERT_EQ(denoise(job, near, s, &h), 1);
  EXPECT_EQ(h, first);
  EXPECT_EQ(h->pipeline.get(), pipeline);
  // Counted from the original value, not from the shifted one, so the distance to the stored
  // estimate is 2e-6 and forces a rebuild.
  near[1] = noise[1] + 2e-6f;
  ASSERT_EQ(denoise(job, near, s, &h), 1);
  // The stored value proves the rebuild; the address would not, since a freed one may be handed
  // out again.
  EXPECT_EQ(h->noise[1], near[1]);
  EXPECT_EQ(zvHushelFree(h), 1);
}

// ---- small images ------------------------------------------------------------------------

struct SmallCase {
  const char* name;
  int width, height;
  bool untouched;  // tile below every window: only the colour round trip
};
class SmallImages : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallImages, DefinedAndCloseToTheInput) {
  const SmallCase& c = GetParam();
  const RgbImage noisy = withNoise(cropRgb(photo(), 180, 120, c.width, c.height), 8.0f, 6);
  float noise[6];
  estimate(noisy, noise);
  const RgbImage plain = passThrough(noisy, noise);
  // Two different fills catch pixels that are never written. A pixel of 240 left at 255 is only 15
  // off and would pass the limit of 48, but left at 0 in the second run it is 240 off and fails.
  for (int run = 0; run < 2; ++run) {
    RgbImage out(noisy);
    // Garbage left in a buffer would show as wild values: start from a pattern.
    std::fill(out.rgb.begin(), out.rgb.end(), (unsigned char)(run ? 0 : 255));
    PSJob job = jobFor(noisy, out);
    Settings s;
    s.strength = 1.0f;
    s.keepFirst = 0.3f;
    s.keepSecond = 0.3f;
    Hu3Handle* h = nullptr;
    ASSERT_EQ(denoise(job, noise, s, &h), 1);
    if (c.untouched) {
      EXPECT_EQ(out.rgb, plain.rgb);
    } else {
      double sum = 0.0;
      int far = 0;
      for (std::size_t i = 0; i < out.rgb.size(); ++i) {
        const int d = std::abs(int(out.rgb[i]) - int(noisy.rgb[i]));
        sum += d;
        // The added noise has a sigma of 8, so 48 is six sigmas: more than denoising should move a
        // pixel, yet small enough to expose stray values.
        far += d > 48;
      }
      EXPECT_LT(sum / double(out.rgb.size()), 10.0);
      EXPECT_EQ(far, 0);
      EXPECT_NE(out.rgb, plain.rgb);  // the pipeline did run
    }
    EXPECT_EQ(zvHushelFree(h), 1);
  }
}

// One short side is enough to skip the filter: 16 by 64 stays untouched although it is tall. 37 by
// 45 covers odd sizes that are filtered.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallImages,
                         ::testing::Values(SmallCase{"narrow16", 16, 64, true},
                                           SmallCase{"tiny8", 8, 8, true},
                                           SmallCase{"square40", 40, 40, false},
                                           SmallCase{"odd37x45", 37, 45, false}),
                         zvtest::ParamName());

// ---- cancel and progress -----------------------------------------------------------------

TEST(Cancel, AtTheFirstTileLeavesTheDestinationUntouched) {
  const RgbImage noisy = withNoise(cropRgb(photo(), 0, 0, 64, 64), 10.0f, 7);
  float noise[6];
  estimate(noisy, noise);
  RgbImage out(noisy);
  // A fill unlike the source, so that even a plain copy of the tile would show.
  std::fill(out.rgb.begin(), out.rgb.end(), (unsigned char)77);
  Progress p;
  p.cancelAt = 1;
  PSJob job = jobFor(noisy, out, &p);
  Settings s;
  Hu3Handle* h = nullptr;
  EXPECT_EQ(denoise(job, noise, s, &h), 0);
  // The image is a single tile, so its first report already reads 10000. It comes before the tile
  // is written, which is what lets a refusal keep the destination intact.
  EXPECT_EQ(p.done, std::vector<int>{10000});
  for (unsigned char v : out.rgb) ASSERT_EQ(v, 77);
  EXPECT_EQ(zvHushelFree(h), 1);
}

TEST(Progress, OneReportBeforeEachTile) {
  const RgbImage img = tallCropRgb(photo(), 0, 24, 800);  // two strips of one tile
  float noise[6];
  estimate(img, noise);
  RgbImage out(img);
  Progress p;
  PSJob job = jobFor(img, out, &p);
  Settings s;
  s.strength = 0.0f;
  EXPECT_EQ(denoise(job, noise, s, nullptr), 1);
  // The value counts the tile about to start: 1 of 2 gives 5000, 2 of 2 gives 10000.
  EXPECT_EQ(p.done, (std::vector<int>{5000, 10000}));
}

// ---- in place ----------------------------------------------------------------------------

TEST(InPlace, SameResultAsOutOfPlace) {
  // Two strips: the second re-reads rows that the first has already written.
  const RgbImage img = withNoise(tallCropRgb(photo(), 100, 64, 800), 12.0f, 8);
  float noise[6];
  estimate(img, noise);
  Settings s;
  s.strength = 0.0f;
  // A median reads neighbouring pixels, so using rows already overwritten by the first strip would
  // change the result.
  s.chromaMedian = 3;
  RgbImage separate(img);
  PSJob job = jobFor(img, separate);
  ASSERT_EQ(denoise(job, noise, s, nullptr), 1);
  RgbImage inPlace(img);
  PSJob same = jobFor(inPlace, inPlace);
  ASSERT_EQ(denoise(same, noise, s, nullptr), 1);
  EXPECT_EQ(inPlace.rgb, separate.rgb);
  // Rules out a match that holds only because neither job changed anything.
  EXPECT_NE(separate.rgb, img.rgb);
}

// The block filter on two strips: in place still matches the separate destination.
TEST(InPlace, SameResultWithThePipeline) {
  const RgbImage img = withNoise(tallCropRgb(photo(), 200, 48, 800), 10.0f, 9);
  float noise[6];
  estimate(img, noise);
  Settings s;
  s.strength = 1.0f;
  s.chromaSmooth = 0.3f;
  RgbImage separate(img);
  PSJob job = jobFor(img, separate);
  Hu3Handle* h = nullptr;
  ASSERT_EQ(denoise(job, noise, s, &h), 1);
  RgbImage inPlace(img);
  PSJob same = jobFor(inPlace, inPlace);
  // The second job gets the slot filled by the first, so the match also shows that a used handle
  // does not influence the next image.
  ASSERT_EQ(denoise(same, noise, s, &h), 1);
  expectSamePixels(inPlace, separate);
  EXPECT_EQ(zvHushelFree(h), 1);
}

// ---- failures inside the stages ------------------------------------------------------------

TEST(StageFailure, ComesBackAsAResultAndTheHandleSurvives) {
  const RgbImage img = withNoise(cropRgb(photo(), 120, 200, 64, 64), 10.0f, 10);
  float noise[6];
  estimate(img, noise);
  Settings s;
  RgbImage out(img);
  PSJob job = jobFor(img, out);
  Hu3Handle* h = nullptr;
  ASSERT_EQ(denoise(job, noise, s, &h), 1);
  // A copy, because the same destination is overwritten by the next two steps.
  const RgbImage good = out;

  // Image rows fall back to the heap; the pyramid's work buffers cannot be had.
  zvIppFailAllocations(1000);
  std::fill(out.rgb.begin(), out.rgb.end(), (unsigned char)9);
  const int rc = denoise(job, noise, s, &h);
  // Allocation is restored before any check on the result: a failing ASSERT leaves the test at
  // once and would otherwise leave the failures switched on for later tests.
  zvIppFailAllocations(0);
  EXPECT_EQ(rc, 108 - 1000);
  for (unsigned char v : out.rgb) ASSERT_EQ(v, 9);  // the failed tile was not written
  ASSERT_NE(h, nullptr);
  // A failed tile must neither free the handle nor drop it from the live ones, or the retry below
  // could not use it.
  EXPECT_TRUE(hu3IsLiveHandle(h));

  ASSERT_EQ(denoise(job, noise, s, &h), 1);  // the same handle works again
  expectSamePixels(out, good);
  EXPECT_EQ(zvHushelFree(h), 1);
}

// ---- per-tile extras: chroma median and grain ----------------------------------------------

struct ExtraCase {
  const char* name;
  int chromaMedian;
  float grain;
  bool changed;
};
class TileExtras : public ::testing::TestWithParam<ExtraCase> {};

TEST_P(TileExtras, OnlyAboveTheirThresholdsAndReproducible) {
  const ExtraCase& c = GetParam();
  const RgbImage noisy = withNoise(cropRgb(photo(), 60, 300, 64, 48), 10.0f, 13);
  float noise[6];
  estimate(noisy, noise);
  const RgbImage plain = passThrough(noisy, noise);
  RgbImage first(noisy), second(noisy);
  Settings s;
  s.strength = 0.0f;
  s.chromaMedian = c.chromaMedian;
  s.grain = c.grain;
  // Both jobs read the same source but write to different buffers, so a result that depended on
  // addresses could differ here.
  PSJob a = jobFor(noisy, first), b = jobFor(noisy, second);
  ASSERT_EQ(denoise(a, noise, s, nullptr), 1);
  ASSERT_EQ(denoise(b, noise, s, nullptr), 1);
  EXPECT_EQ(first.rgb, second.rgb);  // grain is seeded from the tile, not from an address
  EXPECT_EQ(first.rgb != plain.rgb, c.changed);
}

// A negative median counts as off, and the grain threshold is exclusive: 0.01 changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, TileExtras,
                         ::testing::Values(ExtraCase{"none", 0, 0.0f, false},
                                           ExtraCase{"medianOff", -1, 0.0f, false},
                                           ExtraCase{"median", 2, 0.0f, true},
                                           ExtraCase{"grainAtThreshold", 0, 0.01f, false},
                                           ExtraCase{"grain", 0, 0.5f, true}),
                         zvtest::ParamName());

// ---- 16-bit jobs -----------------------------------------------------------------------------

TEST(SixteenBit, DenoisedLikeEightBit) {
  const RgbImage clean = cropRgb(photo(), 160, 60, 96, 96);
  const RgbImage noisy = withNoise(clean, 10.0f, 17);
  std::vector<unsigned short> src(noisy.rgb.size()), dst(noisy.rgb.size());
  // Scaling by 128 takes 255 to 32640, which stays inside the range up to 32768 checked below.
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = (unsigned short)(noisy.rgb[i] * 128);
  float noise[6];
  ASSERT_EQ(estimateHu3Noise(src.data(), PS_RGB16, 96 * 6, 96, 96, noise), 1);
  PSJob job{};
  job.type = PS_RGB16;
  job.src = src.data();
  // Three samples of two bytes make 6 bytes per pixel, 576 per row.
  job.srcRowBytes = 96 * 6;
  job.dst = dst.data();
  job.dstRowBytes = 96 * 6;
  job.width = job.height = 96;
  Settings s;
  Hu3Handle* h = nullptr;
  ASSERT_EQ(denoise(job, noise, s, &h), 1);
  RgbImage back(clean);
  for (std::size_t i = 0; i < dst.size(); ++i) {
    ASSERT_LE(dst[i], 32768);
    // The top value 32768 divides to 256, one more than a byte holds, hence the limit of 255
    // before the cast.
    back.rgb[i] = (unsigned char)std::min(255L, std::lround(dst[i] / 128.0));
  }
  // Both sides are measured against the clean crop, so the filter has to remove noise and not
  // merely return something near its input.
  EXPECT_GT(psnr(clean, back), psnr(clean, noisy) + 1.0);
  EXPECT_EQ(zvHushelFree(h), 1);
}

// ---- bad input ---------------------------------------------------------------------------

TEST(BadInput, RefusedWithMinus1) {
  const RgbImage img = cropRgb(photo(), 0, 0, 32, 32);
  float noise[6];
  estimate(img, noise);
  RgbImage out(img);
  std::fill(out.rgb.begin(), out.rgb.end(), (unsigned char)5);
  Settings s;
  // Called directly because the helper takes the job by reference and cannot pass null.
  EXPECT_EQ(zvHushelHu3(nullptr, noise, 1.0f, 0, 0.65f, 0, 0, 0.2f, 0, 0, 0, 0, 0.1f, nullptr), -1);
  PSJob job = jobFor(img, out);
  EXPECT_EQ(denoise(job, nullptr, s, nullptr), -1);  // no estimate for a running pipeline
  float broken[6] = {noise[0], std::nanf(""), 0.0f, noise[3], noise[4], 0.0f};
  EXPECT_EQ(denoise(job, broken, s, nullptr), -1);
  // The first value is made valid again so that the infinity in the next line is the only reason
  // for refusal.
  broken[1] = noise[1];
  broken[4] = INFINITY;
  EXPECT_EQ(denoise(job, broken, s, nullptr), -1);
  // Must stay ahead of the strength 0 call below, which is accepted and writes to the same image.
  for (unsigned char v : out.rgb) ASSERT_EQ(v, 5);  // nothing written by the refused calls
  s.strength = 0.0f;  // without the pipeline the estimate is not read
  EXPECT_EQ(denoise(job, broken, s, nullptr), 1);
  s.strength = 1.0f;
  job.type = PS_GRAY8;
  EXPECT_EQ(denoise(job, noise, s, nullptr), -1);
  // Restores the pixel type, so the zero width is the only thing wrong with the last job.
  job = jobFor(img, out);
  job.width = 0;
  EXPECT_EQ(denoise(job, noise, s, nullptr), -1);
}

// The pointer leads to a page that cannot be read, so touching the record would crash the test
// instead of failing a check.
TEST(ForeignHandle, TileFailsWithMinus2AndThePointerIsNotRead) {
  zvtest::UnreadablePage page;
  ASSERT_TRUE(page.ok());
  Hu3Handle* const p = page.as<Hu3Handle>();
  const RgbImage img = cropRgb(photo(), 0, 0, 48, 48);
  float noise[6];
  estimate(img, noise);
  RgbImage out(img);
  PSJob job = jobFor(img, out);
  Settings s;
  // The slot is a variable of its own; p keeps the original value to show that the call left the
  // slot alone.
  Hu3Handle* foreign = p;
  EXPECT_EQ(denoise(job, noise, s, &foreign), -2);
  EXPECT_EQ(foreign, p);
  EXPECT_EQ(zvHushelFree(foreign), -3);
  EXPECT_EQ(zvHushelFree(nullptr), 1);
}

// ---- a photograph with added noise ---------------------------------------------------------

struct GainCase {
  const char* name;
  float sigma;
  double minGain;  // dB, measured and recorded with some margin
};
class PhotoGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(PhotoGain, DenoisingGainsPsnr) {
  const GainCase& c = GetParam();
  const RgbImage clean = cropRgb(photo(), 160, 60, 160, 128);
  const RgbImage noisy = withNoise(clean, c.sigma, 21);
  float noise[6];
  estimate(noisy, noise);
  RgbImage out(noisy);
  PSJob job = jobFor(noisy, out);
  Settings s;
  s.strength = 1.0f;
  s.detail = 0.65f;
  s.chromaSmooth = 0.3f;
  Hu3Handle* h = nullptr;
  ASSERT_EQ(denoise(job, noise, s, &h), 1);
  const double before = psnr(clean, noisy), after = psnr(clean, out);
  // Recorded properties go into the gtest report, so the figures are kept when the test passes
  // too.
  RecordProperty("psnr_before", std::to_string(before));
  RecordProperty("psnr_after", std::to_string(after));
  EXPECT_GT(after - before, c.minGain) << "before " << before << " after " << after;
  EXPECT_EQ(zvHushelFree(h), 1);
}

// The measured gains are about 1.37 and 1.51 dB, which leaves roughly 0.4 and 0.5 dB above the
// minimum of 1.
INSTANTIATE_TEST_SUITE_P(Sigmas, PhotoGain,
                         // Measured: 28.27 -> 29.64 dB and 22.38 -> 23.89 dB.
                         ::testing::Values(GainCase{"sigma10", 10.0f, 1.0},
                                           GainCase{"sigma20", 20.0f, 1.0}),
                         zvtest::ParamName());

}  // namespace
