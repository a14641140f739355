// zvmatuk_cli run end to end. On a composite of two photographs with a known soft alpha
// (testkit/matting_composite.h) each mode's printed alpha error stays under its
// measured floor, painted pixels are kept and computed ones lie in 1..254; a region with
// a margin band solves only inside; on the astronaut photograph with its hand-drawn
// trimap the band is solved into soft values reaching both sides; bad input gives an
// error and no file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/address_limit_rows.h"
#include "tests/support/child_process.h"
#include "tests/support/composite_host_image.h"
#include "testkit/matting_composite.h"
#include "tests/support/param_names.h"
#include "tests/support/processor_time.h"
#include "tests/support/sparse_marks.h"
#include "tests/support/temp_folder.h"
#include "imageio/host_image.h"
#include "tools/matuk_cli/matting_run.h"

namespace {

struct CliRun {
  int exitCode = -1;
  std::string out;  // standard output
};

// Standard error goes to errorFile.
CliRun runCli(const std::string& arguments, const std::string& errorFile = "/dev/null") {
  CliRun r;
  const std::string cmd = std::string(ZVMATUK_CLI) + " -q " + arguments + " 2>" + errorFile;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return r;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) r.out += buffer;
  const int status = ::pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The printed mean error, or -1 when the line is missing.
double printedError(const std::string& out, long long* pixels) {
  double e = -1.0;
  if (std::sscanf(out.c_str(), "mean absolute alpha error %lf over %lld open pixels", &e, pixels) != 2) return -1.0;
  return e;
}

const zvtest::MattingComposite& composite() {
  static const zvtest::MattingComposite c = [] {
    const RgbImage fg = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
    const RgbImage bg = loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png");
    return zvtest::makeMattingComposite(cropRgb(fg, 180, 40, 200, 150), cropRgb(bg, 120, 60, 200, 150));
  }();
  return c;
}

class MatukCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path.empty());
    const zvtest::MattingComposite& c = composite();
    zvhost::HostImage image = zvtest::compositeHostImage(c);
    std::string error;
    ASSERT_TRUE(zvhost::writeImage(path("image.png"), image, &error)) << error;
    zvhost::changeDepth(&image, 2);
    ASSERT_TRUE(zvhost::writeImage(path("image16.tif"), image, &error)) << error;
    ASSERT_TRUE(zvhost::writeGreyImage(path("trimap.png"), c.width, c.height, c.trimap, &error)) << error;
    ASSERT_TRUE(zvhost::writeGreyImage(path("truth.png"), c.width, c.height, c.alpha, &error)) << error;
    const std::vector<std::uint8_t> grey(c.trimap.size(), 127);
    ASSERT_TRUE(zvhost::writeGreyImage(path("grey.png"), c.width, c.height, grey, &error)) << error;
  }
  std::string path(const std::string& name) const { return dir_.path + "/" + name; }
  std::vector<std::uint8_t> readGrey(const std::string& name) const {
    zvhost::HostImage im;
    std::string error;
    EXPECT_TRUE(zvhost::readImage(path(name), &im, &error)) << error;
    return zvmatuk::greyPlane(im);
  }
  zvtest::TempFolder dir_;
};

struct QualityCase {
  const char* name;
  const char* image;
  const char* switches;
  bool keepsPainted;  // trimap to alpha keeps 0 and 255; whole-image matting only never adds them
  double maxError;    // mean absolute alpha error over the open pixels, 0..255
};

class MatukCliQuality : public MatukCli, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(MatukCliQuality, SolvesTheCompositeUnderItsFloor) {
  const QualityCase& row = GetParam();
  const zvtest::MattingComposite& c = composite();
  const CliRun r = runCli(std::string(row.switches) + " --trimap " + path("trimap.png") + " --truth " +
                       path("truth.png") + " " + path(row.image) + " " + path("alpha.png"));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  long long pixels = 0;
  const double error = printedError(r.out, &pixels);
  EXPECT_EQ(pixels, c.unknownCount());
  EXPECT_GE(error, 0.0) << r.out;
  EXPECT_LT(error, row.maxError);
  const std::vector<std::uint8_t> alpha = readGrey("alpha.png");
  ASSERT_EQ(alpha.size(), c.trimap.size());
  EXPECT_NEAR(c.unknownMae(alpha), error, 0.0005) << "the printed error is the written alpha's";
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    if (row.keepsPainted && c.trimap[i] != 127) {
      ASSERT_EQ(alpha[i], c.trimap[i]) << "painted pixel " << i;
    } else if (c.trimap[i] == 127) {
      ASSERT_GE(alpha[i], 1) << i;
      ASSERT_LE(alpha[i], 254) << i;
    } else if (alpha[i] == 0 || alpha[i] == 255) {
      ASSERT_EQ(alpha[i], c.trimap[i]) << "a new end value at " << i;
    }
  }
}

// Errors measured: 30.99 in draft and in high quality (level 0: any machine with 50 MB free
// solves this size unreduced, and level 0 has no coarser level to re-solve), also from the
// 16-bit TIFF; whole-image matting at full size 32.27. The bare trimap is 100 off.
INSTANTIATE_TEST_SUITE_P(Modes, MatukCliQuality,
                         ::testing::Values(QualityCase{"draft", "image.png", "", true, 31.5},
                                           QualityCase{"draft_tiff16", "image16.tif", "", true, 31.5},
                                           QualityCase{"high_quality", "image.png", "--hq", true, 31.5},
                                           QualityCase{"mask_alpha", "image.png", "--mask-alpha", false, 33.0}),
                         zvtest::ParamName());

// Only the region and its margin band are read; only the region's open pixels change.
TEST_F(MatukCli, ARegionWithAMarginSolvesOnlyInside) {
  const zvtest::MattingComposite& c = composite();
  const CliRun r = runCli("--region 40,30,120,110 --margin 4 --trimap " + path("trimap.png") + " --truth " +
                       path("truth.png") + " " + path("image.png") + " " + path("alpha.png"));
  ASSERT_EQ(r.exitCode, 0);
  long long pixels = 0;
  EXPECT_LT(printedError(r.out, &pixels), 23.0);  // measured 22.32
  const std::vector<std::uint8_t> alpha = readGrey("alpha.png");
  long long inside = 0, moved = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const std::size_t i = std::size_t(y) * c.width + x;
      const bool in = x >= 40 && x < 120 && y >= 30 && y < 110;
      if (!in || c.trimap[i] != 127) {
        ASSERT_EQ(alpha[i], c.trimap[i]) << x << "," << y;
      } else {
        ++inside;
        moved += alpha[i] != 127;
      }
    }
  EXPECT_EQ(pixels, inside);
  EXPECT_GT(inside, 500);
  EXPECT_GT(moved, inside * 9 / 10) << "the region's open pixels are solved";
}

// The hand-drawn trimap of the astronaut photograph: its band holds the outline, so the
// solved alpha is soft (1..254) throughout the band and reaches both the background and
// the astronaut inside it; painted pixels stay.
TEST(MatukCliAstronaut, TheBandIsSolvedAcrossTheOutline) {
  zvtest::TempFolder dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string trimapPath = ZV_TEST_DATA_DIR "/astronaut-trimap.png";
  const std::string out = dir.path + "/alpha.png";
  const CliRun r = runCli("--trimap " + trimapPath + " " ZV_TEST_DATA_DIR "/astronaut.png " + out);
  ASSERT_EQ(r.exitCode, 0);
  zvhost::HostImage trimapFile, alphaFile;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(trimapPath, &trimapFile, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(out, &alphaFile, &error)) << error;
  const std::vector<std::uint8_t> trimap = zvmatuk::greyPlane(trimapFile), alpha = zvmatuk::greyPlane(alphaFile);
  ASSERT_EQ(trimap.size(), alpha.size());
  long long band = 0, low = 0, high = 0;
  for (std::size_t i = 0; i < trimap.size(); ++i) {
    ASSERT_TRUE(trimap[i] == 0 || trimap[i] == 127 || trimap[i] == 255) << "trimap value " << int(trimap[i]);
    if (trimap[i] != 127) {
      ASSERT_EQ(alpha[i], trimap[i]) << i;
      continue;
    }
    ++band;
    ASSERT_GE(alpha[i], 1) << i;
    ASSERT_LE(alpha[i], 254) << i;
    low += alpha[i] < 32;
    high += alpha[i] > 223;
  }
  EXPECT_GT(band, 10000);
  EXPECT_GT(low, band / 5) << "the band reaches into the background";
  EXPECT_GT(high, band / 5) << "the band reaches into the astronaut";
}

struct FailCase {
  const char* name;
  const char* arguments;  // {dir} is replaced by the test folder
  int exitCode;
};

class MatukCliFail : public MatukCli, public ::testing::WithParamInterface<FailCase> {};

// The files read stay as they were (an OUTPUT naming the photograph made it a grey alpha).
TEST_P(MatukCliFail, ErrorAndNoOutput) {
  std::string args = GetParam().arguments;
  for (std::size_t at; (at = args.find("{dir}")) != std::string::npos;) args.replace(at, 5, dir_.path);
  std::vector<std::uint8_t> image, trimap;
  ASSERT_TRUE(zvhost::readFileBytes(path("image.png"), &image));
  ASSERT_TRUE(zvhost::readFileBytes(path("trimap.png"), &trimap));
  EXPECT_EQ(runCli(args).exitCode, GetParam().exitCode);
  EXPECT_FALSE(std::filesystem::exists(path("out.png")));
  std::vector<std::uint8_t> after;
  ASSERT_TRUE(zvhost::readFileBytes(path("image.png"), &after));
  EXPECT_EQ(after, image);
  ASSERT_TRUE(zvhost::readFileBytes(path("trimap.png"), &after));
  EXPECT_EQ(after, trimap);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatukCliFail,
    ::testing::Values(FailCase{"missingImage", "--trimap {dir}/trimap.png {dir}/none.png {dir}/out.png", 2},
                      FailCase{"missingTrimap", "--trimap {dir}/none.png {dir}/image.png {dir}/out.png", 2},
                      FailCase{"trimapOfAnotherSize",
                               "--trimap " ZV_TEST_DATA_DIR "/astronaut-trimap.png {dir}/image.png {dir}/out.png", 2},
                      FailCase{"truthOfAnotherSize",
                               "--truth " ZV_TEST_DATA_DIR "/astronaut-trimap.png --trimap {dir}/trimap.png "
                               "{dir}/image.png {dir}/out.png",
                               2},
                      FailCase{"outputIsTheImage", "--trimap {dir}/trimap.png {dir}/image.png {dir}/image.png", 2},
                      FailCase{"outputIsTheTrimapSpeltOtherwise",
                               "--trimap {dir}/trimap.png {dir}/image.png {dir}/./trimap.png", 2},
                      FailCase{"noTrimapOption", "{dir}/image.png {dir}/out.png", 2},
                      FailCase{"badRegion", "--region 9,9,3,3 --trimap {dir}/trimap.png {dir}/image.png {dir}/out.png",
                               2},
                      FailCase{"maskAlphaNothingMarked", "--mask-alpha --trimap {dir}/grey.png {dir}/image.png {dir}/out.png",
                               1},
                      FailCase{"outputFolderMissing",
                               "--trimap {dir}/trimap.png {dir}/image.png {dir}/no/such/out.png", 1}),
    zvtest::ParamName());

// The astronaut mirrored to width x height, as an image file in the test's folder (for
// the photograph sizes of the marks table); its path.
std::string writePhotograph(const std::string& folder, int width, int height) {
  const std::string file = folder + "/photo" + std::to_string(width) + ".png";
  if (std::filesystem::exists(file)) return file;
  const RgbImage photo = mirroredRgb(loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png"), width, height);
  zvhost::HostImage image;
  image.allocate(width, height, 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) image.setSample(x, y, k, photo.row(y)[3 * x + k]);
  std::string error;
  EXPECT_TRUE(zvhost::writeImage(file, image, &error)) << error;
  return file;
}

struct MarksCase {
  std::string name;
  bool maskAlpha;  // whole-image matting, else trimap to alpha
  int width, height;  // 0: the composite, else the astronaut mirrored to this size
  int keep, cut;      // pixels marked KEEP and CUT on a grey trimap
  zvtest::MarkLayout layout;
};

class MatukCliMarks : public MatukCli, public ::testing::WithParamInterface<MarksCase> {};

// A refusal costs the driver no more processor time than this (a solve of the grey
// 1024 x 768 trimap with four marks of each took 40 to 60 s).
constexpr double kRefusalCpuSeconds = 10.0;

// Marks that cannot decide the alpha are refused at once on both roads, with the product's
// words, status 1 and no file: fewer than four KEEP or four CUT (trimap to alpha answered
// one or three marks with "nothing to compute in the region" and status 0, the trimap
// written as the alpha), or four or five of each, in a row, on the border or scattered,
// on the composite or on a photograph of 1024 x 768 or 2048 x 1536 (solved, at 8 threads,
// in 22 to 29 s and 2.5 GB with status 0 and an alpha between 8 and 247 almost everywhere).
TEST_P(MatukCliMarks, RefusedAtOnceOnBothRoads) {
  const MarksCase& row = GetParam();
  const zvtest::MattingComposite& c = composite();
  const int width = row.width ? row.width : c.width, height = row.width ? row.height : c.height;
  const std::string image = row.width ? writePhotograph(dir_.path, width, height) : path("image.png");
  std::string error;
  ASSERT_TRUE(zvhost::writeGreyImage(path("marks.png"), width, height,
                                     zvtest::sparseMarks(width, height, row.keep, row.cut, row.layout), &error))
      << error;
  const double cpu = zvtest::endedChildrenCpuSeconds();
  const CliRun r = runCli(std::string(row.maskAlpha ? "--mask-alpha " : "") + "--trimap " + path("marks.png") + " " +
                              image + " " + path("out.png"),
                          path("err.txt"));
  EXPECT_LT(zvtest::endedChildrenCpuSeconds() - cpu, kRefusalCpuSeconds);
  EXPECT_EQ(r.exitCode, 1);
  std::string err;
  std::vector<std::uint8_t> bytes;
  if (zvhost::readFileBytes(path("err.txt"), &bytes)) err.assign(bytes.begin(), bytes.end());
  EXPECT_EQ(err, "zvmatuk_cli: Cannot Compute. Please make sure you have marked enough pixels as KEEP (green) and CUT "
                 "(red) in the trimap.\n");
  EXPECT_FALSE(std::filesystem::exists(path("out.png")));
}

std::vector<MarksCase> marksCases() {
  using zvtest::MarkLayout;
  std::vector<MarksCase> rows = {
      {"oneOfEach", true, 0, 0, 1, 1, MarkLayout::Row},
      {"threeOfEach", true, 0, 0, 3, 3, MarkLayout::Row},
      {"tenKeepThreeCut", true, 0, 0, 10, 3, MarkLayout::Row},
      {"threeKeepTenCut", true, 0, 0, 3, 10, MarkLayout::Row},
      {"fourOfEach", true, 0, 0, 4, 4, MarkLayout::Row},
      {"keepCutOneOfEach", false, 0, 0, 1, 1, MarkLayout::Row},
      {"keepCutThreeOfEach", false, 0, 0, 3, 3, MarkLayout::Row},
      {"keepCutFourOfEach", false, 0, 0, 4, 4, MarkLayout::Row},
  };
  static const char* const kCounts[] = {"", "", "", "", "four", "five"};
  for (const bool maskAlpha : {true, false})
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{2048, 1536}})
      for (const int marks : {4, 5})
        for (const MarkLayout layout : {MarkLayout::Row, MarkLayout::Border, MarkLayout::Scattered}) {
          rows.push_back({std::string(maskAlpha ? "maskAlpha" : "keepCut") + "_" + kCounts[marks] + "OfEach" +
                              zvtest::markLayoutName(layout) + "_" + std::to_string(width),
                          maskAlpha, width, height, marks, marks, layout});
        }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Trimaps, MatukCliMarks, ::testing::ValuesIn(marksCases()), zvtest::ParamName());

// Marks sparse but spread over the image decide it: the composite's trimap with its marks
// kept on every eighth row only (the rest open) is solved on both roads, near the truth.
struct SpreadMarksCase {
  const char* name;
  const char* switches;
  double maxError;  // mean absolute alpha error over the pixels the full trimap leaves open
};

class MatukCliSpreadMarks : public MatukCli, public ::testing::WithParamInterface<SpreadMarksCase> {};

TEST_P(MatukCliSpreadMarks, SolvedOnBothRoads) {
  const zvtest::MattingComposite& c = composite();
  std::vector<std::uint8_t> trimap(c.trimap.size(), 127);
  for (int y = 0; y < c.height; y += 8)
    std::copy_n(c.trimap.begin() + std::ptrdiff_t(y) * c.width, c.width, trimap.begin() + std::ptrdiff_t(y) * c.width);
  std::string error;
  ASSERT_TRUE(zvhost::writeGreyImage(path("rows.png"), c.width, c.height, trimap, &error)) << error;
  const CliRun r = runCli(std::string(GetParam().switches) + " --trimap " + path("rows.png") + " " + path("image.png") +
                          " " + path("out.png"));
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_LT(c.unknownMae(readGrey("out.png")), GetParam().maxError);
}

// Errors measured: 31.8 by trimap to alpha, 33.2 by whole-image matting (31.5 and 33.0 is
// the floor with every mark of the trimap).
INSTANTIATE_TEST_SUITE_P(Roads, MatukCliSpreadMarks,
                         ::testing::Values(SpreadMarksCase{"keepCut", "", 32.5},
                                           SpreadMarksCase{"maskAlpha", "--mask-alpha", 34.0}),
                         zvtest::ParamName());

// A trimap that leaves no pixel open is the same answer on both roads: nothing to compute,
// status 0, the trimap written as the alpha (whole-image matting refused a trimap of only
// KEEP as too few marks, and filtered one of KEEP and CUT into a new alpha).
struct NothingOpenCase {
  const char* name;
  const char* switches;
  bool withCut;  // the composite's KEEP and CUT, its open pixels KEEP; else all KEEP
};

class MatukCliNothingOpen : public MatukCli, public ::testing::WithParamInterface<NothingOpenCase> {};

TEST_P(MatukCliNothingOpen, NothingToComputeOnBothRoads) {
  const zvtest::MattingComposite& c = composite();
  std::vector<std::uint8_t> trimap(c.trimap.size(), 255);
  if (GetParam().withCut)
    for (std::size_t i = 0; i < trimap.size(); ++i) trimap[i] = c.trimap[i] == 0 ? 0 : 255;
  std::string error;
  ASSERT_TRUE(zvhost::writeGreyImage(path("marked.png"), c.width, c.height, trimap, &error)) << error;
  const CliRun r = runCli(std::string(GetParam().switches) + " --trimap " + path("marked.png") + " " +
                              path("image.png") + " " + path("out.png"),
                          path("err.txt"));
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(zvhost::readFileBytes(path("err.txt"), &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "zvmatuk_cli: nothing to compute in the region\n");
  EXPECT_EQ(readGrey("out.png"), trimap);
}

INSTANTIATE_TEST_SUITE_P(Trimaps, MatukCliNothingOpen,
                         ::testing::Values(NothingOpenCase{"keepCutAllKeep", "", false},
                                           NothingOpenCase{"keepCutKeepAndCut", "", true},
                                           NothingOpenCase{"maskAlphaAllKeep", "--mask-alpha", false},
                                           NothingOpenCase{"maskAlphaKeepAndCut", "--mask-alpha", true}),
                         zvtest::ParamName());

struct LimitCase {
  std::string name;
  double gigabytes;  // the address-space limit (RLIMIT_AS)
  int threads;       // OMP_NUM_THREADS; 0 unset
  bool wideStacks = false;  // every core, the workers' stacks taking twice the limit (address_limit_rows.h)
};

std::vector<LimitCase> limitCases() {
  std::vector<LimitCase> rows;
  const int cores = std::max(1, int(std::thread::hardware_concurrency()));
  // Named by the row's role, not its count: on one core "every core" is one thread too.
  const std::pair<int, const char*> counts[] = {{1, "one thread"}, {cores, "every core"}, {0, "threads unset"}};
  for (const double gb : {0.3, 0.6, 1.0, 1.5, 2.5, 3.0})
    for (const auto& [threads, label] : counts) {
      char limit[16];
      std::snprintf(limit, sizeof limit, "%.1f GB ", gb);
      rows.push_back({limit + std::string(label), gb, threads});
    }
  // The solve runs on the threads whose stacks and BLAS buffers fit: from 0.6 GB on it
  // computes at any count (it was refused as "not enough memory (-875)" at 0.6 GB on 2 to 15
  // threads, where one thread computes it, and with the wide stacks up to 2 GB, and ended on
  // "Thread creation failed" at 3 GB). Under 0.3 GB not even one thread's buffer fits.
  for (const zvtest::AddressLimitRow& row : zvtest::addressLimitRows())
    rows.push_back({row.name + " every core wide stacks", row.gigabytes, zvtest::machineThreads(), true});
  return rows;
}

class MatukCliUnderLimit : public MatukCli, public ::testing::WithParamInterface<LimitCase> {};

// Under any address-space limit, at one thread, at every core or with the thread count
// unset, the driver starts: --help answers at once, and a small solve either answers or says
// it has not enough memory, never spins (OpenBLAS's initialiser spun before main, retrying a
// buffer for each thread). Each run is a child bounded by processor time.
TEST_P(MatukCliUnderLimit, StartsAndAnswersNeverSpins) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit of a few GB can hold it";
#endif
  const LimitCase& row = GetParam();
  zvtest::ChildSetting setting =
      row.wideStacks ? zvtest::addressLimitSetting(row.gigabytes) : zvtest::ChildSetting{};
  setting.addressSpaceBytes = (long long)(row.gigabytes * 1e9);
  std::vector<std::string> start{"/usr/bin/env"};
  if (row.threads == 0)
    start.push_back("-u"), start.push_back("OMP_NUM_THREADS");
  else
    start.push_back("OMP_NUM_THREADS=" + std::to_string(row.threads));
  start.push_back(ZVMATUK_CLI);
  std::vector<std::string> help = start, solve = start;
  help.push_back("--help");
  for (const std::string& a : {std::string("-q"), std::string("--trimap"), path("trimap.png"), path("image.png"),
                               path("out.png")})
    solve.push_back(a);
  const zvtest::ProgramAnswer helped = zvtest::runChild(help, dir_.path, 5000, setting);
  EXPECT_EQ(helped.exitCode, 0) << "-2: killed past its processor time (a spin)\n" << helped.err;
  EXPECT_NE(helped.out.find("usage: zvmatuk_cli"), std::string::npos) << helped.out;
  const zvtest::ProgramAnswer solved = zvtest::runChild(solve, dir_.path, 5000, setting);
  const bool refused = solved.exitCode == 1 &&
                       solved.err.find("zvmatuk_cli: not enough memory to compute the alpha") != std::string::npos;
  EXPECT_TRUE(solved.exitCode == 0 || refused) << "status " << solved.exitCode << " (-2: a spin)\n" << solved.err;
  EXPECT_EQ(std::filesystem::exists(path("out.png")), solved.exitCode == 0);
  EXPECT_FALSE(zvtest::speaksOfThreads(solved.err)) << solved.err;
  if (row.gigabytes >= 0.6) {
    EXPECT_EQ(solved.exitCode, 0) << solved.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, MatukCliUnderLimit, ::testing::ValuesIn(limitCases()), zvtest::ParamName());

}  // namespace
