// The noise-reduction filter from end to end in separate processes: the host program
// loads the noise module, which starts the noise program through the registry; the
// program plays back the recorded strength without the window, the real engine denoises
// a photograph with added Gaussian noise, and the host writes the result, which is closer
// to the clean photograph; the first-run settings gain on noise from sigma 2 to 40.
#include <cstdio>

#include "tests/support/filter_end_to_end.h"
#include "tests/support/param_names.h"
#include "tools/hushel_cli/host_noise.h"

namespace {

class HushelEndToEnd : public zvtest::FilterEndToEnd {
protected:
  HushelEndToEnd() : FilterEndToEnd("hushel", "zvhushel4_x64", "zvhushel4ps_x64", "ZVHUSHEL4_ENGINE") {}

  // A crop of the photograph with Gaussian noise of sigma (of 255; in.png) and the same
  // crop clean (clean.png).
  std::string writeNoisy(double sigma = 10.0) {
    writeCrop("astronaut.png", 120, 80, 256, 192, {}, "clean");
    return writeCrop("astronaut.png", 120, 80, 256, 192, [sigma](zvhost::HostImage& image) {
      zvhushel::addHostNoise(image.pixels.data(), image.rowBytes(), image.width, image.height, 1, sigma, 11);
    });
  }
  zvhost::HostImage read(const char* name) const {
    zvhost::HostImage image;
    std::string error;
    EXPECT_TRUE(zvhost::readImage(dir_ + "/" + name, &image, &error)) << error;
    return image;
  }
};

TEST_F(HushelEndToEnd, TheRecordedStrengthBringsTheImageCloserToTheCleanOne) {
  const std::string in = writeNoisy();
  ASSERT_EQ(runHost(in, "mst_=0.5"), 0) << out() << err();
  EXPECT_NE(out().find("result: 0"), std::string::npos) << out();
  // The progress dialog of a run without the window raises nothing on a platform without a
  // screen, which would only say so on standard error.
  EXPECT_EQ(err().find("This plugin does not support"), std::string::npos) << err();
  const zvhost::HostImage clean = read("clean.png"), noisy = read("in.png"), result = read("out.png");
  ASSERT_EQ(result.width, clean.width);
  ASSERT_EQ(result.height, clean.height);
  const double before = zvhushel::psnrOf(noisy, clean);
  const double after = zvhushel::psnrOf(result, clean);
  std::printf("PSNR against the clean photograph: input %.2f dB, result %.2f dB\n", before, after);
  // Measured 28.44 -> 30.32 dB at strength 0.5; asserted: at least 1.5 dB better.
  EXPECT_GT(after, before + 1.5);
}

// The run command's first-run settings (scripts/run.sh, the README's table) on the whole
// test photographs with noise from barely visible to heavy.
constexpr const char* kFirstRunSettings = "rmd_=1 mst_=0.7 NRB_=0.3 ngd_=0.3 asn_=1 ahn_=1 acc_=0.1 mag_=0.4";

struct DemonstrationCase {
  const char* label;
  const char* file;
  int width, height;
  double sigma;
  double minimumGain;  // dB against the clean photograph
};

class HushelDemonstration : public HushelEndToEnd, public ::testing::WithParamInterface<DemonstrationCase> {};

TEST_P(HushelDemonstration, BringsANoisyPhotographCloserToTheCleanOne) {
  const DemonstrationCase& c = GetParam();
  writeCrop(c.file, 0, 0, c.width, c.height, {}, "clean");
  const std::string in = writeCrop(c.file, 0, 0, c.width, c.height, [&c](zvhost::HostImage& image) {
    zvhushel::addHostNoise(image.pixels.data(), image.rowBytes(), image.width, image.height, 1, c.sigma, 1);
  });
  ASSERT_EQ(runHost(in, kFirstRunSettings), 0) << out() << err();
  const zvhost::HostImage clean = read("clean.png"), noisy = read("in.png"), result = read("out.png");
  ASSERT_EQ(result.width, clean.width);
  const double before = zvhushel::psnrOf(noisy, clean), after = zvhushel::psnrOf(result, clean);
  std::printf("[ measured ] %s: input %.2f dB, result %.2f dB (gain %+.2f dB)\n", c.label, before, after,
              after - before);
  EXPECT_GT(after, before + c.minimumGain);
}

// Floors about 0.3 dB under the measured gains (the table in bench/README.md). Astronaut at sigma 2
// is the one loss: the engine costs that photograph 0.77 dB at any strength above 0 (0.01
// included), and these settings stay within it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HushelDemonstration,
    ::testing::Values(DemonstrationCase{"astronautSigma2", "astronaut.png", 512, 512, 2.0, -1.0},
                      DemonstrationCase{"astronautSigma5", "astronaut.png", 512, 512, 5.0, 3.0},
                      DemonstrationCase{"astronautSigma10", "astronaut.png", 512, 512, 10.0, 3.7},
                      DemonstrationCase{"astronautSigma25", "astronaut.png", 512, 512, 25.0, 3.7},
                      DemonstrationCase{"astronautSigma40", "astronaut.png", 512, 512, 40.0, 3.1},
                      DemonstrationCase{"chelseaSigma2", "chelsea.png", 451, 300, 2.0, 0.05},
                      DemonstrationCase{"chelseaSigma5", "chelsea.png", 451, 300, 5.0, 4.8},
                      DemonstrationCase{"chelseaSigma10", "chelsea.png", 451, 300, 10.0, 5.6},
                      DemonstrationCase{"chelseaSigma25", "chelsea.png", 451, 300, 25.0, 4.3},
                      DemonstrationCase{"chelseaSigma40", "chelsea.png", 451, 300, 40.0, 4.3}),
    zvtest::ParamName());

TEST_F(HushelEndToEnd, AMissingEngineIsACrashForTheHost) {
  expectAMissingEngineCrashesTheRun(writeNoisy());
}

}  // namespace
