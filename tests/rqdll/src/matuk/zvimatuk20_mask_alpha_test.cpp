// Whole-image matting and the plane smoothing of the masking library, loaded by file as a
// caller loads it, with the memory budget injected: the three solving sizes on a
// photograph composite (alpha error floors), the promise that 0 and 255 stay only where
// the trimap had them, unusable arguments refused before anything is written, failures
// answered as results with the trimap as it was, calls serialised, and the filter's
// medians and Gaussian against a direct computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "rqdll/src/matuk/zvimatuk20.h"
#include "testkit/matting_composite.h"
#include "tests/support/matting_exports_fixture.h"
#include "tests/support/param_names.h"
#include "tests/support/processor_time.h"
#include "tests/support/sparse_marks.h"
#include "testkit/png_rgb.h"

namespace {

constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;
using MaskAlphaExport = zvtest::MattingExportsTest<kLibraryPath>;

// A composite 160 x 120 (19,200 pixels: 230,400 units of size estimate, so budgets of 231
// and more solve at full size, 58 to 230 at half size, 1 to 57 reduced).
const zvtest::MattingComposite& composite() {
  static const zvtest::MattingComposite c = [] {
    const RgbImage fg = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
    const RgbImage bg = loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png");
    return zvtest::makeMattingComposite(cropRgb(fg, 180, 40, 160, 120), cropRgb(bg, 120, 60, 160, 120));
  }();
  return c;
}

// The composite's planes and trimap in buffers with padded rows, and the work order.
struct Job {
  int width, height, planeStep, trimapStep;
  std::vector<std::uint8_t> planeBytes[3], trimap;
  std::array<std::uint8_t*, 3> planes{};
  zvtest::ProgressRecorder progress;
  MaskAlphaParams params{};

  explicit Job(const zvtest::MattingComposite& c)
      : width(c.width), height(c.height), planeStep(c.width + 7), trimapStep(c.width + 3) {
    const std::vector<unsigned char>* src[3] = {&c.red, &c.green, &c.blue};
    for (int k = 0; k < 3; ++k) {
      planeBytes[k].assign(std::size_t(planeStep) * height, 0);
      for (int y = 0; y < height; ++y)
        std::copy_n(src[k]->data() + std::size_t(y) * width, width, planeBytes[k].data() + std::size_t(y) * planeStep);
      planes[k] = planeBytes[k].data();
    }
    trimap.assign(std::size_t(trimapStep) * height, 0xA5);
    for (int y = 0; y < height; ++y)
      std::copy_n(c.trimap.data() + std::size_t(y) * width, width, trimap.data() + std::size_t(y) * trimapStep);
    params.planes = planes.data();
    params.planeStep = planeStep;
    params.trimap = trimap.data();
    params.trimapStep = trimapStep;
    params.width = width;
    params.height = height;
    params.progress = &zvtest::ProgressRecorder::report;
    params.progressData = &progress;
  }
  std::uint8_t& at(int x, int y) { return trimap[std::size_t(y) * trimapStep + x]; }
  // The result without the row padding.
  std::vector<unsigned char> alpha() const { return zvtest::unpaddedRows(trimap, trimapStep, width, height); }
};

// ---- the solving sizes ----

struct PathCase {
  const char* name;
  int budget;
  int stretchHigh, stretchLow;
  double maxError;  // mean absolute alpha error over the pixels to compute
};

class MaskAlphaSizes : public MaskAlphaExport, public ::testing::WithParamInterface<PathCase> {};

// Each size solves the composite close to its true alpha, creates no 0 or 255 the trimap
// did not have (the 200 / 50 stretch pushes many computed values to the ends), and reports
// its progress against a total of 130.
TEST_P(MaskAlphaSizes, SolvesTheComposite) {
  const PathCase& row = GetParam();
  setBudget(row.budget);
  Job job(composite());
  ASSERT_EQ(maskAlpha()(&job.params, 0, 0.0f, 255, 0, row.stretchHigh, row.stretchLow), 1);
  const std::vector<unsigned char> alpha = job.alpha();
  const zvtest::MattingComposite& c = composite();
  int ends = 0;
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    if (alpha[i] == 0) {
      ASSERT_EQ(c.trimap[i], 0) << "a new 0 at " << i;
    }
    if (alpha[i] == 255) {
      ASSERT_EQ(c.trimap[i], 255) << "a new 255 at " << i;
    }
    ends += (alpha[i] == 1 || alpha[i] == 254) && c.trimap[i] == 127;
  }
  if (row.stretchHigh - row.stretchLow < 255) {
    EXPECT_GT(ends, 100) << "the stretch reaches the ends";
  }
  EXPECT_LT(c.unknownMae(alpha), row.maxError);
  EXPECT_GT(c.unknownMae(c.trimap), 2.5 * row.maxError) << "the bare trimap is far off";
  for (int y = 0; y < job.height; ++y)
    ASSERT_EQ(job.trimap[std::size_t(y) * job.trimapStep + job.width], 0xA5) << "row padding written";
  EXPECT_GT(job.progress.calls.load(), 2);
  EXPECT_EQ(job.progress.lastTotal.load(), 130);
}

// Errors measured: full 35.5, half 33.8, reduced 32.6; stretched: full 37.0, reduced 34.3.
INSTANTIATE_TEST_SUITE_P(Paths, MaskAlphaSizes,
                         ::testing::Values(PathCase{"full", 3500000, 255, 0, 36.5},
                                           PathCase{"unknown_budget_full", 0, 255, 0, 36.5},
                                           PathCase{"half", 230, 255, 0, 35.0},
                                           PathCase{"reduced", 40, 255, 0, 34.0},
                                           PathCase{"full_stretched", 3500000, 200, 50, 38.0},
                                           PathCase{"reduced_stretched", 40, 200, 50, 35.5}),
                         zvtest::ParamName());

// The budget decides the size: a failed budget query solves at full size as a large
// budget does (the same bytes), a small budget at a smaller size (other bytes).
TEST_F(MaskAlphaExport, BudgetChoosesTheSize) {
  const auto run = [&](int budget) {
    setBudget(budget);
    Job job(composite());
    EXPECT_EQ(maskAlpha()(&job.params, 0, 0.0f, 255, 0, 255, 0), 1);
    return job.alpha();
  };
  const std::vector<unsigned char> full = run(231), unknown = run(0), half = run(230), reduced = run(57);
  EXPECT_EQ(full, unknown);
  EXPECT_NE(full, half);
  EXPECT_NE(half, reduced);
  // A workload that weighs in moves a full-size budget down a size.
  setBudget(231);
  Job job(composite());
  EXPECT_EQ(maskAlpha()(&job.params, 0, 100.0f, 255, 0, 255, 0), 1);
  EXPECT_EQ(job.alpha(), half);
}

// Solver levels: a trimap painted with 64 / 234 instead of 0 / 255, solved between those
// levels (gain 96 / 64: 234 maps to 255), gives the alpha of the 0 / 255 trimap, except
// that its ends become 1 and 254 (the caller painted no 0 or 255). Equal or crossed levels
// do not stretch (no division by zero) and solve as 255 / 0 does.
TEST_F(MaskAlphaExport, SolverLevels) {
  Job reference(composite());
  ASSERT_EQ(maskAlpha()(&reference.params, 0, 0.0f, 255, 0, 255, 0), 1);
  std::vector<unsigned char> expected = reference.alpha();
  for (auto& v : expected) v = v == 0 ? 1 : v == 255 ? 254 : v;
  Job painted(composite());
  for (auto& v : painted.trimap) v = v == 0 ? 64 : v == 255 ? 234 : v;
  ASSERT_EQ(maskAlpha()(&painted.params, 0, 0.0f, 234, 64, 255, 0), 1);
  EXPECT_EQ(painted.alpha(), expected);
  for (const auto& [high, low] : {std::pair{100, 100}, std::pair{20, 200}, std::pair{900, -40}}) {
    Job job(composite());
    EXPECT_EQ(maskAlpha()(&job.params, 0, 0.0f, high, low, 255, 0), 1) << high << "/" << low;
    EXPECT_EQ(job.alpha(), reference.alpha()) << high << "/" << low;
  }
}

// Stretch levels from the ends of the int range are as far apart as they look: no stretch,
// the alpha of 255 / 0.
TEST_F(MaskAlphaExport, StretchLevelsAtTheIntEndsDoNotWrap) {
  Job reference(composite());
  ASSERT_EQ(maskAlpha()(&reference.params, 0, 0.0f, 255, 0, 255, 0), 1);
  for (const auto& [high, low] : {std::pair{INT_MAX, INT_MIN}, std::pair{INT_MAX, -1}, std::pair{1000, INT_MIN}}) {
    Job job(composite());
    EXPECT_EQ(maskAlpha()(&job.params, 0, 0.0f, 255, 0, high, low), 1) << high << "/" << low;
    EXPECT_EQ(job.alpha(), reference.alpha()) << high << "/" << low;
  }
}

// ---- arguments and failures ----

struct ArgumentCase {
  const char* name;
  std::function<void(MaskAlphaParams&, float&)> spoil;
  int expected;
};

class MaskAlphaArguments : public MaskAlphaExport, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(MaskAlphaArguments, RefusedBeforeAnythingIsWritten) {
  Job job(composite());
  const std::vector<std::uint8_t> before = job.trimap;
  float workload = 0.0f;
  GetParam().spoil(job.params, workload);
  EXPECT_EQ(maskAlpha()(&job.params, 0, workload, 255, 0, 255, 0), GetParam().expected);
  EXPECT_EQ(job.trimap, before);
  EXPECT_EQ(job.progress.calls.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskAlphaArguments,
    ::testing::Values(
        ArgumentCase{"no_planes", [](MaskAlphaParams& p, float&) { p.planes = nullptr; }, -1000},
        ArgumentCase{"no_second_plane", [](MaskAlphaParams& p, float&) { p.planes[1] = nullptr; }, -1000},
        ArgumentCase{"no_trimap", [](MaskAlphaParams& p, float&) { p.trimap = nullptr; }, -1000},
        ArgumentCase{"negative_width", [](MaskAlphaParams& p, float&) { p.width = -5; }, -1000},
        ArgumentCase{"plane_step_short", [](MaskAlphaParams& p, float&) { p.planeStep = p.width - 1; }, -1000},
        ArgumentCase{"trimap_step_short", [](MaskAlphaParams& p, float&) { p.trimapStep = p.width - 1; }, -1000},
        ArgumentCase{"negative_workload", [](MaskAlphaParams&, float& w) { w = -1.0f; }, -1000},
        ArgumentCase{"nan_workload", [](MaskAlphaParams&, float& w) { w = std::numeric_limits<float>::quiet_NaN(); },
                     -1000},
        ArgumentCase{"empty_width", [](MaskAlphaParams& p, float&) { p.width = 0; }, 1},
        ArgumentCase{"empty_height", [](MaskAlphaParams& p, float&) { p.height = 0; }, 1}),
    zvtest::ParamName());

struct MarksCase {
  const char* name;
  int width, height;
  int keep, cut;  // pixels marked KEEP (255) and CUT (0), the rest grey
  zvtest::MarkLayout layout;
  int expected;   // 0 refused, 1 solved
};

class MaskAlphaMarks : public MaskAlphaExport, public ::testing::WithParamInterface<MarksCase> {};

// A refusal costs no more processor time than this (a solve of the grey 1024 x 768 trimap
// with four marks of each took 40 to 60 s).
constexpr double kRefusalCpuSeconds = 10.0;

// A trimap whose marks cannot decide the alpha is refused at once with 0 (nothing
// computed), the trimap untouched and no progress reported, as trimap to alpha refuses it:
// fewer than four pixels marked KEEP or fewer than four CUT (with one mark of each a grey
// 1024 x 768 trimap took 22 to 45 s and 2.5 GB; with none, 51 s and 11 GB), or four or five
// of each, in a row, on the border or scattered, reaching almost none of the open pixels
// of 1024 x 768 or of 2048 x 1536 (solved at half size): a system the direct solver could
// not factor, 22 to 29 s and 2.5 GB, and an alpha between 8 and 247 on 99 % of the pixels.
// Four of each decide a small image.
TEST_P(MaskAlphaMarks, RefusedAtOnceWhereTheMarksCannotDecide) {
  const MarksCase& c = GetParam();
  const std::size_t n = std::size_t(c.width) * std::size_t(c.height);
  std::vector<std::uint8_t> planeBytes[3], trimap = zvtest::sparseMarks(c.width, c.height, c.keep, c.cut, c.layout);
  for (int k = 0; k < 3; ++k) {
    planeBytes[k].resize(n);
    for (std::size_t i = 0; i < n; ++i) planeBytes[k][i] = std::uint8_t(40 + (i * (k + 3)) % 170);
  }
  const std::vector<std::uint8_t> before = trimap;
  std::array<std::uint8_t*, 3> planes{planeBytes[0].data(), planeBytes[1].data(), planeBytes[2].data()};
  zvtest::ProgressRecorder progress;
  MaskAlphaParams params{};
  params.planes = planes.data();
  params.planeStep = c.width;
  params.trimap = trimap.data();
  params.trimapStep = c.width;
  params.width = c.width;
  params.height = c.height;
  params.progress = &zvtest::ProgressRecorder::report;
  params.progressData = &progress;
  const double cpu = zvtest::processCpuSeconds();
  ASSERT_EQ(maskAlpha()(&params, 0, 0.0f, 255, 0, 255, 0), c.expected);
  if (c.expected == 0) {
    EXPECT_LT(zvtest::processCpuSeconds() - cpu, kRefusalCpuSeconds);
    EXPECT_EQ(trimap, before);
    EXPECT_EQ(progress.calls.load(), 0);
    return;
  }
  EXPECT_GT(progress.calls.load(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (before[i] != 127) {
      ASSERT_EQ(trimap[i], before[i]) << "marked pixel " << i;
    } else {
      ASSERT_GE(trimap[i], 1) << "open pixel " << i << " computed";
      ASSERT_LE(trimap[i], 254) << "open pixel " << i << " computed";
    }
  }
}

using zvtest::MarkLayout;

INSTANTIATE_TEST_SUITE_P(
    Trimaps, MaskAlphaMarks,
    ::testing::Values(MarksCase{"greyPhotographSize", 1024, 768, 0, 0, MarkLayout::Row, 0},
                      MarksCase{"greyTiny", 3, 2, 0, 0, MarkLayout::Row, 0},
                      MarksCase{"keepOnly", 64, 48, 20, 0, MarkLayout::Row, 0},
                      MarksCase{"cutOnly", 64, 48, 0, 20, MarkLayout::Row, 0},
                      MarksCase{"oneOfEachPhotographSize", 1024, 768, 1, 1, MarkLayout::Row, 0},
                      MarksCase{"oneOfEach", 64, 48, 1, 1, MarkLayout::Row, 0},
                      MarksCase{"threeOfEach", 64, 48, 3, 3, MarkLayout::Row, 0},
                      MarksCase{"tenKeepThreeCut", 64, 48, 10, 3, MarkLayout::Row, 0},
                      MarksCase{"threeKeepTenCut", 64, 48, 3, 10, MarkLayout::Row, 0},
                      MarksCase{"fourOfEach", 64, 48, 4, 4, MarkLayout::Row, 1},
                      MarksCase{"fourOfEachTiny", 3, 3, 4, 4, MarkLayout::Row, 1},
                      MarksCase{"fourOfEachInARow1024", 1024, 768, 4, 4, MarkLayout::Row, 0},
                      MarksCase{"fourOfEachOnTheBorder1024", 1024, 768, 4, 4, MarkLayout::Border, 0},
                      MarksCase{"fourOfEachScattered1024", 1024, 768, 4, 4, MarkLayout::Scattered, 0},
                      MarksCase{"fiveOfEachInARow1024", 1024, 768, 5, 5, MarkLayout::Row, 0},
                      MarksCase{"fiveOfEachOnTheBorder1024", 1024, 768, 5, 5, MarkLayout::Border, 0},
                      MarksCase{"fiveOfEachScattered1024", 1024, 768, 5, 5, MarkLayout::Scattered, 0},
                      MarksCase{"fourOfEachInARow2048", 2048, 1536, 4, 4, MarkLayout::Row, 0},
                      MarksCase{"fourOfEachOnTheBorder2048", 2048, 1536, 4, 4, MarkLayout::Border, 0},
                      MarksCase{"fourOfEachScattered2048", 2048, 1536, 4, 4, MarkLayout::Scattered, 0},
                      MarksCase{"fiveOfEachInARow2048", 2048, 1536, 5, 5, MarkLayout::Row, 0},
                      MarksCase{"fiveOfEachOnTheBorder2048", 2048, 1536, 5, 5, MarkLayout::Border, 0},
                      MarksCase{"fiveOfEachScattered2048", 2048, 1536, 5, 5, MarkLayout::Scattered, 0}),
    zvtest::ParamName());

TEST_F(MaskAlphaExport, NullParams) { EXPECT_EQ(maskAlpha()(nullptr, 0, 0.0f, 255, 0, 255, 0), -1000); }

// No memory for the saved trimap: -898 and the trimap as it was; a failed direct solve
// (after the trimap was saved and reduced) leaves it as it was too.
TEST_F(MaskAlphaExport, FailuresLeaveTheTrimap) {
  Job noMemory(composite());
  const std::vector<std::uint8_t> before = noMemory.trimap;
  failImages(1000, 1000);
  EXPECT_EQ(maskAlpha()(&noMemory.params, 0, 0.0f, 255, 0, 255, 0), -898);
  failImages(0, 0);
  EXPECT_EQ(noMemory.trimap, before);

  setBudget(230);
  Job solverFails(composite());
  pardisoOutOfMemoryAt(22);
  const int result = maskAlpha()(&solverFails.params, 0, 0.0f, 255, 0, 255, 0);
  pardisoOutOfMemoryAt(0);
  EXPECT_EQ(result, -875) << "the solver's out-of-memory code, 125";
  EXPECT_EQ(solverFails.trimap, before);
}

// A system the direct solver cannot factor is solved by conjugate gradients.
TEST_F(MaskAlphaExport, UnfactorableSystemSolvedIteratively) {
  pardisoNotPositive(1000);
  Job job(composite());
  ASSERT_EQ(maskAlpha()(&job.params, 0, 0.0f, 255, 0, 255, 0), 1);
  EXPECT_LT(composite().unknownMae(job.alpha()), 36.5) << "as the direct solve (35.5)";
}

// Tiny images have no smaller size: with no budget and a large workload they are solved as
// they are, or at sizes of at least one pixel, never at 0 pixels. Four pixels of each mark
// at the ends, the rest open.
TEST_F(MaskAlphaExport, TinyImagesAtAnyBudget) {
  for (const auto& [w, h] : {std::pair{1, 40}, std::pair{40, 1}, std::pair{3, 3}, std::pair{2, 300}}) {
    std::vector<std::uint8_t> plane(std::size_t(w) * h, 90), trimap(std::size_t(w) * h, 127);
    std::fill_n(trimap.begin(), 4, 0);
    std::fill_n(trimap.rbegin(), 4, 255);
    std::array<std::uint8_t*, 3> planes{plane.data(), plane.data(), plane.data()};
    MaskAlphaParams p{};
    p.planes = planes.data();
    p.planeStep = w;
    p.trimap = trimap.data();
    p.trimapStep = w;
    p.width = w;
    p.height = h;
    setBudget(1);
    EXPECT_EQ(maskAlpha()(&p, 0, 1e9f, 255, 0, 255, 0), 1) << w << "x" << h;
    EXPECT_EQ(std::count(trimap.begin() + 4, trimap.end() - 4, 0), 0) << w << "x" << h;
    EXPECT_EQ(std::count(trimap.begin() + 4, trimap.end() - 4, 255), 0) << w << "x" << h;
  }
}

// Two callers at once: each call's reports all reach its own callback, as many as a lone
// call makes (the calls do not overlap on the shared progress state).
TEST_F(MaskAlphaExport, CallsAreSerialised) {
  Job lone(composite());
  ASSERT_EQ(maskAlpha()(&lone.params, 0, 0.0f, 255, 0, 255, 0), 1);
  const int reports = lone.progress.calls.load();
  Job a(composite()), b(composite());
  int ra = 0, rb = 0;
  std::thread ta([&] { ra = maskAlpha()(&a.params, 0, 0.0f, 255, 0, 255, 0); });
  std::thread tb([&] { rb = maskAlpha()(&b.params, 0, 0.0f, 255, 0, 255, 0); });
  ta.join();
  tb.join();
  EXPECT_EQ(ra, 1);
  EXPECT_EQ(rb, 1);
  EXPECT_EQ(a.progress.calls.load(), reports);
  EXPECT_EQ(b.progress.calls.load(), reports);
  EXPECT_EQ(a.alpha(), lone.alpha());
  EXPECT_EQ(b.alpha(), lone.alpha());
}

// ---- zvfilterIm8u ----

// The filter computed directly: cross median of 5 or 9 samples over the inner rectangle,
// then the 5x5 Gaussian (/571, nearest) over the rectangle 2 further in.
std::vector<std::uint8_t> filteredDirectly(const std::vector<std::uint8_t>& src, int w, int h, int mode) {
  const int reach = mode == 0 ? 1 : 2, inner = reach + 2;
  std::vector<std::uint8_t> median(src), out(src);
  for (int y = reach; y < h - reach; ++y)
    for (int x = reach; x < w - reach; ++x) {
      std::vector<int> v{src[std::size_t(y) * w + x]};
      for (int d = 1; d <= reach; ++d)
        for (const auto& [dx, dy] : {std::pair{d, 0}, std::pair{-d, 0}, std::pair{0, d}, std::pair{0, -d}})
          v.push_back(src[std::size_t(y + dy) * w + x + dx]);
      std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
      median[std::size_t(y) * w + x] = std::uint8_t(v[v.size() / 2]);
    }
  static const int k[5] = {2, 7, 12, 7, 2}, kc[5] = {7, 31, 52, 31, 7}, km[5] = {12, 52, 127, 52, 12};
  const int* rows[5] = {k, kc, km, kc, k};
  for (int y = inner; y < h - inner; ++y)
    for (int x = inner; x < w - inner; ++x) {
      int sum = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) sum += rows[dy + 2][dx + 2] * median[std::size_t(y + dy) * w + x + dx];
      out[std::size_t(y) * w + x] = std::uint8_t(std::floor(sum / 571.0 + 0.5));
    }
  return out;
}

struct FilterCase {
  const char* name;
  int mode, width, height;
  bool changes;  // whether the plane can change at all
};

class FilterIm8u : public MaskAlphaExport, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterIm8u, MatchesTheDirectFilter) {
  const FilterCase& row = GetParam();
  std::mt19937 rng(7);
  std::vector<std::uint8_t> plane(std::size_t(row.width) * row.height);
  for (auto& v : plane) v = std::uint8_t(rng() % 256);
  const std::vector<std::uint8_t> before = plane;
  EXPECT_EQ(filterIm8u()(plane.data(), row.width, row.width, row.height, row.mode), 1);
  if (!row.changes) {
    EXPECT_EQ(plane, before);
    return;
  }
  EXPECT_EQ(plane, filteredDirectly(before, row.width, row.height, row.mode));
  EXPECT_NE(plane, before);
}

INSTANTIATE_TEST_SUITE_P(Modes, FilterIm8u,
                         ::testing::Values(FilterCase{"cross3", 0, 40, 30, true},
                                           FilterCase{"cross5", 1, 33, 41, true},
                                           FilterCase{"cross3_smallest", 0, 7, 7, true},
                                           FilterCase{"cross3_too_narrow", 0, 6, 30, false},
                                           FilterCase{"cross5_too_short", 1, 40, 8, false},
                                           FilterCase{"mode2_nothing", 2, 40, 30, false},
                                           FilterCase{"negative_mode_nothing", -1, 40, 30, false}),
                         zvtest::ParamName());

TEST_F(MaskAlphaExport, FilterArguments) {
  std::vector<std::uint8_t> plane(100, 9);
  EXPECT_EQ(filterIm8u()(nullptr, 10, 10, 10, 0), -1000);
  EXPECT_EQ(filterIm8u()(plane.data(), 9, 10, 10, 0), -1000);
  EXPECT_EQ(filterIm8u()(plane.data(), 10, -1, 10, 0), -1000);
  failImages(1000, 1000);
  EXPECT_EQ(filterIm8u()(plane.data(), 10, 10, 10, 0), -898) << "no memory for the temporary plane";
  failImages(0, 0);
  EXPECT_EQ(plane, std::vector<std::uint8_t>(100, 9));
}

}  // namespace
