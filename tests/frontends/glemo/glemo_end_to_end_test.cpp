// The edge-smoothing filter from end to end in separate processes: the host program loads
// the edge-smoothing module, which starts the program through the registry; the program
// smooths a noisy photograph with the settings played back without the window through the
// real engine library and answers; the host writes the result.
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "tests/support/filter_end_to_end.h"
#include "imageio/host_image.h"

namespace {

class GlemoEndToEnd : public zvtest::FilterEndToEnd {
protected:
  GlemoEndToEnd() : FilterEndToEnd("glemo", "zvglemo3_x64", "zvglemo3ps_x64", "ZVGLEMO3_ENGINE") {}

  // A photograph crop with two flat patches (levels 50 and 200) and Gaussian noise of
  // sigma 10 (clean.png without the noise, in.png with it).
  std::string writeNoisyInput() {
    auto patches = [](zvhost::HostImage& img) {
      for (int y = 32; y < 96; ++y)
        for (int x = 32; x < 160; ++x)
          for (int c = 0; c < 3; ++c) img.setSample(x, y, c, x < 96 ? 50 : 200);
    };
    writeCrop("astronaut.png", 200, 150, 192, 128, patches, "clean");
    return writeCrop("astronaut.png", 200, 150, 192, 128, [&](zvhost::HostImage& img) {
      patches(img);
      std::mt19937 rng(7);
      std::normal_distribution<double> noise(0.0, 10.0);
      for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
          for (int c = 0; c < 3; ++c)
            img.setSample(x, y, c, unsigned(std::clamp(std::lround(img.sample(x, y, c) + noise(rng)), 0L, 255L)));
    });
  }

  // RMS difference to the clean picture inside the patches, away from their borders.
  static double flatNoise(const zvhost::HostImage& img, const zvhost::HostImage& clean) {
    double sum = 0;
    int n = 0;
    for (int y = 44; y < 84; ++y)
      for (int x = 44; x < 148; ++x) {
        if (x >= 84 && x < 108) continue;
        for (int c = 0; c < 3; ++c) {
          const double d = double(img.sample(x, y, c)) - double(clean.sample(x, y, c));
          sum += d * d;
          ++n;
        }
      }
    return std::sqrt(sum / n);
  }
};

// Four cleaning passes: the flat areas lose most of their noise and the settings are
// recorded for the host.
TEST_F(GlemoEndToEnd, FlatNoiseFallsAndTheSettingsAreRecorded) {
  const std::string in = writeNoisyInput();
  ASSERT_EQ(runHost(in, "CIT_=4 CTH_=0.6"), 0) << out() << err();
  EXPECT_NE(out().find("result: 0"), std::string::npos) << out();
  zvhost::HostImage clean, noisy, after;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(dir_ + "/clean.png", &clean, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(in, &noisy, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(dir_ + "/out.png", &after, &error)) << error;
  ASSERT_EQ(after.width, noisy.width);
  ASSERT_EQ(after.height, noisy.height);
  const double before = flatNoise(noisy, clean), smoothed = flatNoise(after, clean);
  std::printf("[ measured ] flat noise %.2f -> %.2f (factor %.2f)\n", before, smoothed, before / smoothed);
  EXPECT_GE(before / smoothed, 6.5);  // measured 7.24

  Handle recorded = zvhost::readDescriptorFile((dir_ + "/recorded.desc").c_str());
  ASSERT_NE(recorded, nullptr);
  int seen = 0;
  for (const auto& item : zvhost::descriptorItems(recorded)) {
    if (item.key == zvFourCC("CIT_")) {
      EXPECT_EQ(item.intValue, 4);
      ++seen;
    }
    if (item.key == zvFourCC("CTH_")) {
      EXPECT_NEAR(item.floatValue, 0.6, 1e-9);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 2);
  zvhost::disposeHandle(recorded);
}

TEST_F(GlemoEndToEnd, AMissingEngineIsACrashForTheHost) {
  expectAMissingEngineCrashesTheRun(writeCrop("chelsea.png", 100, 50, 64, 48));
}

TEST_F(GlemoEndToEnd, TheProgramStartedWithoutAShimEndsAtOnce) {
  EXPECT_EQ(runProgramAlone(), 255) << "exit code -1";
  EXPECT_NE(err().find("no exchange blocks"), std::string::npos) << err();
}

}  // namespace
