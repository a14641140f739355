// The detail filter from end to end in separate processes: the host program loads the
// detail module, which starts the detail program through the registry; the program
// decomposes the image and renders it with the recorded settings played back without
// the window, and answers; the host writes the result. Each test has its own TMP, HOME
// and registry file.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "tests/support/filter_end_to_end.h"
#include "tests/support/param_names.h"
#include "testkit/soft_photo.h"
#include "tools/hushel_cli/host_noise.h"
#include "imageio/host_image.h"

namespace fs = std::filesystem;

namespace {

class FinoraEndToEnd : public zvtest::FilterEndToEnd {
protected:
  FinoraEndToEnd() : FilterEndToEnd("finora", "zvfinora2_x64", "zvfinora2ps_x64", "ZVFINORA2_ENGINE") {}
  // A crop of the test photograph written as in.png.
  std::string writeInput() { return writeCrop("astronaut.png", 150, 100, 160, 120); }
};

// The run command's demonstration settings (scripts/run.sh: small and medium details 0.1,
// deblur 0.5) on a slightly soft photograph: closer to the sharp one, never further.
struct DemonstrationCase {
  const char* label;
  const char* photo;
  int x, y;
  double minimumGain;  // dB against the sharp photograph
};

class FinoraDemonstration : public FinoraEndToEnd, public ::testing::WithParamInterface<DemonstrationCase> {};

TEST_P(FinoraDemonstration, BringsASoftPhotographCloserToTheSharpOne) {
  const DemonstrationCase& c = GetParam();
  writeCrop(c.photo, c.x, c.y, 200, 150, {}, "sharp");
  const std::string in = writeCrop(c.photo, c.x, c.y, 200, 150, [](zvhost::HostImage& image) {
    ASSERT_TRUE(zvtest::softenPhoto(&image));
  });
  ASSERT_EQ(runHost(in, "kdk_=0.1 kdk1=0.1 kdi_=0.5"), 0) << out() << err();
  zvhost::HostImage sharp, soft, result;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(dir_ + "/sharp.png", &sharp, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(in, &soft, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(dir_ + "/out.png", &result, &error)) << error;
  ASSERT_EQ(result.width, sharp.width);
  const double before = zvhushel::psnrOf(soft, sharp), after = zvhushel::psnrOf(result, sharp);
  std::printf("PSNR against the sharp photograph: input %.2f dB, result %.2f dB\n", before, after);
  EXPECT_GT(after, before + c.minimumGain);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinoraDemonstration,
                         // measured 30.42 -> 32.19 dB and 31.69 -> 34.75 dB
                         ::testing::Values(DemonstrationCase{"astronaut", "astronaut.png", 150, 100, 1.0},
                                           DemonstrationCase{"chelsea", "chelsea.png", 120, 60, 2.0}),
                         zvtest::ParamName());

// More small detail with its boost: the image changes, its mean stays, and its local
// contrast (sum of absolute horizontal differences) rises; the settings are recorded.
TEST_F(FinoraEndToEnd, TheHostImageChangesAsTheRecordedDetailSays) {
  const std::string in = writeInput();
  ASSERT_EQ(runHost(in, "kdk_=0.6 kdg_=0.4"), 0) << out() << err();
  EXPECT_NE(out().find("result: 0"), std::string::npos) << out();
  zvhost::HostImage before, after;
  ASSERT_NO_FATAL_FAILURE(readInputAndResult(in, &before, &after));
  double meanBefore = 0, meanAfter = 0, edgesBefore = 0, edgesAfter = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x)
      for (int c = 0; c < 3; ++c) {
        meanBefore += before.sample(x, y, c);
        meanAfter += after.sample(x, y, c);
        if (x > 0) {
          edgesBefore += std::abs(int(before.sample(x, y, c)) - int(before.sample(x - 1, y, c)));
          edgesAfter += std::abs(int(after.sample(x, y, c)) - int(after.sample(x - 1, y, c)));
        }
      }
  const double n = 3.0 * before.width * before.height;
  EXPECT_NEAR(meanAfter / n, meanBefore / n, 4.0);
  EXPECT_GT(edgesAfter, 1.3 * edgesBefore);

  Handle recorded = zvhost::readDescriptorFile((dir_ + "/recorded.desc").c_str());
  ASSERT_NE(recorded, nullptr);
  bool sawDetail = false;
  for (const auto& item : zvhost::descriptorItems(recorded))
    if (item.key == zvFourCC("kdk_")) {
      EXPECT_NEAR(item.floatValue, 0.6, 1e-9);
      sawDetail = true;
    }
  EXPECT_TRUE(sawDetail);
  zvhost::disposeHandle(recorded);
}

TEST_F(FinoraEndToEnd, AnEngineFailureReachesTheHostWithTheProgramsMessage) {
  const std::string in = writeInput();
  useEngineFile(std::string(ZV_TEST_ENGINE_DIR) + "/libzvfinorafailengine.so");
  EXPECT_NE(runHost(in, ""), 0);
  EXPECT_NE(err().find("zvFinoraCreate fails"), std::string::npos) << err();
  EXPECT_NE(out().find("-128"), std::string::npos) << out();
  EXPECT_FALSE(fs::exists(dir_ + "/out.png"));
}

TEST_F(FinoraEndToEnd, AMissingEngineIsACrashForTheHost) {
  expectAMissingEngineCrashesTheRun(writeInput());
}

TEST_F(FinoraEndToEnd, TheProgramStartedWithoutAShimEndsAtOnce) {
  EXPECT_EQ(runProgramAlone(), 255) << "exit code -1";
  EXPECT_NE(err().find("no exchange blocks"), std::string::npos) << err();
}

}  // namespace
