// The noise-reduction export zvHushelHu4: refused calls, the busy answer, cancels at the
// export's own reports, failures inside coming back as results, the plane geometry, the
// round trip without filtering, grain, the thread cap, and the PSNR gain on a photograph.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "rqdll/src/hushel/zvihushel41.h"
#include "tests/support/failed_primitive.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "zvenhlib/hu4/hushel_hu4.h"
#include "zvutils/engine_errors.h"
#include "zvutils/img.h"

namespace {

// An 8-bit RGB host image with padded rows (the padding must never change).
struct Host8 {
  int width, height, rowBytes;
  std::vector<unsigned char> bytes;
  PSImage image{};
  Host8(int w, int h, int pad = 5) : width(w), height(h), rowBytes(3 * w + pad), bytes(std::size_t(rowBytes) * h, 77) {
    image.type = PS_RGB8;
    image.data = bytes.data();
    image.rowBytes = rowBytes;
    image.width = w;
    image.height = h;
  }
  unsigned char* px(int x, int y) { return bytes.data() + std::size_t(y) * rowBytes + 3 * x; }
};

Host8 photo8(int x0, int y0, int w, int h) {
  const RgbImage photo = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
  Host8 host(w, h);
  const RgbImage crop = cropRgb(photo, x0, y0, w, h);
  for (int y = 0; y < h; ++y) std::memcpy(host.px(0, y), crop.row(y), std::size_t(3) * w);
  return host;
}

void addNoise(Host8& host, float sigma, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> n(0.0f, sigma);
  for (int y = 0; y < host.height; ++y)
    for (int i = 0; i < 3 * host.width; ++i) {
      unsigned char& v = host.px(0, y)[i];
      v = static_cast<unsigned char>(std::clamp(std::lround(v + n(rng)), 0L, 255L));
    }
}

double psnr8(Host8& a, Host8& b) {
  double se = 0;
  for (int y = 0; y < a.height; ++y)
    for (int i = 0; i < 3 * a.width; ++i) {
      const double d = double(a.px(0, y)[i]) - b.px(0, y)[i];
      se += d * d;
    }
  return 10.0 * std::log10(255.0 * 255.0 / (se / (3.0 * a.width * a.height)));
}

constexpr Hu4NoiseEstimate kQuiet{1e-6f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 0.3f};  // no 3-D DCT stage
constexpr Hu4NoiseEstimate kNoisy{0.04f, 0.03f, 0.03f, 0.04f, 0.04f, 0.3f};

// Progress recorder: cancels when `cancelAt` says so; may run a nested call.
struct Recorder {
  std::vector<int> reports;
  int (*cancelAt)(int current) = nullptr;
  std::size_t cancelAtReport = 0;  // 1-based; 0: never
  int maxThreads = 0;
  std::function<void()> nested;
  static int report(int current, int, void* user) {
    auto* r = static_cast<Recorder*>(user);
    r->reports.push_back(current);
    r->maxThreads = std::max(r->maxThreads, omp_get_max_threads());
    if (r->nested) {
      auto once = std::move(r->nested);
      r->nested = nullptr;
      once();
    }
    if (r->cancelAtReport && r->reports.size() == r->cancelAtReport) return 0;
    return r->cancelAt && r->cancelAt(current) ? 0 : 1;
  }
  ProgressInfo record() { return ProgressInfo{0, 0, &Recorder::report, this, 0}; }
};

// The engine's usual settings: median 1, chroma 0.02, no deblur, no grain.
int hu4(ProgressInfo* p, PSImage* image, const Hu4NoiseEstimate* noise) {
  return zvHushelHu4(p, image, noise, 0.0f, 0.0f, 1, 0.02f, 0.0f, 0);
}

struct RefusalCase {
  const char* name;
  int type, width, rowBytesDelta;
  bool nullProgress, nullImage, nullNoise;
  float sigmaY;
};

class HushelHu4Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HushelHu4Refusal, MinusThreeWithNothingTouched) {
  const RefusalCase& c = GetParam();
  Host8 host(40, 30);
  host.image.type = c.type;
  host.image.width = c.width;
  host.image.rowBytes += c.rowBytesDelta;
  const std::vector<unsigned char> before = host.bytes;
  Recorder rec;
  ProgressInfo p = rec.record();
  Hu4NoiseEstimate noise = kNoisy;
  noise.sigmaY = c.sigmaY;
  EXPECT_EQ(zvHushelHu4(c.nullProgress ? nullptr : &p, c.nullImage ? nullptr : &host.image,
                        c.nullNoise ? nullptr : &noise, 0, 0, 0, 0, 0, 0),
            -3);
  EXPECT_EQ(host.bytes, before);
  EXPECT_TRUE(rec.reports.empty());
  EXPECT_EQ(p.current, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HushelHu4Refusal,
    ::testing::Values(RefusalCase{"type5", PS_ARGB8, 40, 0, false, false, false, 0.04f},
                      RefusalCase{"type2", 2, 40, 0, false, false, false, 0.04f},
                      RefusalCase{"zeroWidth", PS_RGB8, 0, 0, false, false, false, 0.04f},
                      RefusalCase{"shortRows", PS_RGB8, 40, -6, false, false, false, 0.04f},
                      RefusalCase{"noProgress", PS_RGB8, 40, 0, true, false, false, 0.04f},
                      RefusalCase{"noImage", PS_RGB8, 40, 0, false, true, false, 0.04f},
                      RefusalCase{"noNoise", PS_RGB8, 40, 0, false, false, true, 0.04f},
                      RefusalCase{"nanNoise", PS_RGB8, 40, 0, false, false, false,
                                  std::numeric_limits<float>::quiet_NaN()},
                      RefusalCase{"infiniteNoise", PS_RGB8, 40, 0, false, false, false,
                                  std::numeric_limits<float>::infinity()},
                      RefusalCase{"noiseFigure100", PS_RGB8, 40, 0, false, false, false, 100.0f},
                      RefusalCase{"noiseFigureAboveTen", PS_RGB8, 40, 0, false, false, false, 10.5f},
                      RefusalCase{"negativeNoiseFigure", PS_RGB8, 40, 0, false, false, false, -1.0f},
                      RefusalCase{"noiseFigure1e30", PS_RGB8, 40, 0, false, false, false, 1e30f}),
    zvtest::ParamName());

TEST(HushelHu4, PlaneSides) {
  EXPECT_EQ(hu4PlaneSide(16), 256);
  EXPECT_EQ(hu4PlaneSide(144), 256);
  EXPECT_EQ(hu4PlaneSide(145), 256);
  EXPECT_EQ(hu4PlaneSide(160), 272);
  EXPECT_EQ(hu4PlaneSide(1000), 1104);
  EXPECT_EQ(hu4GrainAmplitude(0.015f), 492);
  EXPECT_EQ(hu4GrainAmplitude(1.0f), 32767);
  EXPECT_EQ(hu4GrainAmplitude(5.0f), 32767);  // no 16-bit wrap
}

// Without a 3-D DCT stage (all noise figures tiny) the image only makes the normalising
// round trip, which gives every 8-bit sample back; the row padding is never touched. The
// reports are 2, 1002, then total twice.
TEST(HushelHu4, RoundTripWithoutTheStage) {
  Host8 host = photo8(100, 100, 16, 16);
  const std::vector<unsigned char> before = host.bytes;
  Recorder rec;
  ProgressInfo p = rec.record();
  EXPECT_EQ(zvHushelHu4(&p, &host.image, &kQuiet, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(host.bytes, before);
  EXPECT_EQ(rec.reports, (std::vector<int>{2, 1002, 100000, 100000}));
}

// The answers at the first report (2) and at the very last one change nothing; a 0 at the
// report after the inverse transform cancels (with the image written).
TEST(HushelHu4, AnswersThatCancelAndThatAreIgnored) {
  for (std::size_t report : {1u, 2u, 3u, 4u}) {
    Host8 host = photo8(100, 100, 16, 16);
    Recorder rec;
    rec.cancelAtReport = report;
    ProgressInfo p = rec.record();
    EXPECT_EQ(zvHushelHu4(&p, &host.image, &kQuiet, 0, 0, 0, 0, 0, 0), report == 2 || report == 3 ? 0 : 1)
        << report;
    EXPECT_EQ(rec.reports.size(), report == 2 || report == 3 ? report : 4u) << report;
  }
}

// A second call while one runs answers 1 at once and touches neither its image nor its record.
TEST(HushelHu4, BusyAnswersOne) {
  Host8 host = photo8(100, 100, 40, 30), other = photo8(0, 0, 40, 30);
  const std::vector<unsigned char> otherBefore = other.bytes;
  Recorder rec, otherRec;
  ProgressInfo p = rec.record(), q = otherRec.record();
  int nestedResult = 99;
  rec.nested = [&] { nestedResult = zvHushelHu4(&q, &other.image, &kNoisy, 0, 0, 0, 0, 0, 0); };
  EXPECT_EQ(zvHushelHu4(&p, &host.image, &kQuiet, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(nestedResult, 1);
  EXPECT_EQ(other.bytes, otherBefore);
  EXPECT_TRUE(otherRec.reports.empty());
  EXPECT_EQ(q.current, 0);
  Recorder again;
  ProgressInfo r = again.record();
  EXPECT_EQ(zvHushelHu4(&r, &other.image, &kQuiet, 0, 0, 0, 0, 0, 0), 1);  // free again
  EXPECT_FALSE(again.reports.empty());
}

// Calls from 8 threads at once, each on its own noisy picture, each get their picture
// denoised as a call on its own does: the later ones wait, none answers 1 over an untouched
// image. The block matching's randomised trees let two runs differ slightly: within 42 dB.
TEST(HushelHu4, CallsFromEightThreadsEachGiveTheirSerialResult) {
  constexpr int kThreads = 8, kRounds = 3, kSide = 96;
  std::vector<Host8> noisy, serial;
  const std::vector<Hu4NoiseEstimate> noise(kThreads, kNoisy);
  for (int t = 0; t < kThreads; ++t) {
    noisy.push_back(photo8(40 * t, 30 * t, kSide, kSide));
    addNoise(noisy.back(), 12.0f, 11 + t);
    serial.push_back(noisy.back());
    serial.back().image.data = serial.back().bytes.data();
    Recorder rec;
    ProgressInfo p = rec.record();
    ASSERT_EQ(hu4(&p, &serial.back().image, &noise[t]), 1);
    ASSERT_LT(psnr8(serial.back(), noisy.back()), 40.0) << "the serial run denoised";
  }
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Host8> work = noisy;
    std::vector<int> results(kThreads, 99);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      work[t].image.data = work[t].bytes.data();
      threads.emplace_back([&, t] {
        Recorder rec;
        ProgressInfo p = rec.record();
        ++ready;
        while (ready.load() < kThreads) std::this_thread::yield();
        results[t] = hu4(&p, &work[t].image, &noise[t]);
      });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(results[t], 1) << "round " << round << ", thread " << t;
      EXPECT_NE(work[t].bytes, noisy[t].bytes) << "round " << round << ", thread " << t << ": untouched";
      EXPECT_GT(psnr8(work[t], serial[t]), 42.0) << "round " << round << ", thread " << t;
    }
  }
}

// A primitive failing at the start, in the middle or at the end of the run fails the call,
// with the picture as it was or wholly written.
TEST(HushelHu4, AFailedPrimitiveFailsTheCall) {
  Host8 host = photo8(180, 60, 64, 48);
  addNoise(host, 10.0f, 7);
  const std::vector<unsigned char> noisy = host.bytes;
  zvtest::FailedPrimitiveRun r;
  r.reset = [&] { std::copy(noisy.begin(), noisy.end(), host.bytes.begin()); };
  r.run = [&] {
    Recorder rec;
    ProgressInfo p = rec.record();
    return hu4(&p, &host.image, &kNoisy);
  };
  r.output = [&] { return host.bytes; };
  r.answerFor = zvtest::convertedAnswer;
  zvtest::expectFailedPrimitivesFail(r);
}

// A 16-bit 32768 comes back as 32767 even when the call is cancelled at 1002; nothing else
// changes then.
TEST(HushelHu4, CancelAfterTheForwardTransform) {
  const int w = 20, h = 10, rowBytes = 2 * 3 * w + 4;
  std::vector<std::uint16_t> px(std::size_t(rowBytes / 2) * h, 12000);
  px[7] = 32768;
  const std::vector<std::uint16_t> before = px;
  PSImage image{PS_RGB16, 0, px.data(), rowBytes, w, h, 0};
  Recorder rec;
  rec.cancelAt = [](int current) { return current == 1002 ? 1 : 0; };
  ProgressInfo p = rec.record();
  EXPECT_EQ(zvHushelHu4(&p, &image, &kNoisy, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(px[7], 32767);
  for (std::size_t i = 0; i < px.size(); ++i)
    if (i != 7) { ASSERT_EQ(px[i], before[i]) << i; }
  EXPECT_EQ(rec.reports, (std::vector<int>{2, 1002}));
}

// A cancel at the report after the inverse transform (the one before the last) answers 0
// with the image written. Reports never fall, and at most 4 threads work.
TEST(HushelHu4, CancelAtTheLastCountedReport) {
  Host8 host = photo8(100, 100, 40, 30);
  addNoise(host, 10.0f, 3);
  const std::vector<unsigned char> before = host.bytes;
  Recorder counting;
  ProgressInfo p = counting.record();
  Host8 first = host;
  first.image.data = first.bytes.data();
  ASSERT_EQ(hu4(&p, &first.image, &kNoisy), 1);
  EXPECT_LE(counting.maxThreads, 4);
  for (std::size_t i = 1; i < counting.reports.size(); ++i)
    EXPECT_GE(counting.reports[i], counting.reports[i - 1]);

  Recorder rec;
  rec.cancelAtReport = counting.reports.size() - 1;
  ProgressInfo q = rec.record();
  EXPECT_EQ(hu4(&q, &host.image, &kNoisy), 0);
  EXPECT_NE(host.bytes, before);
  EXPECT_EQ(rec.reports.size(), counting.reports.size() - 1);
}

// With the deblur pass on, a 0 at the report that follows it cancels before the inverse
// transform: the host image is left as it was.
TEST(HushelHu4, CancelAfterTheDeblur) {
  Host8 host = photo8(100, 100, 40, 30);
  addNoise(host, 10.0f, 3);
  const std::vector<unsigned char> before = host.bytes;
  const auto run = [](Recorder& rec, Host8& image) {
    ProgressInfo p = rec.record();
    return zvHushelHu4(&p, &image.image, &kNoisy, 0.0f, 0.5f, 1, 0.02f, 0.0f, 0);
  };
  Recorder counting;
  Host8 first = host;
  first.image.data = first.bytes.data();
  ASSERT_EQ(run(counting, first), 1);
  ASSERT_GE(counting.reports.size(), 5u);

  Recorder rec;
  rec.cancelAtReport = counting.reports.size() - 2;  // after the deblur, before the inverse
  EXPECT_EQ(run(rec, host), 0);
  EXPECT_EQ(host.bytes, before);
  EXPECT_EQ(rec.reports.size(), counting.reports.size() - 2);
}

// An image allocation failing inside: 102 comes back as -898 after a last report, and the
// next call runs.
TEST(HushelHu4, InjectedImageFailure) {
  Host8 host = photo8(100, 100, 40, 30);
  const std::vector<unsigned char> before = host.bytes;
  Recorder rec;
  ProgressInfo p = rec.record();
  {
    const zv::ImageAllocFailures fail(1, 1);
    EXPECT_EQ(hu4(&p, &host.image, &kNoisy), -898);
  }
  EXPECT_EQ(host.bytes, before);
  EXPECT_EQ(p.current, 100000);
  ProgressInfo q = rec.record();
  EXPECT_EQ(hu4(&q, &host.image, &kNoisy), 1);
}

// Grain of a fixed seed: the same call twice gives the same image, unlike one without grain.
TEST(HushelHu4, GrainRepeats) {
  Host8 a = photo8(100, 100, 40, 30), b = photo8(100, 100, 40, 30), plain = photo8(100, 100, 40, 30);
  Recorder rec;
  ProgressInfo p = rec.record(), q = rec.record(), r = rec.record();
  EXPECT_EQ(zvHushelHu4(&p, &a.image, &kQuiet, 0, 0, 0, 0, 0.015f, 0), 1);
  EXPECT_EQ(zvHushelHu4(&q, &b.image, &kQuiet, 0, 0, 0, 0, 0.015f, 0), 1);
  EXPECT_EQ(zvHushelHu4(&r, &plain.image, &kQuiet, 0, 0, 0, 0, 1e-5f, 0), 1);
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_NE(a.bytes, plain.bytes);
}

struct GainCase {
  const char* name;
  float sigma;  // 8-bit levels
  float deblur;
  double floorDb;
};

class HushelHu4Photo : public ::testing::TestWithParam<GainCase> {};

// The noise figures the estimate export measures on the noisy image, the engine's defaults
// otherwise (median 1, chroma 0.02): the RGB PSNR against the clean crop rises.
TEST_P(HushelHu4Photo, RgbGain) {
  const GainCase& c = GetParam();
  Host8 clean = photo8(80, 60, 320, 256), noisy = photo8(80, 60, 320, 256);
  addNoise(noisy, c.sigma, 5);
  Hu4NoiseEstimate noise{};
  ASSERT_EQ(zvHu4NoiseEst(&noisy.image, &noise), 1);
  const double before = psnr8(noisy, clean);
  Recorder rec;
  ProgressInfo p = rec.record();
  ASSERT_EQ(zvHushelHu4(&p, &noisy.image, &noise, 0.0f, c.deblur, 1, 0.02f, 0.0f, 0), 1);
  const double after = psnr8(noisy, clean);
  std::printf("[ measured ] %s: %.2f dB -> %.2f dB (gain %.2f dB)\n", c.name, before, after, after - before);
  EXPECT_GT(after - before, c.floorDb);
}

INSTANTIATE_TEST_SUITE_P(Cases, HushelHu4Photo,
                         ::testing::Values(GainCase{"sigma10", 10.0f, 0.0f, 5.4},
                                           GainCase{"sigma25", 25.0f, 0.0f, 6.7},
                                           GainCase{"sigma10deblur", 10.0f, 0.3f, 1.9}),
                         zvtest::ParamName());

}  // namespace
