// Trimap to alpha through the loaded masking library, with the memory budget injected so
// that the pyramid level and the refinement tiles are chosen, not found: the answers for
// regions with too little to solve, the margin band, painted pixels that never change,
// computed pixels in 1..254, the alpha error of draft and high quality at each level on a
// photograph composite, unusable arguments, and failures that leave the mask as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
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
using KeepCutExport = zvtest::MattingExportsTest<kLibraryPath>;

// A B, G, R, A picture with a mask, padded rows, and the work order over the whole image.
struct Canvas {
  int width, height, imageStep, maskStep;
  std::vector<std::uint8_t> image, mask;
  zvtest::ProgressRecorder progress;
  KeepCutParams params{};

  Canvas(int w, int h) : width(w), height(h), imageStep(4 * w + 12), maskStep(w + 5) {
    image.assign(std::size_t(imageStep) * h, 0);
    mask.assign(std::size_t(maskStep) * h, 0x5A);  // the padding keeps 0x5A
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* px = &image[std::size_t(y) * imageStep + 4 * x];
        px[0] = std::uint8_t(40 + x % 50), px[1] = std::uint8_t(90 + y % 40), px[2] = std::uint8_t(x * 7 + y * 3);
        at(x, y) = TRIMAP_CUT;
      }
    params.image = image.data();
    params.imageStep = imageStep;
    params.mask = mask.data();
    params.maskStep = maskStep;
    params.width = w;
    params.height = h;
    params.roiWidth = w;
    params.roiHeight = h;
    params.progress = &zvtest::ProgressRecorder::report;
    params.progressData = &progress;
  }
  explicit Canvas(const zvtest::MattingComposite& c) : Canvas(c.width, c.height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t i = std::size_t(y) * width + x;
        std::uint8_t* px = &image[std::size_t(y) * imageStep + 4 * x];
        px[0] = c.blue[i], px[1] = c.green[i], px[2] = c.red[i], px[3] = 0;
        at(x, y) = c.trimap[i];
      }
  }
  std::uint8_t& at(int x, int y) { return mask[std::size_t(y) * maskStep + x]; }
  void fill(int x0, int y0, int w, int h, std::uint8_t v) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) at(x, y) = v;
  }
  void region(int x, int y, int w, int h, int margin) {
    params.roiX = x, params.roiY = y, params.roiWidth = w, params.roiHeight = h, params.margin = margin;
  }
  std::vector<unsigned char> alpha() const { return zvtest::unpaddedRows(mask, maskStep, width, height); }
};

// ---- regions with too little to solve, and the margin band ----

struct RegionCase {
  const char* name;
  std::function<void(Canvas&)> paint;  // on a 100 x 100 CUT canvas with a KEEP right half
  int expected;
  bool changes;  // whether the mask may change at all
};

class KeepCutRegions : public KeepCutExport, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(KeepCutRegions, Answer) {
  Canvas c(100, 100);
  c.fill(50, 0, 50, 100, TRIMAP_KEEP);
  GetParam().paint(c);
  const std::vector<std::uint8_t> before = c.mask;
  EXPECT_EQ(keepCut()(&c.params, 0), GetParam().expected);
  if (!GetParam().changes) {
    EXPECT_EQ(c.mask, before);
  }
  for (int y = 0; y < c.height; ++y) ASSERT_EQ(c.at(c.width + 2, y), 0x5A) << "row padding written";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepCutRegions,
    ::testing::Values(
        // Open pixels only in rows 0..5: the box (12 rows of context) is under 24 rows.
        RegionCase{"thin_strip_at_the_top", [](Canvas& c) { c.fill(40, 0, 20, 6, TRIMAP_COMPUTE); }, 1, false},
        RegionCase{"thin_strip_margin_touching_all_edges",
                   [](Canvas& c) {
                     c.fill(40, 0, 20, 6, TRIMAP_COMPUTE);
                     c.params.margin = 4;
                   },
                   1, false},
        RegionCase{"one_open_pixel", [](Canvas& c) { c.at(50, 50) = TRIMAP_COMPUTE; }, 0, false},
        RegionCase{"two_open_pixels",
                   [](Canvas& c) {
                     c.at(50, 50) = TRIMAP_COMPUTE;
                     c.at(49, 51) = 128;
                   },
                   0, false},
        RegionCase{"three_cut_pixels",
                   [](Canvas& c) {
                     c.fill(0, 0, 100, 100, TRIMAP_COMPUTE);
                     c.fill(60, 30, 30, 30, TRIMAP_KEEP);
                     c.at(5, 50) = c.at(6, 50) = c.at(7, 50) = TRIMAP_CUT;
                   },
                   1, false},
        RegionCase{"three_keep_pixels",
                   [](Canvas& c) {
                     c.fill(0, 0, 100, 100, TRIMAP_COMPUTE);
                     c.fill(10, 30, 30, 30, TRIMAP_CUT);
                     c.at(95, 50) = c.at(96, 50) = c.at(97, 50) = TRIMAP_KEEP;
                   },
                   1, false},
        // With a band inside the image the counts are not checked: nothing open, 0, unchanged.
        RegionCase{"margin_without_open_pixels", [](Canvas& c) { c.region(30, 30, 40, 40, 4); }, 0, false},
        RegionCase{"empty_region", [](Canvas& c) { c.region(30, 30, 0, 40, 0); }, 1, false},
        RegionCase{"region_outside_the_image", [](Canvas& c) { c.region(150, -300, 40, 40, 4); }, 1, false},
        RegionCase{"solvable", [](Canvas& c) { c.fill(40, 20, 20, 60, TRIMAP_COMPUTE); }, 0, true}),
    zvtest::ParamName());

// ---- marks that cannot decide the alpha ----

struct MarksCase {
  const char* name;
  int width, height;
  int keep, cut;  // pixels marked KEEP and CUT, the rest open (127)
  zvtest::MarkLayout layout;
  int budget;     // 0: the query fails, the coarsest level is solved
  int expected;   // 1 refused, 0 solved
};

class KeepCutMarks : public KeepCutExport, public ::testing::WithParamInterface<MarksCase> {};

// A refusal costs no more processor time than this (a solve of the grey 1024 x 768 trimap
// with four marks of each took 40 to 60 s).
constexpr double kRefusalCpuSeconds = 10.0;

// Marks that reach almost none of the open pixels of the level solved are answered with 1
// at once, the mask untouched and no progress: four or five of each on a grey 1024 x 768
// trimap (level 0), in a row, on the border or scattered, made a system the direct solver
// could not factor, 22 to 29 s and 2.5 GB for an alpha between 8 and 247 almost everywhere;
// on 2048 x 1536 solved at the coarsest level, the halvings lose the marks, and the trimap
// came back as the alpha with 0 (on 24 megapixels too). Four of each decide a small image.
TEST_P(KeepCutMarks, RefusedAtOnceWhereTheMarksCannotDecide) {
  const MarksCase& m = GetParam();
  setBudget(m.budget);
  Canvas c(m.width, m.height);
  const std::vector<std::uint8_t> trimap = zvtest::sparseMarks(m.width, m.height, m.keep, m.cut, m.layout);
  for (int y = 0; y < m.height; ++y)
    std::copy_n(trimap.begin() + std::ptrdiff_t(y) * m.width, m.width, &c.at(0, y));
  const std::vector<std::uint8_t> before = c.mask;
  const double cpu = zvtest::processCpuSeconds();
  ASSERT_EQ(keepCut()(&c.params, 0), m.expected);
  if (m.expected == 1) {
    EXPECT_LT(zvtest::processCpuSeconds() - cpu, kRefusalCpuSeconds);
    EXPECT_EQ(c.mask, before);
    EXPECT_EQ(c.progress.calls.load(), 0);
    return;
  }
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      const std::uint8_t was = trimap[std::size_t(y) * m.width + x];
      if (was != TRIMAP_COMPUTE) {
        ASSERT_EQ(c.at(x, y), was) << x << "," << y;
      } else {
        ASSERT_GE(c.at(x, y), 1) << x << "," << y;
        ASSERT_LE(c.at(x, y), 254) << x << "," << y;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trimaps, KeepCutMarks,
    ::testing::Values(MarksCase{"fourOfEachInARow1024", 1024, 768, 4, 4, zvtest::MarkLayout::Row, kMemBudgetCap, 1},
                      MarksCase{"fourOfEachOnTheBorder1024", 1024, 768, 4, 4, zvtest::MarkLayout::Border, kMemBudgetCap, 1},
                      MarksCase{"fourOfEachScattered1024", 1024, 768, 4, 4, zvtest::MarkLayout::Scattered, kMemBudgetCap, 1},
                      MarksCase{"fiveOfEachInARow1024", 1024, 768, 5, 5, zvtest::MarkLayout::Row, kMemBudgetCap, 1},
                      MarksCase{"fiveOfEachOnTheBorder1024", 1024, 768, 5, 5, zvtest::MarkLayout::Border, kMemBudgetCap, 1},
                      MarksCase{"fiveOfEachScattered1024", 1024, 768, 5, 5, zvtest::MarkLayout::Scattered, kMemBudgetCap, 1},
                      MarksCase{"fourOfEachInARow2048Coarsest", 2048, 1536, 4, 4, zvtest::MarkLayout::Row, 0, 1},
                      MarksCase{"fourOfEachOnTheBorder2048Coarsest", 2048, 1536, 4, 4, zvtest::MarkLayout::Border, 0, 1},
                      MarksCase{"fourOfEachScattered2048Coarsest", 2048, 1536, 4, 4, zvtest::MarkLayout::Scattered, 0, 1},
                      MarksCase{"fiveOfEachInARow2048Coarsest", 2048, 1536, 5, 5, zvtest::MarkLayout::Row, 0, 1},
                      MarksCase{"fiveOfEachOnTheBorder2048Coarsest", 2048, 1536, 5, 5, zvtest::MarkLayout::Border, 0, 1},
                      MarksCase{"fiveOfEachScattered2048Coarsest", 2048, 1536, 5, 5, zvtest::MarkLayout::Scattered, 0, 1},
                      MarksCase{"fourOfEachSmall", 64, 48, 4, 4, zvtest::MarkLayout::Row, kMemBudgetCap, 0}),
    zvtest::ParamName());

// The band around the region keeps its entry values whatever is solved there; outside the
// work area nothing changes; inside, painted pixels stay and open ones end in 1..254.
TEST_F(KeepCutExport, MarginBandAndRegion) {
  Canvas c(100, 80);
  c.fill(50, 0, 50, 80, TRIMAP_KEEP);
  c.fill(35, 10, 30, 60, TRIMAP_COMPUTE);
  c.fill(30, 5, 40, 70, 90);  // open values in the band and beyond
  c.fill(34, 9, 32, 62, TRIMAP_COMPUTE);
  c.fill(38, 12, 4, 4, TRIMAP_CUT);
  c.fill(58, 12, 4, 4, TRIMAP_KEEP);
  c.region(34, 9, 32, 62, 4);
  const std::vector<std::uint8_t> before = c.mask;
  ASSERT_EQ(keepCut()(&c.params, 0), 0);
  int solved = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const std::uint8_t was = before[std::size_t(y) * c.maskStep + x], now = c.at(x, y);
      const bool inRegion = x >= 34 && x < 66 && y >= 9 && y < 71;
      if (!inRegion || was == TRIMAP_CUT || was == TRIMAP_KEEP) {
        ASSERT_EQ(now, was) << x << "," << y;
      } else {
        ASSERT_GE(now, 1) << x << "," << y;
        ASSERT_LE(now, 254) << x << "," << y;
        solved += now != was;
      }
    }
  EXPECT_GT(solved, 500);
}

// A region too narrow for the level the budget asks for (none: the coarsest) is solved on
// the coarsest level that can be built.
TEST_F(KeepCutExport, NarrowRegionWithoutBudget) {
  setBudget(0);
  Canvas c(40, 80);
  c.fill(20, 0, 20, 80, TRIMAP_KEEP);
  c.fill(19, 10, 2, 60, TRIMAP_COMPUTE);
  c.region(19, 0, 2, 80, 0);
  const std::vector<std::uint8_t> before = c.mask;
  ASSERT_EQ(keepCut()(&c.params, 1), 0);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const std::uint8_t was = before[std::size_t(y) * c.maskStep + x];
      if (was == TRIMAP_COMPUTE) {
        ASSERT_GE(c.at(x, y), 1);
        ASSERT_LE(c.at(x, y), 254);
      } else {
        ASSERT_EQ(c.at(x, y), was) << x << "," << y;
      }
    }
}

// An earlier computed alpha (128) is solved again like a painted 127.
TEST_F(KeepCutExport, EarlierAlphaIsSolvedAgain) {
  Canvas painted(100, 100), computed(100, 100);
  for (Canvas* c : {&painted, &computed}) {
    c->fill(50, 0, 50, 100, TRIMAP_KEEP);
    c->fill(40, 10, 20, 80, c == &painted ? 127 : 128);
  }
  ASSERT_EQ(keepCut()(&painted.params, 0), 0);
  ASSERT_EQ(keepCut()(&computed.params, 0), 0);
  EXPECT_EQ(painted.mask, computed.mask);
  EXPECT_NE(std::count(computed.mask.begin(), computed.mask.end(), 128), 40 * 80);
}

// ---- quality on a photograph composite, per level and mode ----

const zvtest::MattingComposite& composite() {
  static const zvtest::MattingComposite c = [] {
    const RgbImage fg = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
    const RgbImage bg = loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png");
    return zvtest::makeMattingComposite(cropRgb(fg, 180, 40, 200, 150), cropRgb(bg, 120, 60, 200, 150));
  }();
  return c;
}

struct QualityCase {
  const char* name;
  int highQuality, budget;  // 30,000 pixels: level 0 from 36,000 points, 1 from 9,000, 2 from 4,500
  double maxError;          // mean absolute alpha error over the pixels to compute
};

class KeepCutQuality : public KeepCutExport, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(KeepCutQuality, SolvesTheComposite) {
  const QualityCase& row = GetParam();
  setBudget(row.budget);
  const zvtest::MattingComposite& comp = composite();
  Canvas c(comp);
  ASSERT_EQ(keepCut()(&c.params, row.highQuality), 0);
  const std::vector<unsigned char> alpha = c.alpha();
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    if (comp.trimap[i] != 127) {
      ASSERT_EQ(alpha[i], comp.trimap[i]) << "painted pixel " << i << " changed";
    } else {
      ASSERT_GE(alpha[i], 1) << i;
      ASSERT_LE(alpha[i], 254) << i;
    }
  }
  EXPECT_LT(comp.unknownMae(alpha), row.maxError);
  EXPECT_EQ(c.progress.lastTotal.load(), 10000);
}

// Errors measured: draft 30.99 / 31.52 / 34.31 / 40.77 at levels 0 to 3, high quality
// 30.99 / 31.37 / 32.15 at levels 0 to 2 (its floor at level 2 lies below the draft's
// measurement: the tiled re-solve is worth it).
INSTANTIATE_TEST_SUITE_P(Levels, KeepCutQuality,
                         ::testing::Values(QualityCase{"draft_level0", 0, 3500000, 32.0},
                                           QualityCase{"draft_level1", 0, 20000, 32.5},
                                           QualityCase{"draft_level2", 0, 6000, 35.3},
                                           QualityCase{"draft_no_budget_level3", 0, 0, 41.8},
                                           QualityCase{"high_level0", 1, 3500000, 32.0},
                                           QualityCase{"high_level1_tiles", 1, 20000, 32.4},
                                           QualityCase{"high_level2_tiles", 1, 6000, 33.2}),
                         zvtest::ParamName());

// An address-space limit that leaves less than the machine's memory and makes the solve
// take another pyramid level (or other refinement tiles) says so on standard error, naming
// both; one that changes nothing says nothing (a 12-megapixel band computed under 1.6 to
// 2 GB with an alpha that differed on 82 % of its open pixels, and no word).
struct LimitRoadCase {
  const char* name;
  int highQuality, machine, address;  // budgets in points (30,000 pixels: level 1 from 9,000)
  const char* said;                   // on standard error, or null
};

class KeepCutLimitRoad : public KeepCutExport, public ::testing::WithParamInterface<LimitRoadCase> {};

TEST_P(KeepCutLimitRoad, SaysWhenTheLimitChoseAnotherRoad) {
  const LimitRoadCase& row = GetParam();
  setBudget(row.machine, row.address);
  Canvas c(composite());
  ::testing::internal::CaptureStderr();
  const int rc = keepCut()(&c.params, row.highQuality);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(rc, 0);
  if (row.said) {
    EXPECT_NE(err.find(row.said), std::string::npos) << err;
    EXPECT_NE(err.find("the address-space limit leaving less memory than the machine has"), std::string::npos) << err;
  } else {
    EXPECT_EQ(err.find("address-space limit"), std::string::npos) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Budgets, KeepCutLimitRoad,
    ::testing::Values(
        LimitRoadCase{"levelOneInsteadOfZero", 0, 3500000, 20000,
                      "zvimatuk20: keep/cut matting solved at pyramid: level 1 instead of level 0"},
        LimitRoadCase{"levelTwoInsteadOfOne", 0, 20000, 6000, "keep/cut matting solved at pyramid: level 2 instead of level 1"},
        LimitRoadCase{"tilesOfAnotherSize", 1, 20000, 15000, "refinement tiles of"},
        LimitRoadCase{"limitWithoutEffect", 0, 3500000, 3000000, nullptr}, LimitRoadCase{"noLimit", 0, 20000, 0, nullptr}),
    zvtest::ParamName());

// Systems the direct solver cannot factor (every one here) are solved by conjugate
// gradients: the same promises, the same error (measured 30.95 and 31.37).
class KeepCutIterative : public KeepCutExport, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(KeepCutIterative, UnfactorableSystems) {
  const QualityCase& row = GetParam();
  setBudget(row.budget);
  pardisoNotPositive(1000);
  const zvtest::MattingComposite& comp = composite();
  Canvas c(comp);
  ASSERT_EQ(keepCut()(&c.params, row.highQuality), 0);
  const std::vector<unsigned char> alpha = c.alpha();
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    if (comp.trimap[i] != 127) { ASSERT_EQ(alpha[i], comp.trimap[i]) << i; }
  }
  EXPECT_LT(comp.unknownMae(alpha), row.maxError);
}

INSTANTIATE_TEST_SUITE_P(Levels, KeepCutIterative,
                         ::testing::Values(QualityCase{"draft_level0", 0, 3500000, 32.0},
                                           QualityCase{"high_level1_tiles", 1, 20000, 32.4}),
                         zvtest::ParamName());

// High quality 2 refines as 1 does (only the progress step differs).
TEST_F(KeepCutExport, HighQualityTwoRefinesLikeOne) {
  setBudget(20000);
  Canvas one(composite()), two(composite()), draft(composite());
  ASSERT_EQ(keepCut()(&one.params, 1), 0);
  ASSERT_EQ(keepCut()(&two.params, 2), 0);
  ASSERT_EQ(keepCut()(&draft.params, 0), 0);
  EXPECT_EQ(one.mask, two.mask);
  EXPECT_NE(one.mask, draft.mask);
}

// ---- arguments and failures ----

struct ArgumentCase {
  const char* name;
  std::function<void(KeepCutParams&)> spoil;
};

class KeepCutArguments : public KeepCutExport, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(KeepCutArguments, RefusedBeforeAnythingIsWritten) {
  Canvas c(60, 60);
  c.fill(30, 0, 30, 60, TRIMAP_KEEP);
  c.fill(20, 10, 20, 40, TRIMAP_COMPUTE);
  const std::vector<std::uint8_t> before = c.mask;
  GetParam().spoil(c.params);
  EXPECT_EQ(keepCut()(&c.params, 0), -1000);
  EXPECT_EQ(c.mask, before);
  EXPECT_EQ(c.progress.calls.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepCutArguments,
    ::testing::Values(ArgumentCase{"no_image", [](KeepCutParams& p) { p.image = nullptr; }},
                      ArgumentCase{"no_mask", [](KeepCutParams& p) { p.mask = nullptr; }},
                      ArgumentCase{"image_step_short", [](KeepCutParams& p) { p.imageStep = 4 * p.width - 1; }},
                      ArgumentCase{"mask_step_short", [](KeepCutParams& p) { p.maskStep = p.width - 1; }},
                      ArgumentCase{"negative_height", [](KeepCutParams& p) { p.height = -1; }}),
    zvtest::ParamName());

TEST_F(KeepCutExport, NullParams) { EXPECT_EQ(keepCut()(nullptr, 1), -1000); }

// No memory for the first work image: -898, the mask as it was.
TEST_F(KeepCutExport, NoMemory) {
  Canvas c(composite());
  const std::vector<std::uint8_t> before = c.mask;
  failImages(1000, 1000);
  EXPECT_EQ(keepCut()(&c.params, 0), -898);
  failImages(0, 0);
  EXPECT_EQ(c.mask, before);
}

// The direct solve of a refinement tile fails after the expansion has already written
// the up-sampled alpha into the caller's mask: the failure is answered and the mask is
// back to its entry values.
struct ArmingRecorder {
  const std::vector<std::uint8_t>* mask;
  std::vector<std::uint8_t> entry;
  void (*arm)(int);
  bool armed = false;
  static int report(int, int, void* user) {
    auto* r = static_cast<ArmingRecorder*>(user);
    if (!r->armed && *r->mask != r->entry) {
      r->arm(22);
      r->armed = true;
    }
    return 1;
  }
};

TEST_F(KeepCutExport, FailureAfterTheMaskWasWrittenRestoresIt) {
  setBudget(20000);  // level 1, then tiles on level 0
  Canvas c(composite());
  ArmingRecorder recorder{&c.mask, c.mask, &pardisoOutOfMemoryAt};
  c.params.progress = &ArmingRecorder::report;
  c.params.progressData = &recorder;
  const int result = keepCut()(&c.params, 1);
  pardisoOutOfMemoryAt(0);
  EXPECT_TRUE(recorder.armed) << "the mask was written before a solve";
  EXPECT_EQ(result, -875) << "the solver's out-of-memory code, 125";
  EXPECT_EQ(c.mask, recorder.entry);
}

}  // namespace
