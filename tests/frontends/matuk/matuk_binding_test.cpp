// The masking engine binding against small stand-in libraries: each missing export fails
// the binding with its text, the alpha computation's record and result mapping (a failure
// inside the engine is an engine error, not a success), `computed` set once and kept, and
// the editing exports' engine failures thrown as their codes.
#include <gtest/gtest.h>

#include <QImage>
#include <QLibrary>

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/matuk/mask_image_data.h"
#include "frontends/matuk/matuk_binding.h"
#include "tests/frontends/matuk/matuk_stub_engine.h"
#include "tests/support/param_names.h"
#include "ui/zv_errors.h"

namespace {

ZvEngineSpec stubSpec(const char* baseName) {
  ZvEngineSpec spec = matuk::maskingEngineSpec();
  spec.baseName = QString::fromLatin1(baseName);
  spec.searchFolders = {QStringLiteral(ZV_STUB_ENGINE_DIR)};
  spec.useLoaderPath = false;
  return spec;
}

struct MissingCase {
  const char* name;  // the export left out
  // Kept apart from the name because the two differ for some exports: without zvKeepCutToAlpha the
  // text speaks of MaskAlpha, and without zvDrawLine8u of zvDrawLine.
  const char* text;
};

class MissingExport : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingExport, FailsTheBinding) {
  // Each case has its own library, named after the export it lacks, such as
  // matukstub_no_zvMaskBBox.
  const std::string base = std::string("matukstub_no_") + GetParam().name;
  try {
    matuk::ZvImProc proc(stubSpec(base.c_str()));
    // Reached only when the constructor did not throw; an exception of another type is not caught
    // below and fails the test too.
    FAIL() << "bound without " << GetParam().name;
  } catch (const ZvTextError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().text);
  }
}

INSTANTIATE_TEST_SUITE_P(Exports, MissingExport,
                         ::testing::Values(MissingCase{"zvShowImageAlpha", "Failed to get zvShowImageAlpha function!"},
                                           MissingCase{"zvMaskBBox", "Failed to get zvMaskBBox function!"},
                                           MissingCase{"zvKeepCutToAlpha", "Failed to get MaskAlpha function!"},
                                           MissingCase{"zvFloodFillAlpha", "Failed to get zvFloodFill function!"},
                                           MissingCase{"zvDrawLine8u", "Failed to get zvDrawLine function!"},
                                           MissingCase{"zvScaleAlpha", "Failed to get zvScaleAlpha function!"}),
                         zvtest::ParamName());

TEST(MaskingBinding, MissingLibrary) {
  EXPECT_THROW(matuk::ZvImProc proc(stubSpec("matukstub_absent")), ZvTextError);
}

class Binding : public ::testing::Test {
protected:
  // proc has to be bound before the body runs, since resolveStub asks it for the path of the
  // library it loaded.
  Binding() : proc(stubSpec("matukstub_full")) {
    setResult = reinterpret_cast<decltype(setResult)>(resolveStub("stubSetKeepCutResult"));
    calls = reinterpret_cast<decltype(calls)>(resolveStub("stubKeepCutCalls"));
    lastParams = reinterpret_cast<decltype(lastParams)>(resolveStub("stubLastParams"));
    lastHighQuality = reinterpret_cast<decltype(lastHighQuality)>(resolveStub("stubLastHighQuality"));
  }
  // The temporary QLibrary refers to the file proc already loaded, so the helpers see the same
  // state as the engine calls. Its destructor does not unload the library, which keeps the
  // returned pointers usable.
  QFunctionPointer resolveStub(const char* name) { return QLibrary(proc.libraryFile()).resolve(name); }

  struct Window : matuk::ProgressDisplay {
    // The -1 values tell "no report yet" from a real report of 0.
    int reports = 0, lastDone = -1, lastTotal = -1;
    void showProgress(int done, int total) override { ++reports, lastDone = done, lastTotal = total; }
  };

  matuk::ZvImProc proc;
  decltype(&stubSetKeepCutResult) setResult = nullptr;
  decltype(&stubKeepCutCalls) calls = nullptr;
  decltype(&stubLastParams) lastParams = nullptr;
  decltype(&stubLastHighQuality) lastHighQuality = nullptr;
  QImage colour{40, 30, QImage::Format_ARGB32}, mask{40, 30, QImage::Format_Grayscale8};
  Window window;
};

TEST_F(Binding, InitialState) {
  EXPECT_EQ(proc.computed, 0);
  EXPECT_EQ(proc.highQuality, 0);
  EXPECT_EQ(proc.keepLevel, 255);
  EXPECT_EQ(proc.cutLevel, 0);
}

struct ResultCase {
  const char* name;
  int engine, mapped;
  bool computed;
};

// Binding already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ResultMapping : public Binding, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultMapping, FromTheEngine) {
  setResult(GetParam().engine);
  EXPECT_EQ(proc.computeAlpha(QRect(2, 3, 10, 8), colour, mask, &window, false), GetParam().mapped);
  // The fixture's proc is new for each row, so a 1 here can only come from this one call.
  EXPECT_EQ(proc.computed, GetParam().computed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Results, ResultMapping,
                         ::testing::Values(ResultCase{"computed", 0, 0, true}, ResultCase{"nothing", 1, 3, false},
                                           ResultCase{"two", 2, 1, false},
                                           ResultCase{"no_memory_inside", -898, 4, false},
                                           ResultCase{"no_memory_for_the_factor", -875, 4, false},
                                           ResultCase{"solver_failure_inside", -878, 1, false},
                                           ResultCase{"other_failure_inside", -1000, 1, false}),
                         zvtest::ParamName());

// The record: the region clipped to the mask, the images' rows, the margin of a local
// computation, the quality and the progress window; the bar is hidden at the end.
TEST_F(Binding, Record) {
  // Set before the call, because the engine's view of it is read back through lastHighQuality
  // below.
  proc.highQuality = 1;
  setResult(0);
  const int before = calls();
  // QRect's corner points are inclusive: columns -5..12 clip to 0..12, 13 wide, and rows 20..45
  // clip to 20..29, 10 high.
  EXPECT_EQ(proc.computeAlpha(QRect(QPoint(-5, 20), QPoint(12, 45)), colour, mask, &window, true), 0);
  // Stops the test here if the engine was not called, so that no stale record is read.
  ASSERT_EQ(calls(), before + 1);
  const KeepCutParams& p = *lastParams();
  // Equal addresses show that the engine works on the image's own pixels and not on a copy.
  EXPECT_EQ(p.image, colour.bits());
  EXPECT_EQ(p.imageStep, colour.bytesPerLine());
  EXPECT_EQ(p.mask, mask.bits());
  EXPECT_EQ(p.maskStep, mask.bytesPerLine());
  EXPECT_EQ(p.width, 40);
  EXPECT_EQ(p.height, 30);
  EXPECT_EQ(p.roiX, 0);
  EXPECT_EQ(p.roiY, 20);
  EXPECT_EQ(p.roiWidth, 13);
  EXPECT_EQ(p.roiHeight, 10);
  EXPECT_EQ(p.margin, 4);
  EXPECT_EQ(p.progressData, &window);
  EXPECT_EQ(lastHighQuality(), 1);
  EXPECT_EQ(window.reports, 2) << "one report from the engine, one hiding the bar";
  EXPECT_EQ(window.lastDone, 100);
  EXPECT_EQ(window.lastTotal, 100);
}

// A region that misses the mask still reaches the engine, with zero width and height, and the
// engine's answer 1 comes back as 3. The margin is 0 because the last argument is false, against 4
// in the Record test.
TEST_F(Binding, RegionOutsideIsPassedEmpty) {
  setResult(1);
  EXPECT_EQ(proc.computeAlpha(QRect(100, 100, 5, 5), colour, mask, &window, false), 3);
  EXPECT_EQ(lastParams()->roiWidth, 0);
  EXPECT_EQ(lastParams()->roiHeight, 0);
  EXPECT_EQ(lastParams()->margin, 0);
}

// Right lies before left here, giving a width of 4 - 10 + 1 = -5. The return value 0 then does not
// mean an alpha was computed: `computed` stays 0, so a caller has to look at the flag as well.
TEST_F(Binding, ReversedRegionCallsNothing) {
  const int before = calls();
  EXPECT_EQ(proc.computeAlpha(QRect(QPoint(10, 5), QPoint(4, 20)), colour, mask, &window, false), 0);
  EXPECT_EQ(calls(), before);
  EXPECT_EQ(proc.computed, 0);
}

TEST_F(Binding, ComputedIsNeverCleared) {
  setResult(0);
  proc.computeAlpha(QRect(0, 0, 5, 5), colour, mask, nullptr, false);
  EXPECT_EQ(proc.computed, 1);
  // One value for each of the mapped failures 3, 1 and 4, run on the same proc after a success.
  for (int rc : {1, 2, -898}) {
    setResult(rc);
    proc.computeAlpha(QRect(0, 0, 5, 5), colour, mask, nullptr, false);
    EXPECT_EQ(proc.computed, 1) << rc;
  }
}

// The mask model in display mode 0 renders nothing through the engine: the view is the
// plain colour copy, and a compute does not rebuild it.
TEST_F(Binding, ModelInModeZeroRendersNothing) {
  auto showCalls = reinterpret_cast<decltype(&stubShowCalls)>(resolveStub("stubShowCalls"));
  // Declared before the model, so the buffers outlive it; the rows are 40 * 4 = 160 and 40 bytes
  // long.
  std::vector<std::uint8_t> colourBytes(40 * 30 * 4, 7), maskBytes(40 * 30, 0);
  matuk::ZvImageData data(proc, &window);
  // Hides the fixture's member of the same name; this one counts overlay renderings.
  int calls = showCalls();
  data.setImage(40, 30, colourBytes.data(), 160, maskBytes.data(), 40);
  EXPECT_EQ(showCalls(), calls + 1) << "the overlay at start";
  QRect whole(0, 0, 40, 30);
  data.modeChange(whole, 0);
  // Read again after the mode change, so that only the calls made in mode 0 are counted.
  calls = showCalls();
  setResult(0);
  data.compute(0);
  QPoint a(3, 3), b(20, 20);
  data.drawAlphaLine(a, b, 2, 1);
  data.requestUpdate(whole);
  EXPECT_EQ(showCalls(), calls);
  EXPECT_EQ(data.viewImage()->pixel(5, 5), data.colourImage()->pixel(5, 5));
}

// Small negative results such as -1 and -3 are passed through as ordinary values, so a test for
// "below zero" would be wrong here; -898 and -1000 are thrown.
TEST(MaskingBinding, EditingResultsChecked) {
  EXPECT_EQ(matuk::checkedEngineResult(1), 1);
  EXPECT_EQ(matuk::checkedEngineResult(-3), -3);
  EXPECT_EQ(matuk::checkedEngineResult(-1), -1);
  EXPECT_THROW(
      {
        try {
          matuk::checkedEngineResult(-898);
        } catch (int e) {
          EXPECT_EQ(e, 102);
          // EXPECT_THROW checks only the type, so the value is compared inside and the exception
          // passed on; without this the outer check would see none.
          throw;
        }
      },
      int);
  EXPECT_THROW(matuk::checkedEngineResult(-1000), int);
}

}  // namespace
