// The x86 filter modules from end to end: the 32-bit host (zvrawhost of the x86
// sub-build) loads an x86 module, which finds its program through its own App Paths
// key and starts the x64 program and engine of the build; each run is played once
// more through the 64-bit host of the same source and the x64 module, and both
// roads must give the same document byte for byte (the randomised denoiser: within its
// own run-to-run spread), the same recorded settings and the same statuses and boxes.
// The registry is the build's own (copied), so its x86
// keys are what the x86 modules follow. On a machine whose kernel refuses 32-bit
// programs every case reports a skip (exit 77) instead of running.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/host_test_env.h"
#include "tests/support/param_names.h"
#include "tests/support/raw_host_image.h"
#include "imageio/host_image.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr int kSkipped = 77;  // the test's SKIP_RETURN_CODE
const std::string kBin = ZV_BIN_DIR;

// The two roads: a host of one word size with the module of the same size.
struct Road {
  const char* name;
  const char* host;
  const char* moduleSuffix;  // x64 modules end in "_x64"
};
const Road kX64{"x64", ZV_RAW_HOST_X64, "_x64"};
const Road kX86{"x86", ZV_RAW_HOST_X86, ""};

struct HostRun {
  int exitCode = -1;
  std::string out, err;
};

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of the module's boxes ("Cannot Proceed: ...") in the order shown.
std::vector<std::string> boxLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Cannot Proceed: ", 0) == 0) lines.push_back(line);
  return lines;
}

class X86EndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = zvtest::enterProgramTestDir("zvx86e2e", "zvx86");
    ASSERT_FALSE(dir_.empty());
    ::setenv("ZV_FAKEUI_LOG", (dir_ + "/fake.log").c_str(), 1);
    for (const char* v : {"ZVBRIVO4_ENGINE", "ZVHUSHEL4_ENGINE", "ZVFINORA2_ENGINE", "ZV_FAKEUI_MODE"}) ::unsetenv(v);
    fs::copy_file(ZV_BUILD_REGISTRY, dir_ + "/registry.txt");
  }
  void TearDown() override {
    for (const char* v : {"ZVBRIVO4_ENGINE", "ZVHUSHEL4_ENGINE", "ZVFINORA2_ENGINE", "ZV_FAKEUI_MODE"}) ::unsetenv(v);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static int sh(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // A crop of a photograph of tests/data as the host holds it, written as in.raw.
  std::string writeCrop(const char* file, int x, int y, int w, int h) {
    zvhost::HostImage photo, crop;
    std::string error;
    EXPECT_TRUE(zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/" + file, &photo, &error)) << error;
    crop.allocate(w, h, photo.bytesPerChannel);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        for (int k = 0; k < 3; ++k) crop.setSample(c, r, k, photo.sample(x + c, y + r, k));
    const std::string path = dir_ + "/in.raw";
    EXPECT_TRUE(zvtest::writeRawImage(path, crop, &error)) << error;
    return path;
  }

  // The product's defaults with settings ("code=value ...") as play.desc.
  void writeSettings(const std::string& product, const std::string& settings) {
    ASSERT_EQ(sh(kBin + "/zvbrivo4_defaults --product " + product + " " + dir_ + "/play.desc " + settings), 0);
  }

  // One run of a road on in.raw: the document goes to <road>.raw, the recorded
  // settings to <road>.desc; play.desc is played without the dialog when present.
  HostRun run(const Road& road, const std::string& module, const std::string& extra = "") {
    const std::string base = dir_ + "/" + road.name;
    std::string cmd = std::string(road.host) + " --plugin " + kBin + "/" + module + road.moduleSuffix + ".8bf --in " +
                      dir_ + "/in.raw --out " + base + ".raw --record " + base + ".desc " + extra;
    if (fs::exists(dir_ + "/play.desc")) cmd += " --play " + dir_ + "/play.desc --no-dialog";
    HostRun r;
    r.exitCode = sh(cmd + " > " + base + ".out 2> " + base + ".err");
    r.out = readText(base + ".out");
    r.err = readText(base + ".err");
    return r;
  }

  // What the stand-in program read from the blocks (its log without its process id).
  std::string blockFigures() const {
    std::istringstream in(readText(dir_ + "/fake.log"));
    std::string figures;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("pid=", 0) != 0) figures += line + "\n";
    return figures;
  }

  // Points the App Paths keys of a program's x64 and x86 names at the fake programs.
  void useFakePrograms(const std::string& program) {
    ASSERT_EQ(sh(kBin + "/zvregister " + ZV_FAKEUI_DIR + " " + program + "_x64 " + program), 0);
  }

  std::string dir_;
};

// ------------------------------------------------------------------ real programs and engines

struct ProductCase {
  const char* label;
  const char* product;  // zvbrivo4_defaults' name
  const char* module;   // without the road's suffix
  const char* photo;    // 8-bit PNG or 16-bit TIFF of tests/data
  const char* settings;
};

class SameDocument : public X86EndToEnd, public ::testing::WithParamInterface<ProductCase> {};

// The noise-reduction product's stages that give the same bytes on every run: with the
// overall strength and the colour cleaning at 0 the randomised denoiser is left out,
// while the noise measurement, the noise-normalising colour transform, the deblur and the
// grain (of a fixed seed) still change the photograph.
constexpr const char* kHushelReproducible = "mst_=0 acc_=0 mdb_=0.6 aag_=0.3";

// PSNR of two 8-bit sample vectors of one size.
double psnr8(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  const double mse = sum / double(a.size());
  return mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

TEST_P(SameDocument, AsTheX64ModuleByteForByte) {
  const ProductCase& c = GetParam();
  const std::string in = writeCrop(c.photo, 150, 110, 96, 64);
  writeSettings(c.product, c.settings);

  const HostRun x64 = run(kX64, c.module);
  ASSERT_EQ(x64.exitCode, 0) << x64.out << x64.err;
  const HostRun x86 = run(kX86, c.module);
  ASSERT_EQ(x86.exitCode, 0) << x86.out << x86.err;
  EXPECT_NE(x86.out.find("result: 0"), std::string::npos) << x86.out;
  EXPECT_EQ(x86.out, x64.out);
  EXPECT_TRUE(boxLines(x86.err).empty()) << x86.err;

  zvhost::HostImage before, fromX64, fromX86;
  std::string error;
  ASSERT_TRUE(zvtest::readRawImage(in, &before, &error)) << error;
  ASSERT_TRUE(zvtest::readRawImage(dir_ + "/x64.raw", &fromX64, &error)) << error;
  ASSERT_TRUE(zvtest::readRawImage(dir_ + "/x86.raw", &fromX86, &error)) << error;
  ASSERT_EQ(fromX86.bytesPerChannel, before.bytesPerChannel);
  ASSERT_EQ(fromX86.width, before.width);
  ASSERT_EQ(fromX86.height, before.height);
  EXPECT_NE(fromX64.pixels, before.pixels) << "the engine left the photograph as it was";
  std::size_t differing = 0;
  for (std::size_t i = 0; i < fromX86.pixels.size(); ++i) differing += fromX86.pixels[i] != fromX64.pixels[i];
  EXPECT_EQ(differing, 0u) << "bytes that differ between the x86 and the x64 module's documents";
  EXPECT_EQ(readText(dir_ + "/x86.desc"), readText(dir_ + "/x64.desc")) << "recorded settings";
  EXPECT_FALSE(readText(dir_ + "/x86.desc").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Products, SameDocument,
    ::testing::Values(ProductCase{"adjustment8bit", "brivo", "zvbrivo4ps", "astronaut.png", "klq_=0.5 ksk_=1.2"},
                      ProductCase{"adjustment16bit", "brivo", "zvbrivo4ps", "astronaut-16.tif", "klq_=0.5 ksk_=1.2"},
                      ProductCase{"noiseReduction8bit", "hushel", "zvhushel4ps", "astronaut.png", kHushelReproducible},
                      ProductCase{"noiseReduction16bit", "hushel", "zvhushel4ps", "astronaut-16.tif",
                                  kHushelReproducible}),
    zvtest::ParamName());

// The noise-reduction denoiser matches its blocks on randomised kd-trees, so two runs of
// the same road differ slightly (here about 48 dB apart, against about 30 dB of change
// from the photograph). The x86 module's result must lie as close to the x64 module's,
// and far from the photograph it came from.
TEST_F(X86EndToEnd, TheDenoisersResultIsTheX64ModulesWithinItsOwnRunToRunSpread) {
  const std::string in = writeCrop("astronaut.png", 150, 110, 96, 64);
  writeSettings("hushel", "mst_=0.5");
  const HostRun x64 = run(kX64, "zvhushel4ps");
  ASSERT_EQ(x64.exitCode, 0) << x64.out << x64.err;
  const HostRun x86 = run(kX86, "zvhushel4ps");
  ASSERT_EQ(x86.exitCode, 0) << x86.out << x86.err;
  EXPECT_EQ(x86.out, x64.out);
  zvhost::HostImage before, fromX64, fromX86;
  std::string error;
  ASSERT_TRUE(zvtest::readRawImage(in, &before, &error)) << error;
  ASSERT_TRUE(zvtest::readRawImage(dir_ + "/x64.raw", &fromX64, &error)) << error;
  ASSERT_TRUE(zvtest::readRawImage(dir_ + "/x86.raw", &fromX86, &error)) << error;
  ASSERT_EQ(fromX86.pixels.size(), before.pixels.size());
  const double apart = psnr8(fromX86.pixels, fromX64.pixels), changed = psnr8(fromX64.pixels, before.pixels);
  std::printf("x86 against x64: %.2f dB; x64 against the photograph: %.2f dB\n", apart, changed);
  EXPECT_GT(apart, 42.0);
  EXPECT_LT(changed, 36.0);
  EXPECT_EQ(readText(dir_ + "/x86.desc"), readText(dir_ + "/x64.desc")) << "recorded settings";
}

// Failures of the real program: a missing engine ends it before it answers (the
// crash report), and the detail engine's refusal comes back as status 2 with the
// program's message; the x86 module reports both as the x64 module does.
struct FailureCase {
  const char* label;
  const char* product;
  const char* module;
  const char* engineVariable;
  const char* engineFile;  // relative names lie in the test's folder
  std::vector<std::string> boxes;
};

class SameFailure : public X86EndToEnd, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SameFailure, AsTheX64Module) {
  const FailureCase& c = GetParam();
  writeCrop("astronaut.png", 150, 110, 48, 32);
  writeSettings(c.product, "");
  const std::string engine = c.engineFile[0] == '/' ? c.engineFile : dir_ + "/" + c.engineFile;
  ::setenv(c.engineVariable, engine.c_str(), 1);
  const HostRun x64 = run(kX64, c.module);
  const HostRun x86 = run(kX86, c.module);
  EXPECT_EQ(x86.exitCode, 1) << x86.err;
  EXPECT_EQ(x86.exitCode, x64.exitCode);
  EXPECT_NE(x86.out.find("result: -128"), std::string::npos) << x86.out;
  EXPECT_EQ(x86.out, x64.out);
  EXPECT_EQ(boxLines(x86.err), c.boxes) << x86.err;
  EXPECT_EQ(boxLines(x86.err), boxLines(x64.err)) << x86.err << "\n---\n" << x64.err;
  EXPECT_FALSE(fs::exists(dir_ + "/x86.raw"));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, SameFailure,
    ::testing::Values(FailureCase{"adjustmentWithoutEngine", "brivo", "zvbrivo4ps", "ZVBRIVO4_ENGINE", "libzvnothing.so",
                                  {"Cannot Proceed: Error: plug-in has crashed.",
                                   "Cannot Proceed: Error: please report this error to Zelvo Labs."}},
                      FailureCase{"detailEngineRefuses", "finora", "zvfinora2ps", "ZVFINORA2_ENGINE",
                                  ZV_FINORA_FAIL_ENGINE,
                                  {"Cannot Proceed: zvFinoraCreate fails",
                                   "Cannot Proceed: Error: please report this error to Zelvo Labs."}}),
    zvtest::ParamName());

// ------------------------------------------------------------------ statuses

// Cancel, error and crash answers of a stand-in program that also writes what it
// read from the blocks: the x86 module's blocks read as the x64 module's, and the
// statuses come back alike.
struct StatusCase {
  const char* label;
  const char* program;
  const char* module;
  const char* mode;  // ZV_FAKEUI_MODE
  std::vector<std::string> boxes;
};

class SameStatus : public X86EndToEnd, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SameStatus, AsTheX64Module) {
  const StatusCase& c = GetParam();
  writeCrop("astronaut-16.tif", 40, 30, 21, 13);
  useFakePrograms(c.program);
  ::setenv("ZV_FAKEUI_MODE", c.mode, 1);
  const HostRun x64 = run(kX64, c.module);
  const std::string x64Blocks = blockFigures();
  fs::remove(dir_ + "/fake.log");
  const HostRun x86 = run(kX86, c.module);
  const std::string x86Blocks = blockFigures();

  EXPECT_EQ(x86.exitCode, 1) << x86.err;
  EXPECT_EQ(x86.exitCode, x64.exitCode);
  EXPECT_EQ(x86.out, "result: -128\n");
  EXPECT_EQ(x86.out, x64.out);
  EXPECT_EQ(boxLines(x86.err), c.boxes) << x86.err;
  EXPECT_EQ(boxLines(x86.err), boxLines(x64.err)) << x64.err;
  EXPECT_FALSE(fs::exists(dir_ + "/x86.raw"));
  // Width 21 at 16 bits: 126 bytes of samples in rows of 128.
  EXPECT_NE(x86Blocks.find("rowBytes=128\n"), std::string::npos) << x86Blocks;
  EXPECT_NE(x86Blocks.find("guardsOk=1\n"), std::string::npos) << x86Blocks;
  EXPECT_EQ(x86Blocks, x64Blocks);
}

const std::vector<std::string> kReportAgain{"Cannot Proceed: Error: please report this error to Zelvo Labs."};

INSTANTIATE_TEST_SUITE_P(
    Answers, SameStatus,
    ::testing::Values(StatusCase{"adjustmentCancelled", "zvbrivo4", "zvbrivo4ps", "cancel", {}},
                      StatusCase{"noiseReductionCancelled", "zvhushel4", "zvhushel4ps", "cancel", {}},
                      StatusCase{"adjustmentError", "zvbrivo4", "zvbrivo4ps", "error:not enough memory for the preview",
                                 {"Cannot Proceed: not enough memory for the preview", kReportAgain[0]}},
                      StatusCase{"noiseReductionError", "zvhushel4", "zvhushel4ps", "error:noise estimate failed",
                                 {"Cannot Proceed: noise estimate failed", kReportAgain[0]}},
                      StatusCase{"adjustmentCrashed", "zvbrivo4", "zvbrivo4ps", "silent-exit",
                                 {"Cannot Proceed: Error: plug-in has crashed.", kReportAgain[0]}}),
    zvtest::ParamName());

// ------------------------------------------------------------------ figures of a 32-bit host

// A document whose transfer buffer (70000 rows of 65539 bytes, 4.6 GB) a 32-bit host
// cannot address is refused with the host's out-of-memory answer before anything
// runs: the module reports that it got no data, and no program is started. (The
// buffer's size once wrapped to 32 bits, and its rows overlapped.)
TEST_F(X86EndToEnd, ATransferBeyondTheHostsAddressSpaceIsRefused) {
  zvhost::HostImage tall;
  tall.allocate(1, 70000, 1);
  std::string error;
  ASSERT_TRUE(zvtest::writeRawImage(dir_ + "/in.raw", tall, &error)) << error;
  useFakePrograms("zvbrivo4");
  const HostRun x86 = run(kX86, "zvbrivo4ps", "--row-pad 65536");
  EXPECT_EQ(x86.exitCode, 1) << x86.err;
  EXPECT_EQ(x86.out, "result: -128\n");
  EXPECT_EQ(boxLines(x86.err), (std::vector<std::string>{"Cannot Proceed: Error: getInData failure", kReportAgain[0]}))
      << x86.err;
  EXPECT_NE(x86.err.find("zvrawhost: the transfer buffer does not fit in this host's memory"), std::string::npos)
      << x86.err;
  EXPECT_FALSE(fs::exists(dir_ + "/fake.log")) << "the program was started";
}

// Whether this machine runs 32-bit programs: the sub-build's probe is started; only
// a kernel that refuses its format counts as "no" (any other failure is the test's).
bool x86ProgramsRefused(std::string* why) {
  char* argv[] = {const_cast<char*>(ZV_X86_PROBE), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, ZV_X86_PROBE, nullptr, nullptr, argv, environ);
  if (rc == ENOEXEC) {
    *why = std::string("this machine's kernel refuses 32-bit programs (") + std::strerror(rc) + " starting " +
           ZV_X86_PROBE + "): the x86 modules cannot run here";
    return true;
  }
  if (rc == 0) ::waitpid(pid, nullptr, 0);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string why;
  if (!GTEST_FLAG_GET(list_tests) && x86ProgramsRefused(&why)) {
    std::printf("skipped: %s\n", why.c_str());
    return kSkipped;
  }
  return RUN_ALL_TESTS();
}
