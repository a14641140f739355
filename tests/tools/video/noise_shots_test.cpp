// The clip cut into shots by its picture and its noise: a cut begins a shot at its own frame,
// noise that falls by more than a fifth at once, a change of level or a rise of the noise
// once the shot has held its first frames; a frame or two that depart alone stay in their
// shot, and noise too faint to filter never splits a clip, whatever it reads.
#include "tools/video/noise_shots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/param_names.h"

namespace {

using zvvideo::FrameNoise;
using zvvideo::NoiseShots;

// A frame's reading: `sigma` in every plane and band, its blocks in band `band`.
FrameNoise frameOf(double sigma, int band = 3, bool cut = false) {
  FrameNoise f;
  for (auto& plane : f.sigma) plane.fill(sigma);
  f.alone = f.sigma;
  f.blocks[std::size_t(band)] = 100;
  f.cut = cut;
  return f;
}

struct ShotsCase {
  std::string name;
  std::vector<FrameNoise> frames;
  std::vector<int> firsts;  // the frames that begin shots
};

class NoiseShotsCases : public ::testing::TestWithParam<ShotsCase> {};

TEST_P(NoiseShotsCases, BeginShotsWhereThePictureOrItsNoiseChanges) {
  const ShotsCase& c = GetParam();
  NoiseShots shots;
  for (const FrameNoise& f : c.frames) shots.add(f);
  shots.end();
  std::vector<int> firsts;
  for (int i = 0; i < int(c.frames.size()); ++i) {
    const zvvideo::NoiseShot* shot = shots.shotOf(i);
    ASSERT_NE(shot, nullptr) << i;
    ASSERT_TRUE(NoiseShots::measured(*shot)) << i;
    if (shot->first == i) firsts.push_back(i);
  }
  EXPECT_EQ(firsts, c.firsts);
}

std::vector<FrameNoise> frames(std::vector<double> sigmas) {
  std::vector<FrameNoise> out;
  for (const double s : sigmas) out.push_back(frameOf(s));
  return out;
}

std::vector<ShotsCase> shotsCases() {
  std::vector<ShotsCase> cases;
  cases.push_back({"steady", frames({8, 8.5, 7.8, 8.2, 8, 8.1, 7.9, 8}), {0}});
  cases.push_back({"faintNoiseReadsAsItWill", frames({0.2, 1.5, 0.4, 2.2, 0.1, 1.9, 0.3, 1.0}), {0}});
  cases.push_back({"oneFrameFlash", frames({8, 8, 8, 8, 16, 8, 8, 8}), {0}});
  // Two frames that depart (an intra frame and the one after it, read with it) stay too.
  cases.push_back({"twoFramesApart", frames({8, 8, 8, 8, 12, 12, 8, 8, 8, 8}), {0}});
  // Noise that falls ends the shot at the first frame that reads it; noise that rises waits
  // for the shot's first frames. A first frame that reads lower than the frames after it (a
  // coded shot's first frame, read alone) is measured with them.
  cases.push_back({"falls", frames({12, 12, 12, 6, 6, 6, 6, 6}), {0, 3}});
  cases.push_back({"rises", frames({6, 6, 6, 12, 12, 12, 12, 12, 12, 12}), {0, 4}});
  cases.push_back({"firstFrameReadsLow", frames({6, 12, 12, 12, 12, 12, 12, 12}), {0}});
  cases.push_back({"risesFromNothing", frames({0, 0, 0, 0, 0, 0, 10, 10, 10, 10}), {0, 6}});
  // A cut begins a shot at its own frame, of whatever noise.
  std::vector<FrameNoise> cut = frames({8, 8, 8, 8, 8, 8});
  cut[2].cut = true;
  cut[3].cut = true;  // a shot of one frame
  cases.push_back({"cuts", cut, {0, 2, 3}});
  // Another level of the picture: its blocks in another band.
  std::vector<FrameNoise> level = frames({8, 8, 8, 8, 8, 8, 8, 8});
  for (std::size_t k = 5; k < level.size(); ++k) level[k] = frameOf(8, 6);
  cases.push_back({"changesLevel", level, {0, 5}});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Clips, NoiseShotsCases, ::testing::ValuesIn(shotsCases()), zvtest::ParamName());

// A shot is measured on its first frames: the first read alone, those after it with the
// frame before; and only once they are known.
TEST(NoiseShots, AShotIsMeasuredOnItsFirstFrames) {
  NoiseShots shots;
  FrameNoise first = frameOf(6);
  first.sigma[0].fill(9);  // read with a frame of another picture before it
  shots.add(first);
  shots.add(frameOf(6.2));
  EXPECT_EQ(shots.shotOf(0), nullptr);  // the frames that would confirm a change are not known yet
  shots.add(frameOf(6.4));
  ASSERT_NE(shots.shotOf(0), nullptr);
  EXPECT_FALSE(NoiseShots::measured(*shots.shotOf(0)));
  shots.add(frameOf(30, 3, true));
  shots.add(frameOf(30));
  shots.add(frameOf(30));
  ASSERT_TRUE(NoiseShots::measured(*shots.shotOf(0)));
  EXPECT_DOUBLE_EQ(shots.shotOf(0)->noise().sigma[0][3], 6.2);
  EXPECT_EQ(shots.sceneEnd(0, 3), 2);  // frame 3 cuts to another picture
  EXPECT_EQ(shots.sceneEnd(0, 2), -1);
}

// Frames whose noise rises while they wait for the next shot are measured with it: the shot
// before keeps the noise of its first frames.
TEST(NoiseShots, FramesThatWaitAreMeasuredWithTheNextShot) {
  NoiseShots shots;
  for (const double s : {6.0, 6.0, 12.0, 12.0, 12.0, 12.0, 12.0, 12.0, 12.0}) shots.add(frameOf(s));
  shots.end();
  EXPECT_DOUBLE_EQ(shots.shotOf(0)->noise().sigma[0][3], 6.0);
  ASSERT_EQ(shots.shotOf(4)->first, 4);
  EXPECT_DOUBLE_EQ(shots.shotOf(4)->noise().sigma[0][3], 12.0);
}

// What is held stays bounded over a long clip: the shots before a frame are let go of.
TEST(NoiseShots, LetsGoOfTheShotsBeforeTheFramesStillWanted) {
  NoiseShots shots;
  for (int k = 0; k < 2000; ++k) {
    shots.add(frameOf(5.0, 3, k % 10 == 0));
    if (k > 5) shots.letGoBefore(k - 5);
  }
  shots.end();
  EXPECT_EQ(shots.shotOf(100), nullptr);
  ASSERT_NE(shots.shotOf(1995), nullptr);
  EXPECT_EQ(shots.shotOf(1995)->first, 1990);
  EXPECT_EQ(shots.sceneEnd(1995, 1999), -1);
  EXPECT_EQ(shots.sceneEnd(1985, 1999), 1989);
}

}  // namespace
