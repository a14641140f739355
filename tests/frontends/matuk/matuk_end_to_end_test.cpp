// The masking product from end to end in separate processes: the host program with the
// composite photograph as the layer and its tri-map as the layer's transparency, the
// masking module, the program computing by itself (draft and high quality) and pressing
// OK, the result's transparency against the true alpha; the photograph's own alpha as the
// tri-map, or a fully opaque layer, when no tri-map file is given; too few marks, or a few
// of each that cannot decide the alpha, answered at once with Cancel and a plain line on
// standard error; a missing engine reported as a crash; under an address-space limit at
// every core the product computes or refuses, never spins. Own TMP, HOME, registry and
// settings (mask hardness 0: the computed alpha is kept as it is).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/address_limit_rows.h"
#include "tests/support/composite_host_image.h"
#include "tests/support/filter_end_to_end.h"
#include "testkit/matting_composite.h"
#include "tests/support/param_names.h"
#include "tests/support/processor_time.h"
#include "tests/support/sparse_marks.h"

namespace {

class MaskingEndToEnd : public zvtest::FilterEndToEnd {
protected:
  MaskingEndToEnd() : FilterEndToEnd("matuk", "zvmatuk2_x64", "zvmatuk2ps_x64", "ZVMATUK2_ENGINE") {}
  void SetUp() override {
    FilterEndToEnd::SetUp();
    std::filesystem::create_directories(dir_ + "/config/ZelvoLabs");
    std::ofstream(dir_ + "/config/ZelvoLabs/zelvomatuk.conf") << "[General]\nCOMPUTE_GAIN=0\n";
    const RgbImage fg = cropRgb(loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png"), 96, 60, 320, 240);
    const RgbImage bg = cropRgb(loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png"), 60, 30, 320, 240);
    composite = zvtest::makeMattingComposite(fg, bg);
  }
  // The composite and a tri-map (grey) as PNG files.
  void writeInputs(const std::vector<unsigned char>& trimap) {
    zvhost::HostImage plane;
    plane.allocate(composite.width, composite.height, 1);
    for (int y = 0; y < composite.height; ++y)
      for (int x = 0; x < composite.width; ++x)
        for (int k = 0; k < 3; ++k) plane.setSample(x, y, k, trimap[std::size_t(y) * composite.width + x]);
    std::string error;
    ASSERT_TRUE(zvhost::writeImage(dir_ + "/in.png", zvtest::compositeHostImage(composite), &error)) << error;
    ASSERT_TRUE(zvhost::writeImage(dir_ + "/trimap.png", plane, &error)) << error;
  }
  // The composite with the tri-map as its own alpha channel, as a layer of a document.
  void writeLayerWithAlpha(const std::vector<unsigned char>& trimap) {
    std::string error;
    ASSERT_TRUE(zvhost::writeImage(dir_ + "/in.png", zvtest::compositeHostImage(composite, &trimap), &error)) << error;
  }
  // layerSource: "--transparency <trimap file>" or "--layer"; limits: shell words run before
  // the host ("ulimit ...;").
  int runMasking(const char* autorun, const std::string& layerSource = "", const std::string& limits = "") {
    ::setenv("ZVMATUK2_AUTORUN", autorun, 1);
    const std::string source = layerSource.empty() ? "--transparency " + dir_ + "/trimap.png" : layerSource;
    const int rc = sh(limits + bin() + "/zvhost --plugin " + bin() + "/zvmatuk2ps_x64.8bf --in " + dir_ + "/in.png " +
                      source + " --out " + dir_ + "/out.png > " + dir_ + "/stdout.txt 2> " + dir_ + "/stderr.txt");
    ::unsetenv("ZVMATUK2_AUTORUN");
    return rc;
  }
  // The result's alpha; false when it could not be read or has none.
  bool resultAlpha(std::vector<unsigned char>* alpha) {
    zvhost::HostImage result;
    std::string error;
    if (!zvhost::readImage(dir_ + "/out.png", &result, &error) || !result.hasTransparency) return false;
    alpha->assign(composite.alpha.size(), 0);
    for (int y = 0; y < composite.height; ++y)
      for (int x = 0; x < composite.width; ++x)
        (*alpha)[std::size_t(y) * composite.width + x] = static_cast<unsigned char>(result.planeSample(x, y, 3));
    return true;
  }
  zvtest::MattingComposite composite;
};

struct QualityCase {
  const char* name;
  const char* autorun;
  double floor;  // mean absolute alpha error over the pixels to compute
};

class MaskingQuality : public MaskingEndToEnd, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(MaskingQuality, ResultAlphaNearTheTruthKnownPixelsKept) {
  writeInputs(composite.trimap);
  ASSERT_EQ(runMasking(GetParam().autorun), 0) << out() << err();
  EXPECT_NE(out().find("result: 0"), std::string::npos) << out();
  // Nobody is at the window: none is shown, and the platform has nothing to complain of.
  EXPECT_EQ(err().find("This plugin does not support"), std::string::npos) << err();
  zvhost::HostImage result;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(dir_ + "/out.png", &result, &error)) << error;
  ASSERT_TRUE(result.hasTransparency);
  std::vector<unsigned char> alpha(composite.alpha.size());
  int knownChanged = 0;
  for (int y = 0; y < composite.height; ++y)
    for (int x = 0; x < composite.width; ++x) {
      const std::size_t i = std::size_t(y) * composite.width + x;
      alpha[i] = static_cast<unsigned char>(result.planeSample(x, y, 3));
      if (composite.trimap[i] != 127) knownChanged += alpha[i] != composite.trimap[i];
    }
  EXPECT_EQ(knownChanged, 0) << "KEEP and CUT pixels stay";
  const double mae = composite.unknownMae(alpha);
  std::printf("mean absolute alpha error (%s): %.2f over %lld pixels\n", GetParam().name, mae,
              static_cast<long long>(composite.unknownCount()));
  EXPECT_LT(mae, GetParam().floor);
}

INSTANTIATE_TEST_SUITE_P(Modes, MaskingQuality,
                         ::testing::Values(QualityCase{"draft", "draft", 32.0}, QualityCase{"high_quality", "hq", 32.0}),
                         zvtest::ParamName());

TEST_F(MaskingEndToEnd, TooFewMarksCancelAndLeaveTheLayer) {
  writeInputs(std::vector<unsigned char>(composite.trimap.size(), 127));
  EXPECT_NE(runMasking("draft"), 0);
  EXPECT_NE(out().find("result: -128"), std::string::npos) << out() << err();
  EXPECT_NE(err().find("the mask was not computed"), std::string::npos) << err();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.png"));
}

// Four or five marks of each, in a row, on the border or scattered, cannot decide the
// alpha: the window refuses at once with the engine's answer and Cancel, as for no marks
// (the Compute solved 1024 x 768 in 24 to 32 s and 2.5 GB with them, for an alpha between
// 8 and 247 almost everywhere).
struct MarksCase {
  const char* name;
  int marks;  // of each, KEEP and CUT
  zvtest::MarkLayout layout;
};

class MaskingUndecidedMarks : public MaskingEndToEnd, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(MaskingUndecidedMarks, CancelAtOnceAndLeaveTheLayer) {
  writeInputs(zvtest::sparseMarks(composite.width, composite.height, GetParam().marks, GetParam().marks,
                                  GetParam().layout));
  const double cpu = zvtest::endedChildrenCpuSeconds();
  EXPECT_NE(runMasking("draft"), 0);
  EXPECT_LT(zvtest::endedChildrenCpuSeconds() - cpu, 10.0) << "processor seconds of the host and the program";
  EXPECT_NE(out().find("result: -128"), std::string::npos) << out() << err();
  EXPECT_NE(err().find("zvmatuk2_x64: the mask was not computed: Cannot Compute. Please make sure you have marked "
                       "enough pixels as KEEP (green) and CUT (red) in the selected region.\n"),
            std::string::npos)
      << err();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.png"));
}

INSTANTIATE_TEST_SUITE_P(Trimaps, MaskingUndecidedMarks,
                         ::testing::Values(MarksCase{"fourOfEachInARow", 4, zvtest::MarkLayout::Row},
                                           MarksCase{"fourOfEachOnTheBorder", 4, zvtest::MarkLayout::Border},
                                           MarksCase{"fiveOfEachScattered", 5, zvtest::MarkLayout::Scattered}),
                         zvtest::ParamName());

// No tri-map file: the photograph's own alpha is the layer's transparency, and the
// window computes from it.
TEST_F(MaskingEndToEnd, ThePhotographsOwnAlphaIsTheTrimapWithoutAFile) {
  writeLayerWithAlpha(composite.trimap);
  ASSERT_EQ(runMasking("draft", "--layer"), 0) << out() << err();
  std::vector<unsigned char> alpha;
  ASSERT_TRUE(resultAlpha(&alpha));
  EXPECT_LT(composite.unknownMae(alpha), 32.0);
}

// A photograph without alpha opens as a fully opaque layer (all KEEP), so the window
// shows and the user can paint from there; computed at once it has no CUT marks, and the
// refusal reaches the terminal as one plain line, without the box's markup.
TEST_F(MaskingEndToEnd, APhotographWithoutAlphaOpensOpaqueAndARefusalIsPlainText) {
  writeInputs(composite.trimap);
  EXPECT_NE(runMasking("draft", "--layer"), 0);
  EXPECT_NE(out().find("result: -128"), std::string::npos) << out() << err();
  EXPECT_NE(err().find("zvmatuk2_x64: the mask was not computed: Cannot Compute. Please make sure you have marked "
                       "enough pixels as KEEP (green) and CUT (red) in the selected region.\n"),
            std::string::npos)
      << err();
  EXPECT_EQ(err().find('<'), std::string::npos) << err();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.png"));
}

TEST_F(MaskingEndToEnd, MissingEngineIsReportedAsACrash) {
  writeInputs(composite.trimap);
  useEngineFile(dir_ + "/libnothing.so");
  EXPECT_NE(runMasking("draft"), 0);
  EXPECT_NE(err().find("Cannot load processing engine. Plug-in will terminate."), std::string::npos) << err();
  EXPECT_NE(err().find("Error: plug-in has crashed."), std::string::npos) << out() << err();
}

TEST_F(MaskingEndToEnd, TransparencyOfAnotherSizeIsRefused) {
  writeInputs(composite.trimap);
  writeCrop("chelsea.png", 0, 0, 100, 80, {}, "small");
  EXPECT_EQ(sh(bin() + "/zvhost --plugin " + bin() + "/zvmatuk2ps_x64.8bf --in " + dir_ + "/in.png --transparency " +
               dir_ + "/small.png --out " + dir_ + "/out.png > " + dir_ + "/stdout.txt 2> " + dir_ + "/stderr.txt"),
            2);
  EXPECT_NE(err().find("the transparency must match the image in size: the image is 320x240, " + dir_ +
                       "/small.png is 100x80"),
            std::string::npos)
      << err();
}

TEST_F(MaskingEndToEnd, ProgramWithoutBlocksEndsWithMinusOne) {
  EXPECT_EQ(runProgramAlone(), 255);
  EXPECT_NE(err().find("no exchange blocks"), std::string::npos) << err();
}

struct LimitCase {
  const char* name;
  double gigabytes;  // the address-space limit of every program of the run
  bool wideStacks = false;  // the workers' stacks taking twice the limit (address_limit_rows.h)
};

class MaskingUnderLimit : public MaskingEndToEnd, public ::testing::WithParamInterface<LimitCase> {};

// Under an address-space limit, with OMP_NUM_THREADS unset on every core (or every core with
// the workers' stacks taking twice the limit), the product either computes or its window
// says that memory ran out and answers Cancel, within seconds (it said "Unknow Engine
// Error"): OpenBLAS's
// initialiser spun as the program loaded the engine, retrying a buffer for each core, and the
// OpenMP runtime ended the program where it could not start its threads. Each program of the
// run is bounded by processor time (ulimit -t).
TEST_P(MaskingUnderLimit, ComputesOrRefusesNeverSpins) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit of a few GB can hold it";
#endif
  writeInputs(composite.trimap);
  const LimitCase& row = GetParam();
  const long long kilobytes = (long long)(row.gigabytes * 1e6);
  const int rc = runMasking("draft", "", row.wideStacks ? zvtest::addressLimitShell(row.gigabytes, 20)
                                                        : "unset OMP_NUM_THREADS; ulimit -v " + std::to_string(kilobytes) +
                                                              "; ulimit -t 20; ");
  EXPECT_EQ(err().find("plug-in has crashed"), std::string::npos) << err();
  EXPECT_FALSE(zvtest::speaksOfThreads(err())) << err();
  // From 1.5 GB on the solve computes on the threads that fit (below, the program's own
  // workers, started before the solve with stacks that wide, may leave no room for its BLAS).
  if (row.wideStacks && row.gigabytes >= 1.5) {
    EXPECT_EQ(rc, 0) << out() << err();
  }
  if (rc == 0) {
    EXPECT_NE(out().find("result: 0"), std::string::npos) << out();
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/out.png"));
  } else {
    EXPECT_NE(out().find("result: -128"), std::string::npos) << out() << err();
    EXPECT_NE(err().find("zvmatuk2_x64: the mask was not computed: Not Enough Memory."), std::string::npos) << err();
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, MaskingUnderLimit,
                         ::testing::Values(LimitCase{"tight", 0.3}, LimitCase{"oneGb", 1.0}, LimitCase{"threeGb", 3.0},
                                           LimitCase{"tightWideStacks", 0.3, true},
                                           LimitCase{"sixTenthsGbWideStacks", 0.6, true},
                                           LimitCase{"oneAndAHalfGbWideStacks", 1.5, true},
                                           LimitCase{"twoGbWideStacks", 2.0, true},
                                           LimitCase{"threeGbWideStacks", 3.0, true}),
                         zvtest::ParamName());

}  // namespace
