// The handle calls of the three engine kinds and the common calls: refused Init arguments,
// the registry (null, freed and foreign pointers are invalid and never read; a handle of
// another kind is refused), the settings rules of Param and which reads and computations
// they cause, Proc with its output and failures, ObjFree, and the trace lines.
#include "frames/rez_handle.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include "tools/std_regex.h"
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "frames/frame_codes.h"
#include "frames/rez_engine.h"
#include "platform/ipp/ipp_memory.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "tests/support/trace_log_file.h"
#include "zvutils/trace.h"

namespace {

// The size of the source frames. The 2x kinds write twice as much in both directions, so their
// output is 128 by 96.
constexpr int kW = 64, kH = 48, kPeriod = 10;

// The caller's side: a smooth scene moving one sample a period, read by time; every read
// counted. Times past `lastTime` have no frame.
struct Source {
  std::map<int, int> reads;
  int depth = 1;
  int lastTime = 1000;

  static int read(void* user, int time, unsigned char* buffer, int rowStep, int width, int height, int* format) {
    auto* s = static_cast<Source*>(user);
    // Counted before the time is checked, so a request for a missing frame counts as a read as
    // well.
    ++s->reads[time];
    // Any time outside 0 .. lastTime has no picture. Lowering lastTime between two calls makes
    // frames disappear for a source already in use.
    if (time < 0 || time > s->lastTime) return 9901;
    *format = s->depth;
    // Time 30 with period 10 gives a shift of 3, so the scene has moved three samples right and
    // three down.
    const double shift = time / double(kPeriod);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const double u = x - shift, v = y - shift;
        const int r = int(128 + 80 * std::sin(0.2 * u + 0.05 * v)), g = int(128 + 60 * std::cos(0.15 * v - 0.1 * u));
        const int b = (r + g) / 2;
        if (s->depth == 1) {
          unsigned char* p = buffer + std::ptrdiff_t(y) * rowStep + 4 * x;
          // Channel 0 is left unwritten, since the scene has no alpha.
          p[1] = (unsigned char)r, p[2] = (unsigned char)g, p[3] = (unsigned char)b;
        } else {
          // rowStep counts bytes, so it is applied before the cast to short, while 4 * x counts
          // samples and is applied after it.
          auto* p = reinterpret_cast<short*>(buffer + std::ptrdiff_t(y) * rowStep) + 4 * x;
          // The scene's values stay at or below 208, and 208 * 128 = 26624 fits a short.
          p[1] = short(r * 128), p[2] = short(g * 128), p[3] = short(b * 128);
        }
      }
    return 0;
  }
  int total() const {
    int n = 0;
    for (const auto& [t, c] : reads) n += c;
    return n;
  }
};

struct Output {
  std::vector<unsigned char> pixels;
  int step;
  // Sized for a doubled frame: 128 pixels of four samples give a step of 512 bytes at 8 bits and
  // 1024 at 16, over 96 rows. The fill value 7 marks bytes that no call has written.
  explicit Output(int bytesPerSample = 1) : pixels(std::size_t(2 * kW) * 4 * bytesPerSample * 2 * kH, 7),
                                           step(2 * kW * 4 * bytesPerSample) {}
};

class RezHandleTest : public zvtest::VideoRevisionTest {
protected:
  void TearDown() override {
    // A handle that a test has already released may still be in the list; objFree answers 0 for
    // it.
    for (RezHandle* h : handles_) rez::objFree(h);
  }
  RezHandle* init(Source& s, int pixelType = 1, int period = kPeriod) {
    // The callback must deliver samples of the depth the engine was created for, so the two are
    // set together.
    s.depth = pixelType;
    RezHandle* h = rez::rez2XInit(&Source::read, nullptr, &s, period, 0, kW, kH, pixelType);
    if (h != nullptr) handles_.push_back(h);
    return h;
  }
  // The defaults of the settings record, with one field changed by the caller.
  static int param(RezHandle* h, Rez2XParams p, int period = 0) {
    // A period of 0 is below 1 and leaves the current one in force, so by default this changes
    // settings alone.
    return rez::rez2XParam(h, period, p.errorScale, p.errorScaleOrig, p.temporalBalance, p.unsharpAmount,
                           p.edgeEnhance, p.candidatesKept, p.chromaMedianLevel, p.chromaMode, p.grain);
  }
  static int proc(RezHandle* h, Source& s, int time, Output& out) {
    // The source is passed again with each call, and the output size is the doubled one.
    return rez::rez2XProc(h, &s, time, out.pixels.data(), out.step, 2 * kW, 2 * kH);
  }
  static Rez2XEngine<unsigned char>& engine8(RezHandle* h) {
    // Valid for 8-bit 2x handles; for another kind or depth the cast gives null, which must not be
    // dereferenced.
    return *dynamic_cast<Rez2XEngine<unsigned char>*>(h->engine);
  }
  std::vector<RezHandle*> handles_;
};

// ---- Init -------------------------------------------------------------------------------------

struct InitRow {
  std::string name;
  int pixelType, period, width, height;
};
class RezInitTest : public zvtest::VideoRevisionTestWithParam<InitRow> {};

TEST_P(RezInitTest, RefusedArgumentsGiveNoHandle) {
  const InitRow& r = GetParam();
  // The user pointer is null, and Source::read would dereference it, so a refusal must come before
  // any read.
  EXPECT_EQ(rez::rez2XInit(&Source::read, nullptr, nullptr, r.period, 0, r.width, r.height, r.pixelType), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Arguments, RezInitTest,
                         ::testing::Values(InitRow{"pixelTypeZero", 0, 10, 8, 8}, InitRow{"pixelTypeThree", 3, 10, 8, 8},
                                           InitRow{"periodZero", 1, 0, 8, 8}, InitRow{"negativePeriod", 2, -5, 8, 8},
                                           InitRow{"noWidth", 1, 10, 0, 8}, InitRow{"negativeHeight", 1, 10, 8, -1}),
                         zvtest::ParamName());

TEST_F(RezHandleTest, InitMakesBlackFramesAndReadsNothing) {
  Source s;
  RezHandle* h = init(s, 2);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(rez::objGetId(h), REZ_ID_2X16);
  EXPECT_EQ(s.total(), 0);
  auto& e = *dynamic_cast<Rez2XEngine<short>*>(h->engine);
  // Init fills the planes with black, so they have defined content before the first Proc.
  EXPECT_EQ(e.target().planes[0].at(5, 5), CFrameP<short>::blackLuma());
  EXPECT_EQ(e.target().planes[2].at(5, 5), CFrameP<short>::neutralChroma());
  // Index 6 is the last of the seven sources, and it has the input size, not the doubled one.
  EXPECT_EQ(e.source(6).planes[0].size, ImgSize(kW, kH));
}

TEST_F(RezHandleTest, AllocationFailureGivesNoHandleAndProcAnswers2050) {
  Source s;
  zvIppFailAllocations(1);
  // The failure comes back as a null handle and not as an exception crossing the call.
  EXPECT_EQ(init(s), nullptr);
  zvIppFailAllocations(0);
  RezHandle* h = init(s);
  ASSERT_NE(h, nullptr);
  Output out;
  zvIppFailAllocations(1);
  EXPECT_EQ(proc(h, s, 30, out), REZ_ALLOC_FAILED);
  zvIppFailAllocations(0);
  for (unsigned char v : out.pixels) ASSERT_EQ(v, 7);  // untouched
  // The failed attempt must leave no frame marked as computed, or this call would serve unfinished
  // content.
  EXPECT_EQ(proc(h, s, 30, out), 0);  // the handle still works
}

// ---- the registry ----------------------------------------------------------------------------

TEST_F(RezHandleTest, NullFreedAndForeignHandlesAreInvalid) {
  Source s;
  Output out;
  RezHandle* h = init(s);
  ASSERT_NE(h, nullptr);
  // A record that looks like a handle but was never issued: its engine pointer is never used.
  RezHandle foreign{REZ_ID_2X8, reinterpret_cast<RezEngine*>(std::uintptr_t(16))};
  // Both pointers must be rejected by looking them up among the issued handles. Reading the
  // foreign record would find a plausible id and lead to an engine pointer of 16.
  for (RezHandle* bad : {static_cast<RezHandle*>(nullptr), &foreign}) {
    EXPECT_EQ(rez::rez2XParam(bad, 10, 4, 0, 0.65f, 1.1f, 1.1f, 3, 1, 0, 0), REZ_INVALID_HANDLE);
    EXPECT_EQ(proc(bad, s, 30, out), REZ_INVALID_HANDLE);
    rez::rez2XClearCache(bad);
    EXPECT_EQ(rez::objGetId(bad), 0);
    EXPECT_EQ(rez::objIsValid(bad, REZ_ID_2X8), 0);
    EXPECT_EQ(rez::objFree(bad), 0);
  }
  // The id names kind and depth together, so an 8-bit handle does not pass as a 16-bit one.
  EXPECT_EQ(rez::objIsValid(h, REZ_ID_2X16), 0);  // the other depth's id
  EXPECT_EQ(rez::objIsValid(h, REZ_ID_2X8), 1);
  EXPECT_EQ(rez::objFree(h), 1);
  // Released above, so the pointer is taken off the list that TearDown frees.
  handles_.clear();
  EXPECT_EQ(rez::objGetId(h), 0);  // released: recognised without being read
  EXPECT_EQ(proc(h, s, 30, out), REZ_INVALID_HANDLE);
  EXPECT_EQ(rez::objFree(h), 0);
  for (unsigned char v : out.pixels) ASSERT_EQ(v, 7);
  EXPECT_EQ(s.total(), 0);
}

// ---- Param and the reads it causes -----------------------------------------------------------

TEST_F(RezHandleTest, ProcReadsSevenSourcesThenOneAStep) {
  Source s;
  Output out;
  RezHandle* h = init(s);
  ASSERT_EQ(proc(h, s, 30, out), 0);
  // Output time 30 needs the sources from 30 - 3 * 10 = 0 to 60, seven in all.
  EXPECT_EQ(s.total(), 7);
  EXPECT_EQ(proc(h, s, 40, out), 0);
  EXPECT_EQ(s.total(), 8);
  // Time 40 needs 10 to 70. Six of these are cached, so 70 is the one new read.
  EXPECT_EQ(s.reads[70], 1);
  EXPECT_EQ(out.pixels[0], 7);  // alpha untouched
  EXPECT_NE(out.pixels[1], 7);
}

struct ParamRow {
  std::string name;
  float errorScale;
  int chromaMedianLevel;
  int grain;
  int readsAtTheSameTime;  // source reads of a Proc at the cached time after the Param call
  bool targetEmptied;
};
class RezParamTest : public zvtest::VideoRevisionTestWithParam<ParamRow> {};

TEST_P(RezParamTest, WhatAParamCallEmpties) {
  const ParamRow& row = GetParam();
  Source s;
  RezHandle* h = rez::rez2XInit(&Source::read, nullptr, &s, kPeriod, 0, kW, kH, 1);
  ASSERT_NE(h, nullptr);
  Output out;
  Rez2XParams p;
  // This first call moves the sources' chroma median level from 0 to 1 before anything is
  // computed, so the second call shows the effect of the row's change alone.
  ASSERT_EQ(rez::rez2XParam(h, 0, p.errorScale, p.errorScaleOrig, p.temporalBalance, p.unsharpAmount, p.edgeEnhance,
                            p.candidatesKept, p.chromaMedianLevel, p.chromaMode, p.grain),
            0);
  ASSERT_EQ(rez::rez2XProc(h, &s, 30, out.pixels.data(), out.step, 2 * kW, 2 * kH), 0);
  const int before = s.total();
  p.errorScale = row.errorScale;
  p.chromaMedianLevel = row.chromaMedianLevel;
  p.grain = row.grain;
  EXPECT_EQ(rez::rez2XParam(h, 0, p.errorScale, p.errorScaleOrig, p.temporalBalance, p.unsharpAmount, p.edgeEnhance,
                            p.candidatesKept, p.chromaMedianLevel, p.chromaMode, p.grain),
            0);
  // The reference stays valid until objFree, because the engine lives as long as its handle.
  auto& e = *dynamic_cast<Rez2XEngine<unsigned char>*>(h->engine);
  EXPECT_EQ(e.target().empty(), row.targetEmptied);
  EXPECT_EQ(rez::rez2XProc(h, &s, 30, out.pixels.data(), out.step, 2 * kW, 2 * kH), 0);
  // An emptied target is recomputed from the cached sources, and a target that is still held needs
  // no sources at all, so both cases cause no read.
  EXPECT_EQ(s.total() - before, row.readsAtTheSameTime);
  // A new time rereads every source whose content the Param call emptied.
  const int atNewTime = s.total();
  EXPECT_EQ(rez::rez2XProc(h, &s, 40, out.pixels.data(), out.step, 2 * kW, 2 * kH), 0);
  // Time 40 needs 10 to 70. With the sources emptied by a new median level all seven are read,
  // otherwise 70 alone.
  EXPECT_EQ(s.total() - atNewTime, row.chromaMedianLevel != 1 ? 7 : 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(e.source(i).chromaMedianLevel, row.chromaMedianLevel);
  rez::objFree(h);
}

// The defaults: errorScale 4, chroma median level 1, grain 0.
INSTANTIATE_TEST_SUITE_P(Changes, RezParamTest,
                         ::testing::Values(ParamRow{"withinEveryTolerance", 4.05f, 1, 0, 0, false},
                                           ParamRow{"errorScaleBeyondItsTolerance", 4.2f, 1, 0, 0, true},
                                           ParamRow{"grain", 4.0f, 1, 2, 0, true},
                                           // The target is served from its cache; the sources are empty.
                                           ParamRow{"chromaMedianLevelOnly", 4.0f, 2, 0, 0, false}),
                         zvtest::ParamName());

// Settings far out of range are refused by both 2x kinds, and the stored ones stay: the
// cached frame is served again without a source read.
struct RefusedParamRow {
  std::string name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*spoil)(Rez2XParams&);
};
class RezParamRefused : public zvtest::VideoRevisionTestWithParam<RefusedParamRow> {};

TEST_P(RezParamRefused, OutOfRangeAndNothingChanges) {
  Source s;
  Output out;
  RezHandle* h = rez::rez2XInit(&Source::read, nullptr, &s, kPeriod, 0, kW, kH, 1);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(rez::rez2XProc(h, &s, 30, out.pixels.data(), out.step, 2 * kW, 2 * kH), 0);
  const std::vector<unsigned char> first = out.pixels;
  const int before = s.total();
  // Starts from the defaults and spoils one field, so the refusal can be traced to that field.
  Rez2XParams p;
  GetParam().spoil(p);
  EXPECT_EQ(rez::rez2XParam(h, 0, p.errorScale, p.errorScaleOrig, p.temporalBalance, p.unsharpAmount, p.edgeEnhance,
                            p.candidatesKept, p.chromaMedianLevel, p.chromaMode, p.grain),
            REZ_OUT_OF_RANGE);
  EXPECT_EQ(rez::rez2XProc(h, &s, 30, out.pixels.data(), out.step, 2 * kW, 2 * kH), 0);
  EXPECT_EQ(s.total(), before);
  // An unchanged read count would not prove that the settings stayed, since an emptied target can
  // be recomputed from cached sources. Identical pixels are the stronger sign.
  EXPECT_EQ(out.pixels, first);
  rez::objFree(h);
  RezHandle* di2x = rez::rezDI2XInit(&Source::read, nullptr, &s, kPeriod, 0, kW, kH, 1);
  ASSERT_NE(di2x, nullptr);
  // The five deinterlacing arguments are in range, so the refusal has to come from the shared 2x
  // settings.
  EXPECT_EQ(rez::rezDI2XParam(di2x, 0, 1, 2, 4.0f, 0.03f, 0.65f, p.errorScale, p.errorScaleOrig, p.temporalBalance,
                              p.unsharpAmount, p.edgeEnhance, p.candidatesKept, p.chromaMedianLevel, p.chromaMode,
                              p.grain),
            REZ_OUT_OF_RANGE);
  rez::objFree(di2x);
}

// NaN compares false with everything, so a check of the form value > limit would let it pass.
// 100.5, 256 and -1 sit just beyond the limits, while the huge values would overflow later integer
// conversions.
INSTANTIATE_TEST_SUITE_P(
    Settings, RezParamRefused,
    ::testing::Values(RefusedParamRow{"errorScale1e30", [](Rez2XParams& p) { p.errorScale = 1e30f; }},
                      RefusedParamRow{"errorScaleNaN", [](Rez2XParams& p) { p.errorScale = NAN; }},
                      RefusedParamRow{"errorScaleOrigAbove100", [](Rez2XParams& p) { p.errorScaleOrig = 100.5f; }},
                      RefusedParamRow{"temporalBalanceMinus1e30", [](Rez2XParams& p) { p.temporalBalance = -1e30f; }},
                      RefusedParamRow{"unsharpAmount1e30", [](Rez2XParams& p) { p.unsharpAmount = 1e30f; }},
                      RefusedParamRow{"edgeEnhanceInfinite", [](Rez2XParams& p) { p.edgeEnhance = INFINITY; }},
                      RefusedParamRow{"grain256", [](Rez2XParams& p) { p.grain = 256; }},
                      RefusedParamRow{"grainNegative", [](Rez2XParams& p) { p.grain = -1; }},
                      RefusedParamRow{"grainIntMax", [](Rez2XParams& p) { p.grain = INT_MAX; }}),
    zvtest::ParamName());

TEST_F(RezHandleTest, FirstParamWithLevelOneEmptiesNothingButReachesTheSources) {
  Source s;
  Output out;
  RezHandle* h = init(s);
  EXPECT_EQ(engine8(h).source(0).chromaMedianLevel, 0);  // no median before the first Param
  ASSERT_EQ(proc(h, s, 30, out), 0);
  Rez2XParams p;
  EXPECT_EQ(param(h, p), 0);
  // Going from 0 to 1 at the first Param keeps the cached frames, although the new level is stored
  // in the sources. A later change to 2 does empty them.
  EXPECT_FALSE(engine8(h).source(3).empty());
  EXPECT_EQ(engine8(h).source(3).chromaMedianLevel, 1);
  EXPECT_EQ(engine8(h).source(3).chromaPerField, 0);
}

TEST_F(RezHandleTest, ErrorScaleIsRaisedToOneHalfAndPeriodsBelowOneAreIgnored) {
  Source s;
  RezHandle* h = init(s);
  Rez2XParams p;
  p.errorScale = 0.2f;
  // Both values are adjusted rather than refused: 0.2 is raised to 0.5 and the period of -3 is
  // dropped, and the call still answers 0.
  EXPECT_EQ(param(h, p, -3), 0);
  EXPECT_EQ(engine8(h).settings().errorScale, 0.5f);
  Output out;
  ASSERT_EQ(proc(h, s, 30, out), 0);
  // Asks with count() because operator[] would insert an entry for a time that was never read.
  EXPECT_EQ(s.reads.count(0), 1u);  // the period stayed 10: sources at 0, 10, ..., 60
  EXPECT_EQ(param(h, p, 20), 0);
  EXPECT_EQ(proc(h, s, 60, out), 0);
  // With period 20 the window around 60 reaches 60 + 3 * 20 = 120; the old period would have ended
  // at 90.
  EXPECT_EQ(s.reads.count(120), 1u);  // the new period
}

TEST_F(RezHandleTest, ClearCacheEmptiesTheGraph) {
  Source s;
  Output out;
  RezHandle* h = init(s);
  ASSERT_EQ(proc(h, s, 30, out), 0);
  rez::rez2XClearCache(h);
  EXPECT_TRUE(engine8(h).target().empty());
  EXPECT_TRUE(engine8(h).source(3).empty());
  EXPECT_EQ(proc(h, s, 30, out), 0);
  // Seven reads before the call and seven after it: none of the cached sources survived.
  EXPECT_EQ(s.total(), 14);
}

// ---- Proc: missing centre, output checks -----------------------------------------------------

// No picture for the time: the answer says so and the output is not written (the
// target's planes still hold the last frame, which is not the one asked for).
TEST_F(RezHandleTest, MissingCentreAnswersNoFrameAndWritesNothing) {
  Source s;
  Output first, second;
  RezHandle* h = init(s);
  ASSERT_EQ(proc(h, s, 30, first), 0);
  // The window around 80 is 50 to 110, so 50 and 60 are still there. It is the missing centre that
  // decides the answer.
  s.lastTime = 60;  // from now on nothing after 60 exists: the centre 80 is missing
  EXPECT_EQ(proc(h, s, 80, second), REZ_NO_FRAME);
  EXPECT_TRUE(engine8(h).target().empty());
  // A fresh Output holds nothing but the fill value, so it serves as the picture of an untouched
  // buffer.
  EXPECT_EQ(second.pixels, Output().pixels);
  s.lastTime = 1000;
  // The target was emptied, so this is a new computation, and it must give the same pixels as the
  // first one.
  EXPECT_EQ(proc(h, s, 30, second), 0) << "a time with a picture is served again";
  EXPECT_EQ(first.pixels, second.pixels);
}

TEST_F(RezHandleTest, SixteenBitOutputNeedsEvenAddressAndStep) {
  Source s;
  RezHandle* h = init(s, 2);
  Output out(2);
  // The width is cut by one pixel so that the row still fits: 127 * 8 = 1016 bytes against a step
  // of 1022. The odd address is then the one thing to refuse.
  EXPECT_EQ(rez::rez2XProc(h, &s, 30, out.pixels.data() + 1, out.step - 2, 2 * kW - 1, 2 * kH), REZ_OUT_OF_RANGE);
  // The step of 1023 is long enough for 1016 bytes, so it is refused for being odd.
  EXPECT_EQ(rez::rez2XProc(h, &s, 30, out.pixels.data(), out.step - 1, 2 * kW - 1, 2 * kH), REZ_OUT_OF_RANGE);
  EXPECT_EQ(rez::rez2XProc(h, &s, 30, nullptr, out.step, 2 * kW, 2 * kH), REZ_OUT_OF_RANGE);
  EXPECT_EQ(rez::rez2XProc(h, &s, 30, out.pixels.data(), out.step, 2 * kW, 2 * kH), 0);
  const auto* px = reinterpret_cast<const short*>(out.pixels.data());
  EXPECT_GT(px[1], 255);  // samples on the 0..32767 scale
}

// ---- trace lines -----------------------------------------------------------------------------

TEST_F(RezHandleTest, TraceLinesOfTheCalls) {
  zvtest::TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  Source s;
  ASSERT_EQ(setTrace(1, folder.path.c_str()), 1);
  RezHandle* h = init(s);
  Rez2XParams p;
  // The engine raises this to 0.5, but the trace shows 0.200000: it records the argument as
  // passed.
  p.errorScale = 0.2f;
  param(h, p, 10);
  rez::rez2XClearCache(h);
  rez::objGetId(h);
  rez::objIsValid(h, 63958);
  rez::objFree(h);
  handles_.clear();
  // A refused Init is traced as well, with rc=0 in place of a handle.
  EXPECT_EQ(rez::rez2XInit(&Source::read, nullptr, &s, 10, 0, kW, kH, 3), nullptr);
  // Tracing is switched off before the log is read, so later calls add nothing to it.
  setTrace(0, "/tmp/");
  char want[2048];
  // The %lx conversion takes an unsigned long, so pointers go through an integer before they are
  // printed.
  const auto hex = [](const void* q) { return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(q)); };
  const unsigned long fn = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&Source::read));
  std::snprintf(want, sizeof want,
                "<<<<N: F: zvRez2XInit\n -- %lx 0 %lx 10 0, 64, 48 1 rc=%lx \n>>>>\n"
                "<<<<N: F: zvRez2XParam\n -- %lx 10 0.200000 0.000000 0.650000 1.100000 1.100000   3 1 0 0 rc=0 \n>>>>\n"
                "<<<<N: F: zvRez2XClearCache  = 1 \n>>>>\n"
                "<<<<N: F: ObjGetId  rc= 63957 \n>>>>\n"
                "<<<<N: F: ObjIsValid  id= 63958 \n>>>>\n"
                "<<<<N: F: ObjIsValid  rc= 0 \n>>>>\n"
                "<<<<N: F: ObjFree  rc= 1 \n>>>>\n"
                "<<<<N: F: zvRez2XInit\n -- %lx 0 %lx 10 0, 64, 48 3 rc=0 \n>>>>\n",
                fn, hex(&s), hex(h), hex(h), fn, hex(&s));
  // The entry numbers run on from earlier traces of the process: compare without them.
  const std::string log = std::regex_replace(zvtest::traceLogText(folder.path), std::regex("<<<<[0-9]+: "),
                                             "<<<<N: ");
  // The comparison starts at the first Init, so whatever the trace writes about itself before that
  // does not matter.
  const std::size_t start = log.find("<<<<N: F: zvRez2XInit");
  ASSERT_NE(start, std::string::npos) << log;
  EXPECT_EQ(log.substr(start), want);
}


// ---- the deinterlacing kinds ------------------------------------------------------------------

enum class Kind { DI, DI2X };

// Does not register the handle for release, so the caller frees it or adds it to handles_.
RezHandle* initKind(Kind kind, Source& s, int pixelType, int period = kPeriod, int width = kW, int height = kH) {
  s.depth = pixelType;
  return kind == Kind::DI ? rez::rezDIInit(&Source::read, nullptr, &s, period, 0, width, height, pixelType)
                          : rez::rezDI2XInit(&Source::read, nullptr, &s, period, 0, width, height, pixelType);
}

struct KindInitRow {
  std::string name;
  Kind kind;
  int pixelType, period, width, height;
  bool made;
};
class RezKindInitTest : public zvtest::VideoRevisionTestWithParam<KindInitRow> {};

TEST_P(RezKindInitTest, RefusedArgumentsGiveNoHandle) {
  const KindInitRow& r = GetParam();
  Source s;
  RezHandle* h = initKind(r.kind, s, r.pixelType, r.period, r.width, r.height);
  EXPECT_EQ(h != nullptr, r.made);
  // This fixture keeps no list of handles, so the test releases the handle here.
  if (h != nullptr) { EXPECT_EQ(rez::objFree(h), 1); }
}

// Deinterlacing accepts a period of 1, but the combined kind works in half periods and 1 / 2 is 0
// in integers, so it needs at least 2. Four samples is the smallest size accepted in either
// direction.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RezKindInitTest,
    ::testing::Values(KindInitRow{"diPixelTypeZero", Kind::DI, 0, 10, 8, 8, false},
                      KindInitRow{"diPixelTypeThree", Kind::DI, 3, 10, 8, 8, false},
                      KindInitRow{"diPeriodZero", Kind::DI, 1, 0, 8, 8, false},
                      KindInitRow{"diPeriodOne", Kind::DI, 1, 1, 8, 8, true},
                      KindInitRow{"diNarrowerThanItsBorders", Kind::DI, 1, 10, 3, 8, false},
                      KindInitRow{"diFourByFour", Kind::DI, 2, 10, 4, 4, true},
                      KindInitRow{"di2xPixelTypeThree", Kind::DI2X, 3, 10, 8, 8, false},
                      KindInitRow{"di2xPeriodOneHasNoHalf", Kind::DI2X, 1, 1, 8, 8, false},
                      KindInitRow{"di2xPeriodTwo", Kind::DI2X, 2, 2, 8, 8, true},
                      KindInitRow{"di2xLowerThanItsBorders", Kind::DI2X, 1, 10, 8, 3, false}),
    zvtest::ParamName());

class RezDIHandleTest : public RezHandleTest {
protected:
  RezHandle* initDI(Source& s, int pixelType = 1) {
    RezHandle* h = initKind(Kind::DI, s, pixelType);
    if (h != nullptr) handles_.push_back(h);
    return h;
  }
  RezHandle* initDI2X(Source& s, int pixelType = 1) {
    RezHandle* h = initKind(Kind::DI2X, s, pixelType);
    if (h != nullptr) handles_.push_back(h);
    return h;
  }
  static int procDI(RezHandle* h, Source& s, int time, Output& out) {
    // The picture is written at the input size into a buffer made for the doubled one, so the
    // right half of each row stays free for checks.
    return rez::rezDIProc(h, &s, time, out.pixels.data(), out.step, kW, kH);
  }
  static int procDI2X(RezHandle* h, Source& s, int time, Output& out) {
    return rez::rezDI2XProc(h, &s, time, out.pixels.data(), out.step, 2 * kW, 2 * kH);
  }
  static int paramDI(RezHandle* h, const RezDIParams& d, int period = 0) {
    // The period is the last argument here but comes right after the handle in the combined kind's
    // call. Both are integers next to other numbers, so the compiler would not notice a swap.
    return rez::rezDIParam(h, d.fieldOrder, d.diListSize, d.diSigma, d.diOwnWeight, d.diTemporalBalance, period);
  }
  static int paramDI2X(RezHandle* h, const RezDIParams& d, const Rez2XParams& p, int period = 0) {
    return rez::rezDI2XParam(h, period, d.fieldOrder, d.diListSize, d.diSigma, d.diOwnWeight, d.diTemporalBalance,
                             p.errorScale, p.errorScaleOrig, p.temporalBalance, p.unsharpAmount, p.edgeEnhance,
                             p.candidatesKept, p.chromaMedianLevel, p.chromaMode, p.grain);
  }
  static RezDIEngine<unsigned char>& di8(RezHandle* h) { return *dynamic_cast<RezDIEngine<unsigned char>*>(h->engine); }
  static RezDI2XEngine<unsigned char>& di2x8(RezHandle* h) {
    return *dynamic_cast<RezDI2XEngine<unsigned char>*>(h->engine);
  }
  // The times the seven deinterlaced frames hold.
  static std::multiset<int> fieldTimes(RezHandle* h) {
    std::multiset<int> t;
    for (int i = 0; i < 7; ++i) t.insert(di2x8(h).deinterlaced(i).time);
    return t;
  }
};

TEST_F(RezDIHandleTest, KindsRefuseEachOthersHandles) {
  Source s;
  Output out;
  RezHandle* di = initDI(s);
  RezHandle* di2x = initDI2X(s, 2);
  ASSERT_NE(di, nullptr);
  ASSERT_NE(di2x, nullptr);
  EXPECT_EQ(rez::objGetId(di), REZ_ID_DI8);
  EXPECT_EQ(rez::objGetId(di2x), REZ_ID_DI2X16);
  EXPECT_EQ(rez::objIsValid(di, REZ_ID_2X8), 0);
  EXPECT_EQ(proc(di, s, 30, out), REZ_INVALID_HANDLE);
  EXPECT_EQ(procDI(di2x, s, 30, out), REZ_INVALID_HANDLE);
  EXPECT_EQ(procDI2X(di, s, 30, out), REZ_INVALID_HANDLE);
  EXPECT_EQ(paramDI(di2x, RezDIParams{}), REZ_INVALID_HANDLE);
  EXPECT_EQ(paramDI2X(di, RezDIParams{}, Rez2XParams{}), REZ_INVALID_HANDLE);
  EXPECT_EQ(param(di, Rez2XParams{}), REZ_INVALID_HANDLE);
  for (unsigned char v : out.pixels) ASSERT_EQ(v, 7);
  EXPECT_EQ(s.total(), 0);
  EXPECT_EQ(rez::objFree(di), 1);
  // di was created first and so stands first in the list; di2x stays there for TearDown to free.
  handles_.erase(handles_.begin());
  EXPECT_EQ(procDI(di, s, 30, out), REZ_INVALID_HANDLE);  // released
  rez::rezDIClearCache(di);
}

TEST_F(RezDIHandleTest, DeinterlacingReadsFiveSourcesAndOnePerPeriod) {
  Source s;
  Output out;
  RezHandle* h = initDI(s);
  ASSERT_EQ(procDI(h, s, 30, out), 0);  // the earlier field of frame 30: sources 10 .. 50
  EXPECT_EQ(s.total(), 5);
  EXPECT_EQ(s.reads.count(10), 1u);
  EXPECT_EQ(s.reads.count(50), 1u);
  EXPECT_EQ(di8(h).timeRule().parity, 1);
  ASSERT_EQ(procDI(h, s, 35, out), 0);  // its later field: the same sources
  EXPECT_EQ(s.total(), 5);
  // One period holds two output times, 30 and 35. They use the same five sources, and the parity
  // is what tells the two fields apart.
  EXPECT_EQ(di8(h).timeRule().parity, 0);
  EXPECT_EQ(di8(h).target().time, 35);
  ASSERT_EQ(procDI(h, s, 40, out), 0);
  // Time 40 needs the sources 20 to 60, and 60 is the one not cached.
  EXPECT_EQ(s.total(), 6);
  EXPECT_EQ(s.reads[60], 1);
  EXPECT_EQ(out.pixels[0], 7);  // alpha untouched
  EXPECT_NE(out.pixels[1], 7);
  EXPECT_EQ(out.pixels[std::size_t(4 * kW)], 7);  // nothing beyond the frame's width
}

struct DIParamRow {
  std::string name;
  float sigma;
  int period;
  bool targetEmptied;
};
class RezDIParamTest : public zvtest::VideoRevisionTestWithParam<DIParamRow> {};

TEST_P(RezDIParamTest, WhatAParamCallEmpties) {
  const DIParamRow& row = GetParam();
  Source s;
  RezHandle* h = initKind(Kind::DI, s, 1);
  ASSERT_NE(h, nullptr);
  auto& e = *dynamic_cast<RezDIEngine<unsigned char>*>(h->engine);
  Output out;
  ASSERT_EQ(rez::rezDIProc(h, &s, 30, out.pixels.data(), out.step, kW, kH), 0);
  RezDIParams d;
  d.diSigma = row.sigma;
  EXPECT_EQ(rez::rezDIParam(h, d.fieldOrder, d.diListSize, d.diSigma, d.diOwnWeight, d.diTemporalBalance, row.period),
            0);
  EXPECT_EQ(e.target().empty(), row.targetEmptied);
  // The new value is stored even when it is within the tolerance, so after 4.04 the cached target
  // still shows the result for 4.
  EXPECT_EQ(e.settings().diSigma, row.sigma);
  // A period of 0 or below leaves the old one in place.
  EXPECT_EQ(e.timeRule().period(), row.period > 0 ? row.period : kPeriod);
  const int before = s.total();
  EXPECT_EQ(rez::rezDIProc(h, &s, 30, out.pixels.data(), out.step, kW, kH), 0);
  // In the row with period 20 the target still holds 30 and serves the request, so the new spacing
  // is not used until another time is asked for.
  EXPECT_EQ(s.total(), before);  // the sources stay cached: nothing read again
  // This kind's Param takes no chroma settings, so the level stays at its initial 0.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(e.source(i).chromaMedianLevel, 0);
  rez::objFree(h);
}

// The default sigma is 4 with a tolerance of 0.05; the period comes last and alone empties nothing.
INSTANTIATE_TEST_SUITE_P(Changes, RezDIParamTest,
                         ::testing::Values(DIParamRow{"withinTolerance", 4.04f, 0, false},
                                           DIParamRow{"beyondTolerance", 4.5f, 0, true},
                                           DIParamRow{"periodAlone", 4.0f, 20, false},
                                           DIParamRow{"periodBelowOneKept", 4.0f, -1, false}),
                         zvtest::ParamName());

// Deinterlacing settings that are not numbers or far out of range are refused by both
// deinterlacing kinds (they blackened half the frame).
TEST_F(RezDIHandleTest, SettingsOutOfRangeAreRefused) {
  Source s;
  RezHandle* di = initDI(s);
  RezHandle* di2x = initDI2X(s);
  const Rez2XParams p;
  // Each tuple spoils one of the three values, so that each of them is seen to be checked.
  for (const auto& [sigma, own, balance] : {std::tuple{NAN, 0.03f, 0.65f}, std::tuple{4.0f, INFINITY, 0.65f},
                                            std::tuple{4.0f, 0.03f, -1e30f}, std::tuple{100.5f, 0.03f, 0.65f}}) {
    EXPECT_EQ(rez::rezDIParam(di, 1, 2, sigma, own, balance, 10), REZ_OUT_OF_RANGE);
    EXPECT_EQ(rez::rezDI2XParam(di2x, 10, 1, 2, sigma, own, balance, p.errorScale, p.errorScaleOrig,
                                p.temporalBalance, p.unsharpAmount, p.edgeEnhance, p.candidatesKept,
                                p.chromaMedianLevel, p.chromaMode, p.grain),
              REZ_OUT_OF_RANGE);
  }
  // The upper limit belongs to the range: 100 is accepted and 100.5 is not.
  EXPECT_EQ(rez::rezDIParam(di, 1, 2, 100.0f, 0.03f, 0.65f, 10), 0);
  rez::objFree(di);
  rez::objFree(di2x);
}

TEST_F(RezDIHandleTest, MissingCentreAnswersNoFrameAndWritesNothing) {
  Source s;
  RezHandle* h = initDI(s, 2);
  Output wide(2);
  ASSERT_EQ(rez::rezDIProc(h, &s, 30, wide.pixels.data(), wide.step, kW, kH), 0);
  // The first call has written a picture, so the buffer is marked afresh before the call that must
  // not write.
  std::fill(wide.pixels.begin(), wide.pixels.end(), 7);
  const std::vector<unsigned char> kept = wide.pixels;
  s.lastTime = 60;
  // The sources for 80 are 60 to 100. 60 still exists, but the centre does not, and that decides
  // the answer.
  EXPECT_EQ(rez::rezDIProc(h, &s, 80, wide.pixels.data(), wide.step, kW, kH), REZ_NO_FRAME);
  EXPECT_TRUE(dynamic_cast<RezDIEngine<short>*>(h->engine)->target().empty());
  EXPECT_EQ(wide.pixels, kept);
}

TEST_F(RezDIHandleTest, DeinterlacingThen2xStepsOneFieldTimePerDeinterlacedFrame) {
  Source s;
  Output out;
  RezHandle* h = initDI2X(s);
  // The field spacing is 10 / 2 = 5, so output time 50 needs the field times 50 - 3 * 5 = 35 to
  // 65.
  ASSERT_EQ(procDI2X(h, s, 50, out), 0);
  EXPECT_EQ(di2x8(h).timeRule().period(), kPeriod / 2);
  EXPECT_EQ(fieldTimes(h), (std::multiset<int>{35, 40, 45, 50, 55, 60, 65}));
  for (int step = 1; step <= 3; ++step) {
    const int readsBefore = s.total();
    ASSERT_EQ(procDI2X(h, s, 50 + 5 * step, out), 0);
    std::multiset<int> want;
    for (int t = 35 + 5 * step; t <= 65 + 5 * step; t += 5) want.insert(t);
    EXPECT_EQ(fieldTimes(h), want) << step;  // six kept, one new
    // Field time 70 brings in source 90, 75 is the other field of the same frame and needs nothing
    // new, and 80 brings in 100. So a step costs one read or none.
    EXPECT_LE(s.total() - readsBefore, 1) << step;
  }
  EXPECT_EQ(out.pixels[0], 7);
  EXPECT_NE(out.pixels[1], 7);
}

TEST_F(RezDIHandleTest, DeinterlacingThen2xParamRules) {
  Source s;
  Output out;
  RezHandle* h = initDI2X(s);
  RezDIParams d;
  Rez2XParams p;
  EXPECT_EQ(paramDI2X(h, d, p), 0);  // the first call with the defaults empties nothing
  // The combined kind takes chroma per field for its eleven sources, where the plain 2x kind
  // leaves this at 0.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(di2x8(h).source(i).chromaPerField, 1);
  ASSERT_EQ(procDI2X(h, s, 50, out), 0);
  d.diSigma = 6.0f;  // a deinterlacing change: the deinterlaced frames and the target
  EXPECT_EQ(paramDI2X(h, d, p), 0);
  EXPECT_TRUE(di2x8(h).target().empty());
  // All seven are empty, so they share one time and the multiset counts them together.
  EXPECT_EQ(fieldTimes(h).count(TIME_NONE), 7u);
  int cached = 0;
  for (int i = 0; i < 11; ++i) cached += di2x8(h).source(i).empty() ? 0 : 1;
  EXPECT_EQ(cached, 8);  // field times 35 .. 65 need the sources 10 .. 80
  const int reads = s.total();
  ASSERT_EQ(procDI2X(h, s, 50, out), 0);
  // The deinterlaced frames are computed again, but from sources that are still cached, so nothing
  // is read.
  EXPECT_EQ(s.total(), reads);
  p.errorScale = 0.2f;  // a 2x change: the target alone; errorScale raised to 0.5
  EXPECT_EQ(paramDI2X(h, d, p, 1), 0);
  EXPECT_EQ(di2x8(h).settings().errorScale, 0.5f);
  EXPECT_TRUE(di2x8(h).target().empty());
  // Changing a 2x setting leaves the deinterlaced level alone, so just the last step has to be
  // repeated.
  EXPECT_EQ(fieldTimes(h).count(TIME_NONE), 0u);
  EXPECT_EQ(di2x8(h).timeRule().period(), kPeriod / 2);  // a period below 2 is ignored
  p.chromaMedianLevel = 2;  // a new chroma median: the whole graph
  EXPECT_EQ(paramDI2X(h, d, p, 40), 0);
  EXPECT_EQ(fieldTimes(h).count(TIME_NONE), 7u);
  for (int i = 0; i < 11; ++i) {
    EXPECT_TRUE(di2x8(h).source(i).empty());
    EXPECT_EQ(di2x8(h).source(i).chromaMedianLevel, 2);
  }
  // The argument is the source period; the target's rule works with half of it, 40 / 2 = 20.
  EXPECT_EQ(di2x8(h).timeRule().period(), 20);
  rez::rezDI2XClearCache(h);
}

TEST_F(RezDIHandleTest, AllocationFailureGivesNoHandleAndProcAnswers2050) {
  Source s;
  for (Kind kind : {Kind::DI, Kind::DI2X}) {
    zvIppFailAllocations(1);
    // Both kinds report the failure as a null handle, like the 2x kind.
    EXPECT_EQ(initKind(kind, s, 1), nullptr);
    zvIppFailAllocations(0);
  }
  RezHandle* di = initDI(s);
  RezHandle* di2x = initDI2X(s);
  Output out;
  zvIppFailAllocations(1);
  EXPECT_EQ(procDI(di, s, 30, out), REZ_ALLOC_FAILED);
  zvIppFailAllocations(1);
  EXPECT_EQ(procDI2X(di2x, s, 30, out), REZ_ALLOC_FAILED);
  zvIppFailAllocations(0);
  for (unsigned char v : out.pixels) ASSERT_EQ(v, 7);  // untouched
  // After the failed attempts both graphs must be able to compute the same time from the start.
  EXPECT_EQ(procDI(di, s, 30, out), 0);  // the handles still work
  EXPECT_EQ(procDI2X(di2x, s, 30, out), 0);
}

TEST_F(RezDIHandleTest, TraceLinesOfTheKinds) {
  zvtest::TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  Source s;
  ASSERT_EQ(setTrace(1, folder.path.c_str()), 1);
  RezHandle* di = initDI(s);  // the deinterlacing calls trace nothing
  paramDI(di, RezDIParams{});
  Output out;
  procDI(di, s, 30, out);
  rez::rezDIClearCache(di);
  RezHandle* h = initDI2X(s);
  Rez2XParams p;
  p.errorScale = 0.2f;
  paramDI2X(h, RezDIParams{}, p, 10);
  procDI2X(h, s, -1, out);
  rez::rezDI2XClearCache(h);
  // A null handle is traced too and is told apart by the 0 in its line.
  rez::rezDI2XClearCache(nullptr);
  setTrace(0, "/tmp/");
  char want[2048];
  const auto hex = [](const void* q) { return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(q)); };
  const unsigned long fn = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&Source::read));
  // The arguments follow the lines in order: three for Init, one for Param, and four for Proc, the
  // last being the step as a decimal number.
  std::snprintf(want, sizeof want,
                "<<<<N: F: zvRezDI2XInit\n -- %lx 0 %lx 10 0, 64, 48 1 rc=%lx \n>>>>\n"
                "<<<<N: F: zvRezDI2XParam\n -- %lx 10 1 2  4.000000 0.030000 0.650000  0.200000 0.000000 0.650000 "
                "1.100000 1.100000   3 1 0 0 rc=0 \n>>>>\n"
                "<<<<N: F: zvRezDI2XProc\n -- %lx %lx -1 %lx  %d 128 96 - rc=0 \n>>>>\n"
                "<<<<N: F: zvRezDI2XClearCache 1 \n>>>>\n"
                "<<<<N: F: zvRezDI2XClearCache 0 \n>>>>\n",
                fn, hex(&s), hex(h), hex(h), hex(h), hex(&s), hex(out.pixels.data()), out.step);
  // Without the frames' progress entries (tested with the frames), the first entry after
  // the trace's own is the deinterlace-then-2x Init.
  const std::string log = std::regex_replace(
      std::regex_replace(zvtest::traceLogText(folder.path), std::regex("<<<<[0-9]+: "), "<<<<N: "),
      std::regex("<<<<N: CB: Progress  rc= 0 \n>>>>\n"), "");
  // Searching for the combined kind's Init splits the log: what the deinterlacing calls might have
  // written lies before this position.
  const std::size_t start = log.find("<<<<N: F: zvRezDI2XInit");
  ASSERT_NE(start, std::string::npos) << log;
  // Any entry of the plain deinterlacing calls would contain zvRez in its name, so its absence
  // shows that they trace nothing.
  EXPECT_EQ(log.substr(0, start).find("zvRez"), std::string::npos) << log.substr(0, start);
  EXPECT_EQ(log.substr(start), want);
}

}  // namespace
