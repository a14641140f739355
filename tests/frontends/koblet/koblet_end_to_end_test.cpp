// The JPEG-artefact filter from end to end in separate processes: the host program loads
// the module, which starts the program through the registry; the program filters a JPEG-
// compressed photograph with the settings played back without the window through the real
// engine library and answers; the host writes the result.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "tests/support/filter_end_to_end.h"
#include "imageio/host_image.h"
#include "tools/koblet_cli/jpeg_input.h"

namespace {

class KobletEndToEnd : public zvtest::FilterEndToEnd {
protected:
  KobletEndToEnd() : FilterEndToEnd("koblet", "zvkoblet4_x64", "zvkoblet4ps_x64", "ZVKOBLET4_ENGINE") {}
};

// Chelsea compressed at quality 20 and filtered at the matching strength ((100 - 20) / 90):
// the result is closer to the original than the JPEG by at least the engine's floor there.
TEST_F(KobletEndToEnd, TheResultIsCloserToTheOriginalThanTheJpeg) {
  zvhost::HostImage original;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/chelsea.png", &original, &error)) << error;
  const std::string in = writeCrop("chelsea.png", 0, 0, original.width, original.height, [](zvhost::HostImage& img) {
    std::string why;
    EXPECT_TRUE(zvkoblet::compressAsJpeg(&img, 20, nullptr, &why)) << why;
  });
  ASSERT_EQ(runHost(in, "mdj_=0.8889 mrd_=0.3"), 0) << out() << err();
  zvhost::HostImage jpeg, after;
  ASSERT_TRUE(zvhost::readImage(in, &jpeg, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(dir_ + "/out.png", &after, &error)) << error;
  const double before = zvkoblet::psnrAgainst(jpeg, original), result = zvkoblet::psnrAgainst(after, original);
  std::printf("[ measured ] chelsea q20: JPEG %.2f dB, filtered %.2f dB (%+.2f)\n", before, result, result - before);
  EXPECT_GE(result - before, 0.60);

  Handle recorded = zvhost::readDescriptorFile((dir_ + "/recorded.desc").c_str());
  ASSERT_NE(recorded, nullptr);
  bool seen = false;
  for (const auto& item : zvhost::descriptorItems(recorded))
    if (item.key == zvFourCC("mdj_")) {
      EXPECT_NEAR(item.floatValue, 0.8889, 1e-9);
      seen = true;
    }
  EXPECT_TRUE(seen);
  zvhost::disposeHandle(recorded);
}

// Every slider at its default: the photograph comes back as it went in (the colour
// conversion there and back may move a sample by one level, never more).
TEST_F(KobletEndToEnd, ThePlainDefaultsLeaveAPhotographAsItIs) {
  const std::string in = writeCrop("astronaut.png", 100, 60, 300, 200);
  ASSERT_EQ(runHost(in, ""), 0) << out() << err();
  zvhost::HostImage before, after;
  ASSERT_NO_FATAL_FAILURE(readInputAndResult(in, &before, &after));
  ASSERT_EQ(after.bytesPerChannel, before.bytesPerChannel);
  int worst = 0;
  long changed = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(int(before.sample(x, y, c)) - int(after.sample(x, y, c)));
        worst = std::max(worst, d);
        changed += d != 0;
      }
  std::printf("[ measured ] plain defaults: %ld of %d samples changed, by at most %d\n", changed,
              before.width * before.height * 3, worst);
  EXPECT_LE(worst, 1);
}

TEST_F(KobletEndToEnd, AMissingEngineIsACrashForTheHost) {
  expectAMissingEngineCrashesTheRun(writeCrop("chelsea.png", 100, 50, 64, 48));
}

}  // namespace
