// zvhost end to end: a filter module of the build loaded by the host program,
// its fake user-interface program found through the registry file, a small
// image file in and out, descriptors recorded to a file and played back.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "platform/win/registry.h"
#include "tests/support/host_test_env.h"
#include "tests/support/param_names.h"
#include "tests/support/image_file_samples.h"
#include "imageio/host_image.h"
#include "tests/support/param_names.h"

namespace {

struct HostRun {
  int exitCode;
  std::string out, err;
};

class ZvhostCli : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = zvtest::enterPrivateHostDir("zvhcli");
    for (const char* program : {"zvbrivo4_x64", "zvhushel4_x64", "zvmatuk2_x64"}) {
      zvtest::registerAppPath(program, FAKEUI_DIR);
      if (HasFatalFailure()) return;
    }
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Bounded, so that a host that waits for ever fails the test instead of hanging it; the
  // shell runs `before` first (limits, variables).
  HostRun zvhost(const std::string& args, const std::string& before = "") {
    std::string cmd = before + "timeout 120 " + std::string(ZVHOST) + " " + args + " >" + dir_ + "/out.txt 2>" + dir_ +
                      "/err.txt";
    int status = std::system(cmd.c_str());
    return HostRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir_ + "/out.txt"), slurp(dir_ + "/err.txt")};
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::map<std::string, std::string> fakeLog() const {
    std::map<std::string, std::string> values;
    std::ifstream in(dir_ + "/fake.log");
    std::string line;
    while (std::getline(in, line))
      if (auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
  }
  std::string module(const char* name) const { return std::string(ZV_BIN_DIR) + "/" + name + ".8bf"; }
  // Every file left in the exchange's folders.
  std::vector<std::string> exchangeFiles() const { return zvtest::filesUnder(dir_ + "/boost_interprocess_zvtest"); }
  zvhost::HostImage writeInput(const std::string& name, int bpc) {
    zvhost::HostImage im;
    im.allocate(6, 4, bpc);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x)
        for (int c = 0; c < 3; ++c)
          im.setSample(x, y, c, bpc == 1 ? unsigned(x * 40 + y * 9 + c * 3) % 256 : unsigned(x * 5000 + y * 300 + c) % 32769);
    std::string error;
    EXPECT_TRUE(zvhost::writeImage(dir_ + "/" + name, im, &error)) << error;
    zvhost::HostImage back;  // as the host sees it after reading the file
    EXPECT_TRUE(zvhost::readImage(dir_ + "/" + name, &back, &error)) << error;
    return back;
  }
  std::string dir_;
};

struct CliCase {
  const char* label;
  const char* mode;
  const char* moduleName;
  const char* input;  // written at 8 bits for .png, 16 for .tif
  const char* extra;
  int exitCode;
  const char* resultLine;
  std::vector<std::string> errLines;
  bool outputWritten;
  std::vector<std::string> absentLines = {};  // what standard error must not say
};

class Runs : public ZvhostCli, public ::testing::WithParamInterface<CliCase> {};

TEST_P(Runs, ResultBoxesAndOutputFile) {
  const CliCase& c = GetParam();
  ::setenv("ZV_FAKEUI_MODE", c.mode, 1);
  bool sixteen = std::string(c.input).ends_with(".tif");
  zvhost::HostImage in = writeInput(c.input, sixteen ? 2 : 1);
  std::string out = dir_ + (sixteen ? "/result.tif" : "/result.png");
  HostRun r = zvhost("--plugin " + module(c.moduleName) + " --in " + dir_ + "/" + c.input + " --out " + out + " " +
                 c.extra);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_NE(r.out.find(c.resultLine), std::string::npos) << r.out;
  for (const auto& line : c.errLines) EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  for (const auto& line : c.absentLines) EXPECT_EQ(r.err.find(line), std::string::npos) << r.err;
  if (c.errLines.empty()) {
    EXPECT_EQ(r.err.find("Cannot Proceed"), std::string::npos) << r.err;
  }
  EXPECT_EQ(exchangeFiles(), std::vector<std::string>{});
  // The program a run started does not outlive it, nor a helper it left running.
  for (const char* key : {"pid", "helper"}) {
    const std::string pid = fakeLog()[key];
    if (pid.empty()) continue;
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    const bool running = std::getline(stat, text) && text.substr(text.rfind(')') + 2, 1) != "Z";
    EXPECT_FALSE(running) << key << " still running: " << text;
    if (running && std::string(key) == "helper") ::kill(std::stoi(pid), SIGKILL);  // nothing left behind
  }
  ASSERT_EQ(std::filesystem::exists(out), c.outputWritten);
  if (!c.outputWritten) return;
  zvhost::HostImage result;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(out, &result, &error)) << error;
  const unsigned full = sixteen ? 32768 : 255;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(result.sample(x, y, ch), full - in.sample(x, y, ch));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Runs,
    ::testing::Values(
        CliCase{"answered8bit", "invert", "zvbrivo4ps_x64", "in.png", "", 0, "result: 0", {}, true},
        CliCase{"answered16bitTiff", "invert", "zvhushel4ps_x64", "in.tif", "--row-pad 3", 0, "result: 0", {}, true},
        CliCase{"cancelled", "cancel", "zvbrivo4ps_x64", "in.png", "", 1, "result: -128", {}, false},
        CliCase{"crashed", "silent-exit", "zvbrivo4ps_x64", "in.png", "", 1, "result: -128",
                {"Cannot Proceed: Error: plug-in has crashed.",
                 "Cannot Proceed: Error: please report this error to Zelvo Labs."},
                false},
        CliCase{"noProgramRegistered", "invert", "zvglemo3ps_x64", "in.png", "", 1, "result: -128",
                {"Cannot Proceed: Error: cannot read common runtime path registry."}, false},
        CliCase{"badMode", "invert", "zvbrivo4ps_x64", "in.png", "--mode 4", 1, "result: -30101", {}, false},
        // A program that never answers, or that was stopped, is ended at the time limit.
        // Only what happened is said: the filter's own boxes took the ended program for a crash.
        CliCase{"sleepingProgramPastTheLimit", "wait", "zvhushel4ps_x64", "in.png", "--time-limit 1", 1,
                "result: -128", {"zvhost: the filter's program gave no answer within 1 s"}, false,
                {"crashed", "please report"}},
        CliCase{"stoppedProgramPastTheLimit", "stop", "zvbrivo4ps_x64", "in.tif", "--time-limit 1", 1,
                "result: -128", {"zvhost: the filter's program gave no answer within 1 s"}, false,
                {"crashed", "please report"}},
        CliCase{"answerWithinTheLimit", "invert", "zvbrivo4ps_x64", "in.png", "--time-limit 60", 0, "result: 0", {},
                true},
        // A program that detaches a helper and ends at once: the helper, adopted by the host,
        // ends with the run (it ran on after the host had ended).
        CliCase{"detachedHelperWithinTheLimit", "detach", "zvbrivo4ps_x64", "in.png", "--time-limit 60", 1,
                "result: -128", {"Cannot Proceed: Error: plug-in has crashed."}, false},
        // A block cut short by a process of the same user during the run: the host ended by
        // SIGBUS, or took the zeros of a block cut and grown again for the answer.
        CliCase{"cutPixelBlock", "cut-pixels", "zvbrivo4ps_x64", "in.png", "", 1, "result: -128",
                {"Cannot Proceed: Error: the exchange block __zelvoBrivo_rgb.", "was cut short or replaced during the run.",
                 "Cannot Proceed: Error: please report this error to Zelvo Labs."},
                false},
        CliCase{"cutAndRegrownPixelBlock", "regrow-pixels", "zvhushel4ps_x64", "in.tif", "", 1, "result: -128",
                {"Cannot Proceed: Error: the exchange block __zelvoHushel_rgb.", "was cut short or replaced during the run."},
                false},
        CliCase{"cutParameterBlock", "cut-params", "zvbrivo4ps_x64", "in.png", "", 1, "result: -128",
                {"Cannot Proceed: Error: the exchange block __zelvoBrivo_param.", "was cut short or replaced during the run."},
                false}),
    zvtest::ParamName());

// Bad numbers and hostile files end the run before the filter sees anything: status
// 2, a reason, no output (a negative row padding overflowed the heap; a file declaring
// 100000 x 100000 pixels aborted the program).
struct RefusedCase {
  const char* label;
  const char* input;  // in.png (a good image), huge.png, huge.tif or giant.png
  const char* extra;
  const char* reason;
};

class Refused : public ZvhostCli, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, StatusTwoAReasonAndNoOutput) {
  const RefusedCase& c = GetParam();
  writeInput("in.png", 1);
  ASSERT_TRUE(zvtest::writeBytes(dir_ + "/huge.png", zvtest::pngDeclaring(100000, 100000)));
  ASSERT_TRUE(zvtest::writeBytes(dir_ + "/huge.tif", zvtest::tiffDeclaring(30000, 30000, 16)));
  ASSERT_TRUE(zvtest::writeBytes(dir_ + "/giant.png", zvtest::pngWithGiantChunk("zTXt")));
  // A FIFO nobody writes to and a folder, for descriptors and profiles.
  ASSERT_EQ(::mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir_ + "/folder");
  std::string extra = c.extra;
  for (std::size_t at; (at = extra.find("{dir}")) != std::string::npos;) extra.replace(at, 5, dir_);
  const std::string out = dir_ + "/o.png";
  HostRun r = zvhost("--plugin " + module("zvbrivo4ps_x64") + " --in " + dir_ + "/" + c.input + " --out " + out +
                     " " + extra);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(fakeLog().empty()) << "the program was started";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(RefusedCase{"rowPadNegative", "in.png", "--row-pad -5", "bad value '-5' for --row-pad"},
                      RefusedCase{"rowPadWithLetters", "in.png", "--row-pad 5x", "bad value '5x' for --row-pad"},
                      RefusedCase{"rowPadHuge", "in.png", "--row-pad 99999999999", "for --row-pad"},
                      RefusedCase{"modeNegative", "in.png", "--mode -1", "bad value '-1' for --mode"},
                      RefusedCase{"modeWithSign", "in.png", "--mode +3", "bad value '+3' for --mode"},
                      RefusedCase{"modeBeyondInt16", "in.png", "--mode 40000", "for --mode"},
                      RefusedCase{"rectThreeNumbers", "in.png", "--rect 1,2,3", "for --rect"},
                      RefusedCase{"rectLetters", "in.png", "--rect a,b,c,d", "for --rect"},
                      RefusedCase{"rectNegative", "in.png", "--rect -1,0,3,3", "for --rect"},
                      RefusedCase{"rectOutsideTheImage", "in.png", "--rect 0,0,100,100", "must lie inside"},
                      RefusedCase{"rectEmpty", "in.png", "--rect 3,0,2,4", "must lie inside"},
                      RefusedCase{"timeLimitNegative", "in.png", "--time-limit -1", "bad value '-1' for --time-limit"},
                      RefusedCase{"timeLimitWithUnit", "in.png", "--time-limit 5s", "bad value '5s' for --time-limit"},
                      RefusedCase{"png100000Square", "huge.png", "", "too large"},
                      RefusedCase{"tiff30000Square16Bit", "huge.tif", "", "too large"},
                      RefusedCase{"pngGiantChunk", "giant.png", "", "damaged PNG"},
                      // These waited for a writer for ever, or played nothing and answered success.
                      RefusedCase{"playFifo", "in.png", "--play {dir}/fifo --no-dialog", "not a regular file"},
                      RefusedCase{"playFolder", "in.png", "--play {dir}/folder --no-dialog", "not a regular file"},
                      RefusedCase{"iccFifo", "in.png", "--icc {dir}/fifo", "not a regular file"},
                      RefusedCase{"iccFolder", "in.png", "--icc {dir}/folder", "not a regular file"}),
    zvtest::ParamName());

// A masking run for a .jpg result was refused only after the user had painted and pressed
// OK; now before the program starts, for every product and every way of giving a layer.
TEST_F(ZvhostCli, AResultWithTransparencyForAJpegFileIsRefusedBeforeTheProgramStarts) {
  writeInput("in.png", 1);
  for (const char* module_ : {"zvmatuk2ps_x64", "zvbrivo4ps_x64"}) {
    for (const std::string& layer : {std::string("--layer"), "--transparency " + dir_ + "/in.png"}) {
      HostRun r = zvhost("--plugin " + module(module_) + " --in " + dir_ + "/in.png --out " + dir_ + "/o.jpg " + layer);
      EXPECT_EQ(r.exitCode, 2) << module_ << " " << layer << ": " << r.err;
      EXPECT_NE(r.err.find("a JPEG file holds no transparency"), std::string::npos) << r.err;
      EXPECT_TRUE(fakeLog().empty()) << "the program was started";
      EXPECT_FALSE(std::filesystem::exists(dir_ + "/o.jpg"));
    }
  }
}

TEST_F(ZvhostCli, AFilterRectangleInsideTheImageIsTaken) {
  writeInput("in.png", 1);
  HostRun r = zvhost("--plugin " + module("zvbrivo4ps_x64") + " --in " + dir_ + "/in.png --out " + dir_ +
                     "/o.png --rect 1,1,5,3");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(fakeLog()["width"], "4");
  EXPECT_EQ(fakeLog()["height"], "2");
}

TEST_F(ZvhostCli, RecordedParametersPlayBackWithOrWithoutDialog) {
  writeInput("in.png", 1);
  std::string base = "--plugin " + module("zvbrivo4ps_x64") + " --in " + dir_ + "/in.png --out " + dir_ + "/o.png ";
  HostRun first = zvhost(base + "--record " + dir_ + "/step.desc");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  Handle d = zvhost::readDescriptorFile((dir_ + "/step.desc").c_str());
  ASSERT_NE(d, nullptr);
  double klq = -1;
  for (const auto& item : zvhost::descriptorItems(d))
    if (item.key == zvFourCC("klq_")) klq = item.floatValue;
  zvhost::disposeHandle(d);
  EXPECT_EQ(klq, 1.5) << "the program's answer (0.5 + shown) is recorded";

  HostRun silent = zvhost(base + "--play " + dir_ + "/step.desc --no-dialog");
  ASSERT_EQ(silent.exitCode, 0) << silent.err;
  EXPECT_EQ(fakeLog()["show"], "0");
  EXPECT_EQ(fakeLog()["slot8"], "1.000000") << "played back held to the range of klq_ (0..1)";
  HostRun shown = zvhost(base + "--play " + dir_ + "/step.desc --dialog");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(fakeLog()["show"], "1");
}

TEST_F(ZvhostCli, AboutShowsTheProductBox) {
  HostRun r = zvhost("--plugin " + module("zvkoblet4ps_x64") + " --about");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("result: 0"), std::string::npos);
  EXPECT_NE(r.err.find("Zelvo Koblet 4: "), std::string::npos) << r.err;
}

TEST_F(ZvhostCli, BadArgumentsAndFilesAreRefused) {
  EXPECT_EQ(zvhost("--in x.png").exitCode, 2);
  EXPECT_EQ(zvhost("--plugin " + dir_ + "/none.8bf --in x.png").exitCode, 2);
  HostRun r = zvhost("--plugin " + module("zvbrivo4ps_x64") + " --in " + dir_ + "/missing.png");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("cannot open"), std::string::npos);
}

// A transparency file of another size is refused before the filter starts, with both sizes.
TEST_F(ZvhostCli, ATransparencyOfAnotherSizeIsRefusedWithBothSizes) {
  writeInput("in.png", 1);
  zvhost::HostImage small;
  small.allocate(3, 2, 1);
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(dir_ + "/small.png", small, &error)) << error;
  HostRun r = zvhost("--plugin " + module("zvmatuk2ps_x64") + " --in " + dir_ + "/in.png --transparency " + dir_ +
                     "/small.png --out " + dir_ + "/o.png");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("the transparency must match the image in size: the image is 6x4, " + dir_ +
                       "/small.png is 3x2"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/o.png"));
  EXPECT_TRUE(fakeLog().empty()) << "the program was started";
}

struct LayerCase {
  const char* label;
  bool alpha;         // the input has an alpha channel
  bool layerMask;     // a layer mask file is given
  const char* extra;
  int exitCode;
  const char* errText;  // a box expected on standard error, or ""
};

class LayerRuns : public ZvhostCli, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerRuns, TheMaskProgramsAnswerLandsInTheLayer) {
  const LayerCase& c = GetParam();
  zvhost::HostImage layer;
  layer.allocate(5, 3, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      for (int ch = 0; ch < 3; ++ch) layer.setSample(x, y, ch, unsigned(x * 30 + y * 5 + ch));
  if (c.alpha) {
    layer.addLayerPlanes(true, false, 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) *layer.samplePtr(x, y, 3) = std::uint8_t(200 + x);
  }
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(dir_ + "/layer.png", layer, &error)) << error;
  std::string args = "--plugin " + module("zvmatuk2ps_x64") + " --in " + dir_ + "/layer.png --out " + dir_ +
                     "/out.png " + c.extra;
  zvhost::HostImage mask;
  if (c.layerMask) {
    mask.allocate(5, 3, 1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        for (int ch = 0; ch < 3; ++ch) mask.setSample(x, y, ch, unsigned(10 * y + x));
    ASSERT_TRUE(zvhost::writeImage(dir_ + "/mask.png", mask, &error)) << error;
    args += " --layer-mask " + dir_ + "/mask.png --out-layer-mask " + dir_ + "/outmask.png";
  }
  HostRun r = zvhost(args);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  if (*c.errText) {
    EXPECT_NE(r.err.find(c.errText), std::string::npos) << r.err;
  }
  if (c.exitCode != 0) return;
  zvhost::HostImage out;
  ASSERT_TRUE(zvhost::readImage(dir_ + "/out.png", &out, &error)) << error;
  ASSERT_TRUE(out.hasTransparency);
  EXPECT_EQ(out.pixels, layer.pixels) << "colours stay as they were";
  zvhost::HostImage outMask;
  if (c.layerMask) {
    ASSERT_TRUE(zvhost::readImage(dir_ + "/outmask.png", &outMask, &error)) << error;
  }
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // With a layer mask the mask is what the program inverts; the transparency stays.
      // A layer without alpha comes fully opaque.
      const unsigned handed = c.alpha ? 200u + x : 255u;
      EXPECT_EQ(out.planeSample(x, y, 3), c.layerMask ? handed : 255u - handed);
      if (c.layerMask) {
        EXPECT_EQ(outMask.sample(x, y, 0), 255u - (10 * y + x));
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerRuns,
    ::testing::Values(LayerCase{"transparency", true, false, "", 0, ""},
                      LayerCase{"layerMask", true, true, "", 0, ""},
                      LayerCase{"backgroundLayer", true, false, "--background", 1,
                                "Cannot Proceed: Background layers cannot be used. Please create a duplicate layer."},
                      LayerCase{"noAlphaIsBackground", false, false, "", 1,
                                "Cannot Proceed: Background layers cannot be used."},
                      LayerCase{"noAlphaAsLayerIsOpaque", false, false, "--layer", 0, ""},
                      LayerCase{"alphaAsLayerIsKept", true, false, "--layer", 0, ""},
                      LayerCase{"layerMaskOfAnOpaqueLayer", false, true, "--layer", 0, ""},
                      LayerCase{"layerAndBackgroundContradict", true, false, "--layer --background", 2,
                                "--layer and --background contradict each other"},
                      LayerCase{"locked", true, false, "--locked-transparency", 1,
                                "Cannot Proceed: Transparency is locked, please unclock the transparency."}),
    zvtest::ParamName());

}  // namespace

namespace {

// A refused registry file read as one without the program's key: the box is the same,
// and standard error names the file and why it is not used.
TEST_F(ZvhostCli, ARefusedRegistryFileIsNamedWithItsReason) {
  writeInput("in.png", 1);
  std::filesystem::remove(dir_ + "/registry.txt");
  std::filesystem::create_directory(dir_ + "/registry.txt");
  HostRun r = zvhost("--plugin " + module("zvbrivo4ps_x64") + " --in " + dir_ + "/in.png --out " + dir_ + "/o.png");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("Cannot Proceed: Error: cannot read common runtime path registry."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the registry file " + dir_ + "/registry.txt is not used: it is not a regular file"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fakeLog().empty()) << "the program was started";
}

// An exchange folder that cannot take the blocks: the general box alone said nothing of
// what was wrong. Standard error names the folder and says it is full (a small file
// system filled to its last page) or cannot take a file that large (a file size limit).
struct FullFolderCase {
  const char* label;
  bool smallMount;     // the exchange on a file system of 64 KB, filled up
  const char* before;  // shell commands ahead of the host
  const char* reason;  // what follows the folder's name
};

class FullExchangeFolder : public ZvhostCli, public ::testing::WithParamInterface<FullFolderCase> {
protected:
  void TearDown() override {
    if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
    ZvhostCli::TearDown();
  }
  std::string mounted_;
};

TEST_P(FullExchangeFolder, NamesTheFolderAndWhatIsWrong) {
  const FullFolderCase& c = GetParam();
  std::string tmp = dir_;
  if (c.smallMount) {
    tmp = dir_ + "/small";
    std::filesystem::create_directory(tmp);
    if (::mount("tmpfs", tmp.c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    mounted_ = tmp;
    const int fill = ::open((tmp + "/fill").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fill, 0);
    const std::string page(4096, 'x');
    while (::write(fill, page.data(), page.size()) > 0) {
    }
    ::close(fill);
  }
  zvhost::HostImage im;
  im.allocate(200, 200, 1);
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(dir_ + "/big.png", im, &error)) << error;
  HostRun r = zvhost("--plugin " + module("zvbrivo4ps_x64") + " --in " + dir_ + "/big.png --out " + dir_ + "/o.png",
                     std::string(c.before) + "TMP=" + tmp + " ");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("Cannot Proceed: Error: please report this error to Zelvo Labs."), std::string::npos) << r.err;
  const std::string folder = "the exchange blocks cannot be made: the exchange folder " + tmp + "/boost_interprocess_zvtest/";
  const std::size_t at = r.err.find(folder);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_NE(r.err.find(c.reason, at + folder.size()), std::string::npos) << r.err;
  EXPECT_TRUE(fakeLog().empty()) << "the program was started";
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/o.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullExchangeFolder,
    ::testing::Values(FullFolderCase{"fileSystemFull", true, "", " is full ("},
                      // The pixel block (121,680 bytes) is over the limit, the others are not.
                      FullFolderCase{"fileSizeLimit", false, "ulimit -f 64; trap '' XFSZ; ",
                                     " cannot take a file of 121680 bytes (File too large)"}),
    zvtest::ParamName());

}  // namespace
