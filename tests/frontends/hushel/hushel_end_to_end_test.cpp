// The noise-reduction filter from end to end in separate processes: the host program
// loads the noise module, which starts the noise program through the registry; the
// program plays back the recorded strength without the window, the real engine denoises
// a photograph with added Gaussian noise, and the host writes the result, which is closer
// to the clean photograph.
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
  const zvhost::HostImage clean = read("clean.png"), noisy = read("in.png"), result = read("out.png");
  ASSERT_EQ(result.width, clean.width);
  ASSERT_EQ(result.height, clean.height);
  const double before = zvhushel::psnrOf(noisy, clean);
  const double after = zvhushel::psnrOf(result, clean);
  std::printf("PSNR against the clean photograph: input %.2f dB, result %.2f dB\n", before, after);
  // Measured 28.44 -> 30.32 dB at strength 0.5; asserted: at least 1.5 dB better.
  EXPECT_GT(after, before + 1.5);
}

// The run command's demonstration settings (scripts/run.sh: strength 0.35 relative to the
// noise the program measures, a little colour cleaning) on light and moderate noise.
struct DemonstrationCase {
  const char* label;
  double sigma;
  double minimumGain;  // dB against the clean photograph
};

class HushelDemonstration : public HushelEndToEnd, public ::testing::WithParamInterface<DemonstrationCase> {};

TEST_P(HushelDemonstration, BringsANoisyPhotographCloserToTheCleanOne) {
  const std::string in = writeNoisy(GetParam().sigma);
  ASSERT_EQ(runHost(in, "rmd_=1 mst_=0.35 acc_=0.1"), 0) << out() << err();
  const zvhost::HostImage clean = read("clean.png"), noisy = read("in.png"), result = read("out.png");
  ASSERT_EQ(result.width, clean.width);
  const double before = zvhushel::psnrOf(noisy, clean), after = zvhushel::psnrOf(result, clean);
  std::printf("PSNR against the clean photograph: input %.2f dB, result %.2f dB\n", before, after);
  EXPECT_GT(after, before + GetParam().minimumGain);
}

INSTANTIATE_TEST_SUITE_P(Cases, HushelDemonstration,
                         // measured 34.37 -> 37.16 dB and 28.44 -> 31.42 dB
                         ::testing::Values(DemonstrationCase{"lightNoise", 5.0, 2.0},
                                           DemonstrationCase{"moderateNoise", 10.0, 2.0}),
                         zvtest::ParamName());

TEST_F(HushelEndToEnd, AMissingEngineIsACrashForTheHost) {
  expectAMissingEngineCrashesTheRun(writeNoisy());
}

}  // namespace
