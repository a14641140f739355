// The video engines' handle exports of the masking library, called through the loaded
// library: the fifteen names are exported, and a deinterlacing handle and a
// deinterlace-then-2x handle serve a frame of the caller's source through them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rqdll/src/matuk/zvimatuk20.h"
#include "tests/support/engine_library.h"
#include "tests/support/param_names.h"

namespace {

// Drives the handle exports through a library loaded by path, each one looked up by name and given
// the type its declaration has in the header. An Init export takes a reader callback and returns a
// handle, a Proc export fills an output buffer from frames it asks of that callback, and ObjFree
// ends the handle. One callback serves pictures and the other has none; both count their calls
// through the user pointer, so a test can tell whether the source was asked.
constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;

// Four calls for each of three handle kinds and three calls on a handle of whichever kind: 4 x 3 +
// 3 = 15.
const char* const kRezNames[] = {"zvRez2XInit",     "zvRez2XParam",     "zvRez2XProc",     "zvRez2XClearCache",
                                 "zvRezDIInit",     "zvRezDIParam",     "zvRezDIProc",     "zvRezDIClearCache",
                                 "zvRezDI2XInit",   "zvRezDI2XParam",   "zvRezDI2XProc",   "zvRezDI2XClearCache",
                                 "ObjGetId",        "ObjIsValid",       "ObjFree"};

class RezExports : public zvtest::EngineLibraryTest<kLibraryPath> {};

TEST_F(RezExports, TheFifteenNamesAreExported) {
  const auto names = zvtest::exportedNames(kLibraryPath);
  for (const char* name : kRezNames) {
    EXPECT_TRUE(names.count(name)) << name;
    EXPECT_NE(symbol<void*>(name), nullptr) << name;
  }
}

constexpr int kW = 48, kH = 40, kPeriod = 10;

// Frame t: a ramp moving one sample a period; every read counted.
int readRamp(void* user, int time, unsigned char* buffer, int step, int width, int height, int* format) {
  // Counted before the time is checked, so a request for a negative time is a read too.
  ++*static_cast<int*>(user);
  if (time < 0) return 9901;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Byte 0 of each pixel is left alone. At time 30 the shift is 30 / 10 = 3, so pixel (10, 10)
      // gets 4 * 13 + 10 = 62 in its three colour bytes.
      unsigned char* p = buffer + std::ptrdiff_t(y) * step + 4 * x;
      p[1] = p[2] = p[3] = static_cast<unsigned char>(4 * (x + time / kPeriod) + y);
    }
  *format = 1;
  return 0;
}

struct KindRow {
  std::string name;
  bool then2x;
  int id;
};
class RezExportKinds : public zvtest::EngineLibraryTest<kLibraryPath>,
                       public ::testing::WithParamInterface<KindRow> {};

TEST_P(RezExportKinds, ServeAFrameThroughTheExports) {
  const KindRow& row = GetParam();
  const int scale = row.then2x ? 2 : 1;
  auto init = symbol<decltype(&zvRezDIInit)>(row.then2x ? "zvRezDI2XInit" : "zvRezDIInit");
  auto proc = symbol<decltype(&zvRezDIProc)>(row.then2x ? "zvRezDI2XProc" : "zvRezDIProc");
  auto getId = symbol<decltype(&ObjGetId)>("ObjGetId");
  auto release = symbol<decltype(&ObjFree)>("ObjFree");
  auto wrongProc = symbol<decltype(&zvRez2XProc)>("zvRez2XProc");
  // A name that did not resolve ends the test here, before a null function pointer could be
  // called.
  ASSERT_TRUE(init && proc && getId && release && wrongProc);
  int reads = 0;
  RezHandle* h = init(readRamp, nullptr, &reads, kPeriod, 0, kW, kH, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(getId(h), row.id);
  std::vector<unsigned char> out(std::size_t(4) * scale * kW * scale * kH, 7);
  const int step = 4 * scale * kW;
  // The 2x Proc must turn away a handle of another kind with 2057. It is tried while reads is
  // still 0, so the next check shows that the refusal came before the source was asked.
  EXPECT_EQ(wrongProc(h, &reads, 30, out.data(), step, scale * kW, scale * kH), 2057);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(proc(h, &reads, 30, out.data(), step, scale * kW, scale * kH), 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(out[0], 7);  // alpha untouched
  // Row 10, pixel 10, first colour byte: 7 is the fill value, so a different value there shows
  // that the Proc wrote the picture.
  EXPECT_NE(out[std::size_t(step) * 10 + 4 * 10 + 1], 7);
  EXPECT_EQ(release(h), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RezExportKinds,
                         ::testing::Values(KindRow{"deinterlace", false, 63857}, KindRow{"deinterlaceThen2x", true, 64057}),
                         zvtest::ParamName());

// A source without a picture for any time.
int readNothing(void* user, int, unsigned char*, int, int, int, int*) {
  ++*static_cast<int*>(user);
  return 9901;
}

struct NoFrameRow {
  std::string name;
  const char* init;
  const char* proc;
  int scale;
};
class RezNoFrame : public zvtest::EngineLibraryTest<kLibraryPath>, public ::testing::WithParamInterface<NoFrameRow> {};

// Nothing is written and the answer says why, at a time of the first period and later.
TEST_P(RezNoFrame, AnswersNoFrameAndLeavesTheOutput) {
  const NoFrameRow& row = GetParam();
  auto init = symbol<decltype(&zvRezDIInit)>(row.init);
  auto proc = symbol<decltype(&zvRezDIProc)>(row.proc);
  auto release = symbol<decltype(&ObjFree)>("ObjFree");
  ASSERT_TRUE(init && proc && release);
  int reads = 0;
  RezHandle* h = init(readNothing, nullptr, &reads, kPeriod, 0, kW, kH, 1);
  ASSERT_NE(h, nullptr);
  const int step = 4 * row.scale * kW;
  std::vector<unsigned char> out(std::size_t(step) * row.scale * kH, 7);
  // One handle serves the three times, so a failed Proc must not change what the next one answers.
  // With a period of 10, time 0 falls in the first period, 30 in the fourth and 500 in the
  // fifty-first.
  for (int time : {0, 30, 500}) {
    EXPECT_EQ(proc(h, &reads, time, out.data(), step, row.scale * kW, row.scale * kH), 2048) << time;
    EXPECT_EQ(out, std::vector<unsigned char>(out.size(), 7)) << time;
  }
  // The callback was asked, so 2048 is an answer about the source and not a refusal of the
  // arguments.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(release(h), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RezNoFrame,
                         ::testing::Values(NoFrameRow{"superResolution", "zvRez2XInit", "zvRez2XProc", 2},
                                           NoFrameRow{"deinterlace", "zvRezDIInit", "zvRezDIProc", 1},
                                           NoFrameRow{"deinterlaceThen2x", "zvRezDI2XInit", "zvRezDI2XProc", 2}),
                         zvtest::ParamName());

}  // namespace
