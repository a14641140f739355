// The mask editing and display exports of the masking library, called as the masking
// program calls them (the library loaded by file): brush classes and radii, class fills
// against a brute-force fill, the alpha stretch, the open box, the five display views,
// the mended cases (equal levels, null pointers) and engine failures answered as results.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "rqdll/src/matuk/zvimatuk20.h"
#include "tests/support/engine_library.h"
#include "tests/support/param_names.h"
#include "zvutils/engine_errors.h"

namespace {

// Looks up five exports by name in the loaded library, passes them small masks built in memory,
// and compares what comes back with literal numbers, case tables or a fill computed here. Plane
// supplies masks with padded rows, and MaskExports supplies the typed pointers and the hooks that
// make allocations fail. Those hooks act on the library object the tests share, so a test that
// arms a failure has to clear it with zero counts before it ends. An answer of 1 means done, even
// where nothing needed changing; refused arguments give 0.
constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;

using DrawLineFn = decltype(&zvDrawLine8u);
using FloodFillFn = decltype(&zvFloodFillAlpha);
using ScaleFn = decltype(&zvScaleAlpha);
using BoxFn = decltype(&zvMaskBBox);
using ShowFn = decltype(&zvShowImageAlpha);

// A plane of bytes with a padded row step.
struct Plane {
  int width, height, step;
  std::vector<std::uint8_t> bytes;
  // Members are initialised in declaration order, so step must stay declared before bytes, whose
  // size reads it. A 20 x 10 plane has step 25 and 250 bytes, and the padding holds the fill value
  // too.
  Plane(int w, int h, std::uint8_t fill = 0) : width(w), height(h), step(w + 5), bytes(std::size_t(step) * h, fill) {}
  // No bounds check: an x from width to step - 1 lands in the row's padding.
  std::uint8_t& at(int x, int y) { return bytes[std::size_t(y) * step + x]; }
  std::uint8_t* data() { return bytes.data(); }
};

// The path is a template argument, which is why it is a named constexpr array: a string literal
// cannot be one.
class MaskExports : public zvtest::EngineLibraryTest<kLibraryPath> {
protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test looks up a symbol without
  // a loaded library.
  void SetUp() override { ASSERT_NE(library_.handle, nullptr); }
  // The pointer type comes from the header and the address from the name string, so the compiler
  // cannot notice a string that names another export.
  static DrawLineFn drawLine() { return symbol<DrawLineFn>("zvDrawLine8u"); }
  static FloodFillFn floodFill() { return symbol<FloodFillFn>("zvFloodFillAlpha"); }
  static ScaleFn scale() { return symbol<ScaleFn>("zvScaleAlpha"); }
  static BoxFn box() { return symbol<BoxFn>("zvMaskBBox"); }
  static ShowFn show() { return symbol<ShowFn>("zvShowImageAlpha"); }
  // The library's own test hooks of its image rows and primitive allocator.
  static void failImages(int aligned, int heap) { library_.failImageAllocations(aligned, heap); }
  // Stays armed until it is set again; tests reset it to 0 straight after the call under test,
  // before their expectations run.
  static void failPrimitiveBuffers(int count) { library_.failPrimitiveAllocations(count); }
};

// ---- zvDrawLine8u ----------------------------------------------------------------------

struct ClassCase {
  const char* name;
  std::uint8_t trimapClass, value;
};

class DrawLineClass : public MaskExports, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(DrawLineClass, WritesTheClassValue) {
  Plane p(20, 10, 50);
  // A horizontal line along row 5 with radius 1 covers row 6 as well, while row 8 is three rows
  // away and keeps the fill of 50.
  EXPECT_EQ(drawLine()(p.data(), p.step, p.width, p.height, 2, 5, 17, 5, 1, GetParam().trimapClass), 1);
  EXPECT_EQ(p.at(2, 5), GetParam().value);
  EXPECT_EQ(p.at(17, 6), GetParam().value);
  EXPECT_EQ(p.at(10, 8), 50);
}

// Class 7 pins down that a number beyond the known classes is drawn as compute, 127, and not
// refused.
INSTANTIATE_TEST_SUITE_P(Classes, DrawLineClass,
                         ::testing::Values(ClassCase{"cut", 0, 0}, ClassCase{"keep", 1, 255},
                                           ClassCase{"compute", 2, 127}, ClassCase{"seven", 7, 127}),
                         zvtest::ParamName());

// Counts inside the width only; padding bytes of the same value are left out.
int countValue(Plane& p, std::uint8_t v) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += p.at(x, y) == v;
  return n;
}

TEST_F(MaskExports, DrawLineRadii) {
  Plane p(30, 30, 0);
  // Runs on the blank plane first: the count of 5 further down holds only if this call drew
  // nothing.
  drawLine()(p.data(), p.step, p.width, p.height, 3, 3, 20, 9, -1, 1);
  EXPECT_EQ(countValue(p, 255), 0) << "a negative radius draws nothing";
  drawLine()(p.data(), p.step, p.width, p.height, 0, 0, 4, 2, 0, 1);
  // Radius 0: one pixel per column, the row trunc(x / 2 + 0.49999).
  EXPECT_EQ(countValue(p, 255), 5);
  // For x = 0 to 4 the rows are 0, 0, 1, 1, 2. An exact half goes down: x = 1 gives 0.99999, which
  // truncates to 0.
  for (int x = 0; x <= 4; ++x) EXPECT_EQ(p.at(x, int(x * 0.5 + 0.49999)), 255) << x;
  Plane disc(30, 30, 0);
  // Equal end points reduce the line to a single disc around (15, 15).
  drawLine()(disc.data(), disc.step, disc.width, disc.height, 15, 15, 15, 15, 3, 1);
  int expected = 0;
  for (int d = -3; d <= 3; ++d) {
    // Half width of the disc's row d. For radius 3: d = 0 and 1 give 3, d = 2 gives int(2.236 +
    // 0.49) = 2, d = 3 gives 0, so the rows hold 7, 7, 5 and 1 pixels and the disc 7 + 2 * (7 + 5
    // + 1) = 33.
    const int half = int(std::sqrt(9.0 - d * d) + 0.49);
    expected += 2 * half + 1;
    EXPECT_EQ(disc.at(15 - half, 15 + d), 255);
    EXPECT_EQ(disc.at(15 + half + 1, 15 + d), 0);
  }
  EXPECT_EQ(countValue(disc, 255), expected) << "one disc";
}

// ---- zvFloodFillAlpha ------------------------------------------------------------------

TEST_F(MaskExports, FloodFillSeedOutsideTheMask) {
  Plane p(10, 8, 0);
  // Starts non-zero so that the sum of 0 below shows the rectangle was cleared although the seed
  // was rejected.
  MaskRect r{1, 2, 3, 4};
  EXPECT_EQ(floodFill()(p.data(), p.step, 10, 8, 10, 0, 200, 50, 1, 0, &r), -3);
  EXPECT_EQ(r.x + r.y + r.width + r.height, 0);
  // The rectangle is optional: a null pointer gives the same -3.
  EXPECT_EQ(floodFill()(p.data(), p.step, 10, 8, 0, -1, 200, 50, 1, 0, nullptr), -3);
}

TEST_F(MaskExports, FloodFillSeedAlreadyOfTheClass) {
  // 230 is at or above the keep level 200, so the seed is KEEP already. The fill answers 1 with an
  // empty rectangle and does not raise 230 to 255.
  Plane p(10, 8, 230);
  MaskRect r{1, 2, 3, 4};
  EXPECT_EQ(floodFill()(p.data(), p.step, 10, 8, 4, 4, 200, 50, 1, 1, &r), 1);
  EXPECT_EQ(r.x + r.y + r.width + r.height, 0);
  EXPECT_EQ(countValue(p, 230), 80);
}

TEST_F(MaskExports, ComputeFillOverCutChangesOnlyTheCutPixels) {
  Plane p(12, 6, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 6; x < 12; ++x) p.at(x, y) = 90;  // computed alpha beside the CUT region
  p.at(11, 0) = 255;
  MaskRect r{};
  // The levels 200 and 50 make the 90s compute pixels already. They differ in class from the seed,
  // so they stop the fill at column 5 and the rectangle is 6 wide.
  EXPECT_EQ(floodFill()(p.data(), p.step, 12, 6, 1, 1, 200, 50, TRIMAP_CLASS_COMPUTE, 0, &r), 1);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.width, 6);
  EXPECT_EQ(r.height, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 12; ++x) {
      const int expected = x < 6 ? 127 : (x == 11 && y == 0 ? 255 : 90);
      ASSERT_EQ(p.at(x, y), expected) << x << "," << y;
    }
}

TEST_F(MaskExports, FloodFillWithoutScratchMemoryWritesNothing) {
  Plane p(16, 16, 0);
  const std::vector<std::uint8_t> before = p.bytes;
  // Far more failures than one fill could be expected to use, so a retry inside the call would
  // fail as well.
  failPrimitiveBuffers(1000);
  const int result = floodFill()(p.data(), p.step, 16, 16, 3, 3, 200, 50, 1, 0, nullptr);
  failPrimitiveBuffers(0);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(p.bytes, before);
}

// Brute force: the pixels of the seed's class connected to it, their box, and the mask
// values inside the box where the class became the requested one.
struct Expected {
  std::vector<std::uint8_t> mask;
  MaskRect rect;
};

// The cut level is tested first, so with equal levels a value on them counts as CUT: 100 with 100
// / 100 gives 0.
int classOf(int v, int keep, int cut) { return v <= cut ? 0 : v >= keep ? 1 : 2; }

// Takes the plane by value and edits the copy. cls must differ from the seed's class: otherwise
// relabelled pixels would still match old, be queued again and again, and the loop would not end.
Expected bruteForceFill(Plane p, int sx, int sy, int keep, int cut, int cls, bool eight) {
  const int w = p.width, h = p.height;
  std::vector<int> classes(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) classes[std::size_t(y) * w + x] = classOf(p.at(x, y), keep, cut);
  const int old = classes[std::size_t(sy) * w + sx];
  std::queue<std::pair<int, int>> q;
  q.push({sx, sy});
  // Pixels are relabelled when queued, not when taken out, so each enters the queue once.
  classes[std::size_t(sy) * w + sx] = cls;
  // An inverted box, so the first pixel taken out, the seed, sets all four sides.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  while (!q.empty()) {
    const auto [x, y] = q.front();
    q.pop();
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        // With four neighbours a diagonal step, where dx and dy are both non-zero, is skipped.
        if ((dx == 0 && dy == 0) || (!eight && dx && dy)) continue;
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h || classes[std::size_t(ny) * w + nx] != old) continue;
        classes[std::size_t(ny) * w + nx] = cls;
        q.push({nx, ny});
      }
  }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // The box can also hold pixels that had class cls before the fill. They pass this check, but
      // the value tests below leave them alone: an old 230 is not below keep 200 and stays 230,
      // while a filled 90 becomes 255.
      if (classes[std::size_t(y) * w + x] != cls) continue;
      std::uint8_t& v = p.at(x, y);
      if (cls == 1 && v < keep) v = 255;
      if (cls == 0 && v > cut) v = 0;
      if (cls == 2 && (v <= cut || v >= keep)) v = 127;
    }
  // Both corners are inclusive, hence the + 1. The bytes returned include the row padding.
  return {p.bytes, {x0, y0, x1 - x0 + 1, y1 - y0 + 1}};
}

struct FillCase {
  const char* name;
  int connectivity;
  unsigned seed;
};

class FloodFillBruteForce : public MaskExports, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FloodFillBruteForce, RegionAndRectangleMatch) {
  std::mt19937 rng(GetParam().seed);
  // Two values per class at levels 200 / 50: 0 and 30 are CUT, 90 and 160 compute, 230 and 255
  // KEEP. A fill that rewrote pixels already of the wanted class would therefore show.
  const std::uint8_t values[] = {0, 30, 90, 160, 230, 255};
  for (int round = 0; round < 40; ++round) {
    Plane p(37, 29);
    // Fills the padding with random values too, so the later comparison of all bytes also catches
    // writes beyond the width.
    for (auto& b : p.bytes) b = values[rng() % 6];
    const int sx = int(rng() % 37), sy = int(rng() % 29);
    const int seedClass = classOf(p.at(sx, sy), 200, 50);
    // Adds 1 or 2 modulo 3, which never returns the seed's own class, as bruteForceFill requires:
    // from class 2 it gives 0 or 1.
    const int cls = (seedClass + 1 + int(rng() % 2)) % 3;
    const Expected e = bruteForceFill(p, sx, sy, 200, 50, cls, GetParam().connectivity != 0);
    MaskRect r{};
    ASSERT_EQ(floodFill()(p.data(), p.step, 37, 29, sx, sy, 200, 50, std::uint8_t(cls), GetParam().connectivity, &r), 1);
    ASSERT_EQ(p.bytes, e.mask) << "round " << round;
    EXPECT_EQ(r.x, e.rect.x);
    EXPECT_EQ(r.y, e.rect.y);
    EXPECT_EQ(r.width, e.rect.width);
    EXPECT_EQ(r.height, e.rect.height);
  }
}

INSTANTIATE_TEST_SUITE_P(Connectivity, FloodFillBruteForce,
                         ::testing::Values(FillCase{"four", 0, 11}, FillCase{"eight", 1, 12},
                                           FillCase{"eightAsAnyNonZero", 5, 13}),
                         zvtest::ParamName());

// ---- zvScaleAlpha ----------------------------------------------------------------------

struct StretchCase {
  const char* name;
  std::uint8_t keep, cut;
  // Non-zero reserves 0 and 255 for pixels that held them before the stretch; others stop at 1 and
  // 254.
  int settled;
  std::array<std::uint8_t, 7> in, out;
};

class ScaleAlpha : public MaskExports, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(ScaleAlpha, StretchesBetweenTheLevels) {
  const StretchCase& c = GetParam();
  Plane p(7, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) p.at(x, y) = c.in[x];
  EXPECT_EQ(scale()(p.data(), p.step, 7, 3, c.keep, c.cut, c.settled), 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(p.at(x, y), c.out[x]) << "value " << int(c.in[x]);
}

// At 200 / 50 the value 125 is 75 above cut, and 75 * 255 / 150 = 127.5 is expected as 127. The
// keep level itself is expected as 253, not 255, while 230 is clipped to 255, or to 254 when
// settled. Equal or crossed levels leave every value alone, settled or not.
INSTANTIATE_TEST_SUITE_P(
    Levels, ScaleAlpha,
    ::testing::Values(
        StretchCase{"identity", 255, 0, 0, {0, 1, 40, 127, 200, 254, 255}, {0, 1, 40, 127, 200, 254, 255}},
        StretchCase{"levels200to50", 200, 50, 0, {0, 40, 50, 125, 200, 230, 255}, {0, 0, 0, 127, 253, 255, 255}},
        StretchCase{"keepSettled", 200, 50, 1, {0, 40, 50, 125, 200, 230, 255}, {0, 1, 1, 127, 253, 254, 255}},
        StretchCase{"equalLevels", 100, 100, 0, {0, 40, 100, 125, 200, 230, 255}, {0, 40, 100, 125, 200, 230, 255}},
        StretchCase{"crossedLevels", 50, 200, 1, {0, 40, 100, 125, 200, 230, 255}, {0, 40, 100, 125, 200, 230, 255}}),
    zvtest::ParamName());

// ---- zvMaskBBox ------------------------------------------------------------------------

struct BoxResult {
  // -7 marks a field the export did not write; it differs from the -1 that stands for the counts
  // of an empty box. The fields follow the order of the export's output arguments: x, width, y,
  // height.
  int x = -7, w = -7, y = -7, h = -7, keep = -7, cut = -7;
};

TEST_F(MaskExports, BoxAroundOneOpenPixel) {
  Plane p(300, 300, 0);
  p.at(100, 100) = 127;
  p.at(95, 95) = 255;
  BoxResult b;
  // The box reaches 12 pixels beyond the open one on each side: 100 - 12 = 88 to 112, 25 wide. Its
  // 625 pixels are the open one, the 255 at (95, 95) and 623 CUT.
  EXPECT_EQ(box()(0, p.data(), p.step, 300, 300, &b.x, &b.w, &b.y, &b.h, &b.keep, &b.cut, 0, 200, 50), 1);
  EXPECT_EQ(b.x, 88);
  EXPECT_EQ(b.w, 25);
  EXPECT_EQ(b.y, 88);
  EXPECT_EQ(b.h, 25);
  EXPECT_EQ(b.keep, 1);
  EXPECT_EQ(b.cut, 25 * 25 - 2);
}

TEST_F(MaskExports, BoxOfTopRowsOnlyIsEmpty) {
  Plane p(50, 40, 255);
  // Open pixels confined to rows 0 to 5 are answered just like a mask without open pixels: a zero
  // box and counts of -1.
  for (int y = 0; y <= 5; ++y) p.at(20, y) = 100;
  BoxResult b;
  box()(0, p.data(), p.step, 50, 40, &b.x, &b.w, &b.y, &b.h, &b.keep, &b.cut, 0, 200, 50);
  EXPECT_EQ(b.x + b.w + b.y + b.h, 0);
  EXPECT_EQ(b.keep, -1);
  EXPECT_EQ(b.cut, -1);
  Plane settled(50, 40, 0);
  BoxResult none;
  box()(0, settled.data(), settled.step, 50, 40, &none.x, &none.w, &none.y, &none.h, &none.keep, &none.cut, 0, 200, 50);
  EXPECT_EQ(none.x + none.w + none.y + none.h, 0);
  EXPECT_EQ(none.keep, -1);
}

TEST_F(MaskExports, BoxOfSixteenBitSamplesComparesLevelsTimes128) {
  const int w = 60, h = 60;
  std::vector<std::uint16_t> samples(std::size_t(w) * h, 0);
  // Sample (40, 30) holds 6401 against a cut level of 50 * 128 = 6400, so it is the only open one
  // and the box spans columns 28 to 52 and rows 18 to 42.
  samples[30 * w + 40] = 50 * 128 + 1;  // just above the cut level
  // At column 10 this sample lies left of the box, which is why the KEEP count is 0.
  samples[30 * w + 10] = 200 * 128;     // KEEP
  BoxResult b;
  // The step is in bytes, so a row of w 16-bit samples needs 2 * w.
  box()(1, samples.data(), 2 * w, w, h, &b.x, &b.w, &b.y, &b.h, &b.keep, &b.cut, 0, 200, 50);
  EXPECT_EQ(b.x, 28);
  EXPECT_EQ(b.w, 25);
  EXPECT_EQ(b.y, 18);
  EXPECT_EQ(b.h, 25);
  EXPECT_EQ(b.keep, 0);
  EXPECT_EQ(b.cut, 25 * 25 - 1);
}

// Levels from the ends of the int range compare as the numbers they are, in both depths:
// every sample open (the whole plane, nothing KEEP or CUT) or none (the empty box).
struct BoxLevelCase {
  const char* name;
  int sixteenBit, keepLevel, cutLevel;
  bool allOpen;
};

class MaskBoxLevels : public MaskExports, public ::testing::WithParamInterface<BoxLevelCase> {};

TEST_P(MaskBoxLevels, CompareWithoutOverflow) {
  const BoxLevelCase& c = GetParam();
  const int w = 60, h = 40;
  std::vector<std::uint16_t> samples(std::size_t(w) * h);
  // Multiplying by 977 and wrapping at 65536 spreads the samples over the 16-bit range, starting
  // with 0.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint16_t(i * 977 % 65536);
  std::vector<std::uint8_t> bytes(std::size_t(w) * h);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7 % 256);
  // One branch is cast because pointers to 16-bit and 8-bit samples have no common type in a
  // conditional expression.
  const void* data = c.sixteenBit ? static_cast<const void*>(samples.data()) : bytes.data();
  BoxResult b;
  EXPECT_EQ(box()(c.sixteenBit, data, c.sixteenBit ? 2 * w : w, w, h, &b.x, &b.w, &b.y, &b.h, &b.keep, &b.cut, 0,
                  c.keepLevel, c.cutLevel),
            1);
  if (c.allOpen) {
    // With every sample open the margin around the box is cut off at the plane's edges, leaving
    // exactly w x h.
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.w, w);
    EXPECT_EQ(b.y, 0);
    EXPECT_EQ(b.h, h);
    EXPECT_EQ(b.keep, 0);
    EXPECT_EQ(b.cut, 0);
  } else {
    EXPECT_EQ(b.x + b.w + b.y + b.h, 0);
    EXPECT_EQ(b.keep, -1);
    EXPECT_EQ(b.cut, -1);
  }
}

// INT_MAX * 128 does not fit in 32 bits, so the 16-bit scaling has to be done wider or clamped. A
// keep level of 600 becomes 76800, above the largest sample 65535, so nothing is KEEP. Crossed
// ends put every sample at or below the cut level and leave none open.
INSTANTIATE_TEST_SUITE_P(
    Levels, MaskBoxLevels,
    ::testing::Values(BoxLevelCase{"sixteenBitKeepIntMax", 1, INT_MAX, -1, true},
                      BoxLevelCase{"sixteenBitCutIntMin", 1, 600, INT_MIN, true},
                      BoxLevelCase{"sixteenBitBothEnds", 1, INT_MAX, INT_MIN, true},
                      BoxLevelCase{"sixteenBitCrossedEnds", 1, INT_MIN, INT_MAX, false},
                      BoxLevelCase{"eightBitBothEnds", 0, INT_MAX, INT_MIN, true},
                      BoxLevelCase{"eightBitCrossedEnds", 0, INT_MIN, INT_MAX, false}),
    zvtest::ParamName());

TEST_F(MaskExports, BoxWithANullBoxPointerWritesNothing) {
  Plane p(300, 300, 0);
  p.at(100, 100) = 127;
  BoxResult b;
  // One missing box pointer suppresses all output, counts included, yet the answer is still 1. The
  // fields keep their -7, so b can be reused for the next call.
  EXPECT_EQ(box()(0, p.data(), p.step, 300, 300, &b.x, nullptr, &b.y, &b.h, &b.keep, &b.cut, 0, 200, 50), 1);
  EXPECT_EQ(b.x, -7);
  EXPECT_EQ(b.keep, -7);
  // Without counts the box is still written.
  EXPECT_EQ(box()(0, p.data(), p.step, 300, 300, &b.x, &b.w, &b.y, &b.h, nullptr, &b.cut, 0, 200, 50), 1);
  EXPECT_EQ(b.x, 88);
  // The counts go together: with the keep pointer null, the cut count is not written either.
  EXPECT_EQ(b.cut, -7);
}

// ---- zvShowImageAlpha ------------------------------------------------------------------

using Pixel = std::array<std::uint8_t, 4>;  // B, G, R, A

struct ShowCase {
  const char* name;
  int type;
  std::uint8_t keep, cut;
  // The display pixel before the call; its alpha differs from 255 in every case, so an expected
  // alpha of 255 shows that the view was drawn.
  Pixel picture;
  std::uint8_t mask;
  Pixel expected;
};

class ShowImageAlpha : public MaskExports, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowImageAlpha, RendersTheView) {
  const ShowCase& c = GetParam();
  // A row takes 40 bytes: nine pixels and one of padding.
  constexpr int w = 9, h = 4, step = 4 * w + 4;  // one pixel of padding a row
  std::vector<std::uint8_t> display(std::size_t(step) * h);
  for (std::size_t i = 0; i + 4 <= display.size(); i += 4) std::copy(c.picture.begin(), c.picture.end(), &display[i]);
  Plane mask(w, h, c.mask);
  // Ordered R, G, B, the reverse of the display bytes: where the background shows, the pixel reads
  // 90, 60, 30.
  const std::uint8_t background[3] = {30, 60, 90};  // R, G, B
  // Passes one row fewer than the buffer has. Types and levels that draw nothing must answer 1 as
  // well.
  EXPECT_EQ(show()(display.data(), step, w, h - 1, mask.data(), mask.step, c.keep, c.cut, c.type, background), 1);
  for (int y = 0; y < h - 1; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(display[std::size_t(y) * step + 4 * x + k], c.expected[k]) << x << "," << y << " byte " << k;
}

const Pixel kGrey{80, 80, 80, 0};
// The overlay rows fit 7/8 of the picture plus 85 or 40 on one colour: 80 gives 70, and 155 or 110
// when tinted; 250 gives 219, and 304 clipped to 255. The trimap view ignores the levels: 3 is
// drawn open although cut is 50. Blending may lose one, as 255 gives 254 and 200 gives 199. Equal
// or crossed levels leave the display untouched in the mask and keep cases, whereas the overlay
// still draws with equal levels.
INSTANTIATE_TEST_SUITE_P(
    Views, ShowImageAlpha,
    ::testing::Values(
        ShowCase{"overlayCompute", 1, 255, 0, kGrey, 127, {155, 70, 70, 255}},
        ShowCase{"overlayCut", 1, 255, 0, kGrey, 0, {70, 70, 155, 255}},
        ShowCase{"overlayNearCut", 1, 255, 0, kGrey, 40, {70, 70, 110, 255}},
        ShowCase{"overlayNearKeep", 1, 255, 0, kGrey, 200, {70, 110, 70, 255}},
        ShowCase{"overlaySaturates", 1, 255, 0, {250, 250, 250, 9}, 127, {255, 219, 219, 255}},
        ShowCase{"overlayEqualLevels", 1, 100, 100, kGrey, 100, {70, 70, 110, 255}},
        ShowCase{"trimapCut", 2, 200, 50, kGrey, 0, {0, 0, 255, 255}},
        ShowCase{"trimapKeep", 2, 10, 5, {1, 2, 3, 4}, 255, {0, 255, 0, 255}},
        ShowCase{"trimapOpen", 2, 200, 50, kGrey, 3, {255, 0, 0, 255}},
        ShowCase{"keepAtFull", 3, 255, 0, {255, 255, 255, 0}, 255, {254, 254, 254, 255}},
        ShowCase{"keepAtNone", 3, 255, 0, {255, 255, 255, 0}, 0, {90, 60, 30, 255}},
        ShowCase{"cutAtNone", 4, 255, 0, {200, 100, 50, 0}, 0, {199, 100, 50, 255}},
        ShowCase{"cutAtFull", 4, 255, 0, {200, 100, 50, 0}, 255, {90, 60, 30, 255}},
        ShowCase{"maskStretched", 5, 200, 50, kGrey, 200, {253, 253, 253, 255}},
        ShowCase{"maskEqualLevels", 5, 100, 100, kGrey, 200, kGrey},
        ShowCase{"keepCrossedLevels", 3, 50, 100, kGrey, 200, kGrey},
        ShowCase{"typeZero", 0, 255, 0, kGrey, 127, kGrey},
        ShowCase{"typeSix", 6, 255, 0, kGrey, 127, kGrey}),
    zvtest::ParamName());

TEST_F(MaskExports, ShowKeepsBytesBeyondTheRectangle) {
  std::vector<std::uint8_t> display(4 * 10 * 3, 7);
  Plane mask(4, 3, 127);
  // Rows are 40 bytes but only 4 pixels, 16 bytes, are drawn, so byte 16 is the first outside and
  // byte 40 + 15 is the alpha of the last drawn pixel in row 1. The overlay needs no background,
  // hence the null.
  show()(display.data(), 40, 4, 3, mask.data(), mask.step, 255, 0, 1, nullptr);
  EXPECT_EQ(display[16], 7) << "column 4 of row 0 is outside";
  EXPECT_EQ(display[40 + 15], 255);
}

// ---- failures and refused arguments ----------------------------------------------------

TEST_F(MaskExports, WorkImageFailuresAreAnsweredAsResults) {
  Plane wide(6000, 3, 0);
  failImages(1, 1);
  // At a width of 6000 the failed work image is reported as too wide; the 20-pixel masks below get
  // the plain allocation error.
  EXPECT_EQ(floodFill()(wide.data(), wide.step, 6000, 3, 0, 0, 200, 50, 1, 0, nullptr),
            zv::exportResultFor(ERR_IMAGE_TOO_WIDE));
  Plane small(20, 20, 100);
  failImages(1, 1);
  // The value 100 lies between the levels and would be stretched to about 85, so finding 100
  // afterwards proves that nothing was written.
  EXPECT_EQ(scale()(small.data(), small.step, 20, 20, 200, 50, 1), zv::exportResultFor(ERR_IMAGE_ALLOC));
  EXPECT_EQ(small.at(3, 3), 100) << "nothing written";
  std::vector<std::uint8_t> display(4 * 20 * 20, 9);
  failImages(1, 1);
  // View 3 needs a background, so the display buffer serves as one; a null there would be refused
  // before any allocation.
  EXPECT_EQ(show()(display.data(), 80, 20, 20, small.data(), small.step, 200, 50, 3, display.data()),
            zv::exportResultFor(ERR_IMAGE_ALLOC));
  failImages(0, 0);
  EXPECT_EQ(display[0], 9);
}

TEST_F(MaskExports, UnusableArgumentsAreRefused) {
  Plane p(10, 10, 0);
  std::vector<std::uint16_t> words(100);
  int x, w, y, h;
  EXPECT_EQ(drawLine()(nullptr, 10, 10, 10, 0, 0, 5, 5, 1, 1), 0);
  // A step of 9 is shorter than the width of 10.
  EXPECT_EQ(drawLine()(p.data(), 9, 10, 10, 0, 0, 5, 5, 1, 1), 0);
  EXPECT_EQ(floodFill()(p.data(), p.step, -1, 10, 0, 0, 200, 50, 1, 0, nullptr), 0);
  EXPECT_EQ(scale()(nullptr, 10, 10, 10, 200, 50, 0), 0);
  // Nine 16-bit samples need 18 bytes, so a step of 19 is long enough and is refused only for
  // being odd.
  EXPECT_EQ(box()(1, words.data(), 19, 9, 10, &x, &w, &y, &h, nullptr, nullptr, 0, 200, 50), 0) << "odd 16-bit step";
  EXPECT_EQ(box()(0, p.data(), p.step, 10, -2, &x, &w, &y, &h, nullptr, nullptr, 0, 200, 50), 0);
  // Ten display pixels need 40 bytes a row, one more than the step given.
  EXPECT_EQ(show()(p.data(), 39, 10, 1, p.data(), 10, 255, 0, 1, nullptr), 0);
  EXPECT_EQ(show()(p.data(), 40, 2, 1, p.data(), 10, 255, 0, 3, nullptr), 0) << "no background";
  // The refused calls that were given this plane left all 100 of its pixels at 0.
  EXPECT_EQ(countValue(p, 0), 100);
}

}  // namespace
