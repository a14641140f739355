// The temporal filters at their measured sigma on small clips with known noise: a crop of a
// test photograph moving two pixels right and one down a frame, bright or darkened (most of a
// dark clip's samples near black, where noise is cut off), with Gaussian noise on every RGB
// sample, stored losslessly. Whatever the noise, the output is never further from the clean
// clip than the noisy input, and clear noise (10 levels and up) is filtered (the dark clip and
// the backdrop read too little noise to be filtered at 10 before the measure left out the
// pixels whose noise is cut off at black and ranked blocks by their own detail).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/video/encoded_clip.h"
#include "tests/tools/video/pan_crops.h"
#include "tests/tools/video/png_frames.h"
#include "tools/video/video_sequences.h"

namespace {

using zvvideo::RgbFrame;

constexpr int kFrames = 5;

struct NoiseDefaultRow {
  std::string name;
  std::string mode;
  std::string photo;
  int x0, y0;         // the crop's corner in the photograph
  double brightness;  // the clean clip's samples scaled by this
  double noise;       // levels of Gaussian noise on every RGB sample
};

// RGB PSNR of every frame, averaged over the clip.
double clipPsnr(const std::vector<RgbFrame>& a, const std::vector<RgbFrame>& b) {
  double sum = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) sum += zvvideo::rgbPsnr(a[k], b[k], 0);
  return sum / double(a.size());
}

class ZvvideoNoiseDefaults : public ::testing::TestWithParam<NoiseDefaultRow> {};

TEST_P(ZvvideoNoiseDefaults, NeverWorseThanTheInputAndFilteredWhereClear) {
  const NoiseDefaultRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  std::vector<RgbFrame> clean =
      zvvideo_test::panCrops(std::string(ZV_TEST_DATA_DIR) + "/" + row.photo, kFrames, 2, 1, row.x0, row.y0, 160, 120);
  ASSERT_EQ(std::size_t(kFrames), clean.size());
  std::vector<RgbFrame> noisy;
  for (int k = 0; k < kFrames; ++k) {
    for (std::uint16_t& s : clean[std::size_t(k)].samples) s = std::uint16_t(s * row.brightness + 0.5);
    noisy.push_back(clean[std::size_t(k)]);
    zvvideo::addGaussianNoise(noisy.back(), row.noise, unsigned(100 + k));
  }
  const std::string clip = folder.path + "/noisy.mkv";
  ASSERT_TRUE(zvvideo_test::encodeClip(clip, noisy));
  const auto run = zvtest::runCapturing({ZVVIDEO, row.mode, clip, folder.path + "/out%d.png"}, folder.path);
  ASSERT_EQ(0, run.exitCode) << run.err;
  const std::vector<RgbFrame> out = zvvideo_test::pngFrames(folder.path, "out", kFrames);
  ASSERT_EQ(std::size_t(kFrames), out.size());
  const double input = clipPsnr(noisy, clean), ours = clipPsnr(out, clean);
  EXPECT_GE(ours, input) << run.err;
  if (row.noise >= 10.0) {
    EXPECT_GT(ours, input + 1.0) << run.err;
  }
}

std::vector<NoiseDefaultRow> noiseDefaultRows() {
  struct Scene {
    const char* name;
    const char* photo;
    int x0, y0;
    double brightness;
  };
  // Fur and whiskers; a smooth grey backdrop with the edges of a model beside it; the
  // astronaut's flag and suit darkened to a fifth.
  const Scene scenes[] = {{"fur", "chelsea.png", 40, 60, 1.0},
                          {"backdrop", "astronaut.png", 300, 40, 1.0},
                          {"dark", "astronaut.png", 40, 60, 0.2}};
  std::vector<NoiseDefaultRow> rows;
  for (const char* mode : {"tempfilt", "filter", "filter-argb"})
    for (const Scene& s : scenes)
      for (int noise : {0, 2, 3, 5, 7, 10, 20}) {
        std::string name = std::string(mode) + "_" + s.name + "_noise" + std::to_string(noise);
        std::replace(name.begin(), name.end(), '-', '_');
        rows.push_back({name, mode, s.photo, s.x0, s.y0, s.brightness, double(noise)});
      }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Modes, ZvvideoNoiseDefaults, ::testing::ValuesIn(noiseDefaultRows()), zvtest::ParamName());

}  // namespace
