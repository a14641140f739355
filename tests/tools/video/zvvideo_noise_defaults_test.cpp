// The temporal filters at their measured defaults on small clips with known noise: a crop of a
// test photograph moving two pixels right and one down a frame, bright or darkened (most of a
// dark clip's samples near black, where noise is cut off), leaves swinging each on its own, or
// a star field zooming in, with the kinds of noise recordings carry: Gaussian noise on every
// RGB sample, the shot noise of a sensor (Poisson, its variance growing with the light), noise
// in the chroma planes alone, noise in the shadows alone, and Gaussian noise coded by H.264
// (libx264, crf 16, 4:2:0) as cameras record it or by MPEG-2 at quantiser 4. Whatever the
// noise, the output is never further from the clean clip than its input, and clear noise (10
// levels and up, in any band of brightness or plane) gains at least 1 dB. While the defaults
// took one sigma from the luma of the quietest blocks, chroma and shadow noise was left as it
// was, the dark clip's shot noise read from its darkest blocks gained under 1 dB, and the
// recursive filter smeared the leaves below their input; while the quietest blocks of a frame
// alone were read, the star field's noise coded by MPEG-2, which flattens those blocks, read
// as none, and the clip was left as it came.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/video/encoded_clip.h"
#include "tests/tools/video/pan_crops.h"
#include "tests/tools/video/png_frames.h"
#include "tools/video/video_decoder.h"
#include "tools/video/video_sequences.h"

namespace {

using zvvideo::RgbFrame;

constexpr int kFrames = 5;
constexpr int kWidth = 160, kHeight = 120;

enum class Noise {
  Gaussian,  // sigma `level` on every RGB sample
  Shot,      // `level` photons a sample at full scale
  Chroma,    // Gaussian in Cb and Cr alone, RMS `level` over the RGB samples
  Shadows,   // sigma `level` where the clean luma is below 64, none from 128
  Coded,     // sigma `level` on every RGB sample, then H.264
  Mpeg2,     // sigma `level` on every RGB sample, then MPEG-2 at quantiser 4
};

struct NoiseDefaultRow {
  std::string name;
  std::string mode;
  std::string photo;  // "leaves": the leaves in the wind
  int x0, y0;         // the crop's corner in the photograph
  double brightness;  // the clean clip's samples scaled by this
  Noise noise;
  double level;
};

// A dark sky (9 levels and a faint glow) with stars, zooming in 1 % a frame about its centre.
std::vector<RgbFrame> starField() {
  std::mt19937 random(17);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  struct Star {
    double x, y, peak, width;
  };
  std::vector<Star> stars;
  for (int i = 0; i < 60; ++i)
    stars.push_back({(u(random) - 0.5) * 1.2 * kWidth, (u(random) - 0.5) * 1.2 * kHeight, 30.0 + 200.0 * u(random) * u(random),
                     0.7 + 0.5 * u(random)});
  std::vector<RgbFrame> frames;
  for (int k = 0; k < kFrames; ++k) {
    const double zoom = std::pow(1.01, k);
    RgbFrame f(kWidth, kHeight, 8);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double dx = (x - 0.3 * kWidth) / (0.5 * kWidth), dy = (y - 0.6 * kHeight) / (0.4 * kHeight);
        double v = 9.0 + 5.0 * std::exp(-(dx * dx + dy * dy));
        for (const Star& s : stars) {
          const double sx = 0.5 * kWidth + zoom * s.x - x, sy = 0.5 * kHeight + zoom * s.y - y, r = zoom * s.width;
          if (std::fabs(sx) < 4 * r && std::fabs(sy) < 4 * r) v += s.peak * std::exp(-(sx * sx + sy * sy) / (2 * r * r));
        }
        for (int c = 0; c < 3; ++c) f.at(x, y, c) = std::uint16_t(std::clamp(std::lround(v), 0L, 255L));
      }
    frames.push_back(std::move(f));
  }
  return frames;
}

// RGB PSNR of every frame, averaged over the clip.
double clipPsnr(const std::vector<RgbFrame>& a, const std::vector<RgbFrame>& b) {
  double sum = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) sum += zvvideo::rgbPsnr(a[k], b[k], 0);
  return sum / double(a.size());
}

double lumaOf(const std::uint16_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// Leaves in the wind: small dark and light green ellipses over a pale sky, each swinging on
// its own by up to two pixels a frame, so that no one motion matches the frame.
std::vector<RgbFrame> leaves() {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  struct Leaf {
    double x, y, a, b, angle, swing, phase, shade;
  };
  std::vector<Leaf> all;
  for (int i = 0; i < kWidth * kHeight / 46; ++i)  // a leaf every 46 pixels
    all.push_back({u(random) * kWidth, u(random) * kHeight, 2.0 + 3.0 * u(random), 1.0 + 1.5 * u(random),
                   3.1416 * u(random), 2.0 * u(random), 6.2832 * u(random), u(random)});
  std::vector<RgbFrame> frames;
  for (int k = 0; k < kFrames; ++k) {
    std::vector<double> rgb(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        double* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
        p[0] = 150.0 + 0.3 * y, p[1] = 185.0 + 0.2 * y, p[2] = 225.0;
      }
    for (const Leaf& l : all) {
      const double cx = l.x + l.swing * std::sin(1.3 * k + l.phase), cy = l.y + 0.5 * l.swing * std::cos(1.1 * k + l.phase);
      const double c = std::cos(l.angle), s = std::sin(l.angle);
      const double colour[3] = {30.0 + 70.0 * l.shade, 70.0 + 110.0 * l.shade, 20.0 + 40.0 * l.shade};
      for (int y = std::max(0, int(cy) - 6); y <= std::min(kHeight - 1, int(cy) + 6); ++y)
        for (int x = std::max(0, int(cx) - 6); x <= std::min(kWidth - 1, int(cx) + 6); ++x) {
          const double dx = x - cx, dy = y - cy;
          const double along = (dx * c + dy * s) / l.a, across = (-dx * s + dy * c) / l.b;
          const double cover = std::clamp(1.5 - (along * along + across * across), 0.0, 1.0);
          double* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
          for (int ch = 0; ch < 3; ++ch) p[ch] += cover * (colour[ch] - p[ch]);
        }
    }
    RgbFrame f(kWidth, kHeight, 8);
    for (std::size_t i = 0; i < rgb.size(); ++i) f.samples[i] = std::uint16_t(std::clamp(std::lround(rgb[i]), 0L, 255L));
    frames.push_back(std::move(f));
  }
  return frames;
}

// The row's noise on a clean 8-bit frame (not the coding).
RgbFrame noisyFrame(const RgbFrame& clean, const NoiseDefaultRow& row, unsigned seed) {
  RgbFrame f = clean;
  std::mt19937 random(seed);
  std::normal_distribution<double> unit(0.0, 1.0);
  const auto put = [](std::uint16_t& s, double v) { s = std::uint16_t(std::clamp(std::round(v), 0.0, 255.0)); };
  for (std::size_t i = 0; i < f.samples.size(); i += 3) {
    std::uint16_t* p = &f.samples[i];
    switch (row.noise) {
      case Noise::Gaussian:
      case Noise::Coded:
      case Noise::Mpeg2:
        for (int c = 0; c < 3; ++c) put(p[c], p[c] + row.level * unit(random));
        break;
      case Noise::Shot:
        for (int c = 0; c < 3; ++c) {
          std::poisson_distribution<int> photons(p[c] * row.level / 255.0);
          put(p[c], photons(random) * 255.0 / row.level);
        }
        break;
      case Noise::Chroma: {
        // Cb and Cr of RMS s add 1.3825 s RMS over the RGB samples, the luma unchanged.
        const double cb = row.level / 1.3825 * unit(random), cr = row.level / 1.3825 * unit(random);
        const double add[3] = {1.402 * cr, -0.344136 * cb - 0.714136 * cr, 1.772 * cb};
        for (int c = 0; c < 3; ++c) put(p[c], p[c] + add[c]);
        break;
      }
      case Noise::Shadows: {
        const double sigma = row.level * std::clamp((128.0 - lumaOf(p)) / 64.0, 0.0, 1.0);
        for (int c = 0; c < 3; ++c) put(p[c], p[c] + sigma * unit(random));
        break;
      }
    }
  }
  return f;
}

// The noise the input carries against the clean clip: the largest RMS error over the bands
// of clean luma (0-63, 64-127, 128-191, 192-255, each holding a twentieth of the pixels or
// more) and over the planes (Y, Cb, Cr, each over its RMS for noise of 1 on every sample), in
// levels of noise on every RGB sample.
double carriedNoise(const std::vector<RgbFrame>& input, const std::vector<RgbFrame>& clean) {
  static constexpr double kPlane[3][3] = {{0.299, 0.587, 0.114}, {-0.168736, -0.331264, 0.5}, {0.5, -0.418688, -0.081312}};
  std::array<std::array<double, 5>, 4> sums{};  // per band: RGB, Y, Cb, Cr squared errors, pixels
  for (std::size_t k = 0; k < clean.size(); ++k)
    for (std::size_t i = 0; i < clean[k].samples.size(); i += 3) {
      const std::uint16_t* c = &clean[k].samples[i];
      const std::uint16_t* n = &input[k].samples[i];
      const int band = std::min(3, int(lumaOf(c)) / 64);
      const double e[3] = {double(n[0]) - c[0], double(n[1]) - c[1], double(n[2]) - c[2]};
      auto& s = sums[std::size_t(band)];
      s[0] += e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
      for (int p = 0; p < 3; ++p) {
        const double d = kPlane[p][0] * e[0] + kPlane[p][1] * e[1] + kPlane[p][2] * e[2];
        const double gain = kPlane[p][0] * kPlane[p][0] + kPlane[p][1] * kPlane[p][1] + kPlane[p][2] * kPlane[p][2];
        s[std::size_t(p) + 1] += d * d / gain;
      }
      s[4] += 1.0;
    }
  double total = 0.0, most = 0.0;
  for (const auto& s : sums) total += s[4];
  for (const auto& s : sums) {
    if (s[4] < 0.05 * total) continue;
    most = std::max(most, std::sqrt(s[0] / (3.0 * s[4])));
    for (int p = 1; p <= 3; ++p) most = std::max(most, std::sqrt(s[std::size_t(p)] / s[4]));
  }
  return most;
}

class ZvvideoNoiseDefaults : public ::testing::TestWithParam<NoiseDefaultRow> {};

TEST_P(ZvvideoNoiseDefaults, NeverWorseThanTheInputAndFilteredWhereClear) {
  const NoiseDefaultRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  std::vector<RgbFrame> clean =
      row.photo == "leaves" ? leaves()
      : row.photo == "stars" ? starField()
          : zvvideo_test::panCrops(std::string(ZV_TEST_DATA_DIR) + "/" + row.photo, kFrames, 2, 1, row.x0, row.y0, kWidth, kHeight);
  ASSERT_EQ(std::size_t(kFrames), clean.size());
  std::vector<RgbFrame> noisy;
  for (int k = 0; k < kFrames; ++k) {
    for (std::uint16_t& s : clean[std::size_t(k)].samples) s = std::uint16_t(s * row.brightness + 0.5);
    noisy.push_back(row.noise == Noise::Gaussian ? clean[std::size_t(k)] : noisyFrame(clean[std::size_t(k)], row, unsigned(100 + k)));
    if (row.noise == Noise::Gaussian) zvvideo::addGaussianNoise(noisy.back(), row.level, unsigned(100 + k));
  }
  const std::string clip = folder.path + "/noisy.mkv";
  if (row.noise == Noise::Coded || row.noise == Noise::Mpeg2) {
    zvvideo_test::ClipFormat coded;
    if (row.noise == Noise::Coded) {
      coded.codec = AV_CODEC_ID_H264;
      coded.encoderOption = "crf";
      coded.encoderValue = "16";
    } else {
      coded.codec = AV_CODEC_ID_MPEG2VIDEO;
      coded.quantiser = 4;
    }
    ASSERT_TRUE(zvvideo_test::encodeClip(clip, noisy, coded));
    // The input is the coded clip as the program decodes it.
    std::string error;
    noisy.clear();
    ASSERT_TRUE(zvvideo::decodeVideo(clip, 8, 0, &noisy, &error)) << error;
    ASSERT_EQ(std::size_t(kFrames), noisy.size());
  } else {
    ASSERT_TRUE(zvvideo_test::encodeClip(clip, noisy));
  }
  const auto run = zvtest::runCapturing({ZVVIDEO, row.mode, clip, folder.path + "/out%d.png"}, folder.path);
  ASSERT_EQ(0, run.exitCode) << run.err;
  const std::vector<RgbFrame> out = zvvideo_test::pngFrames(folder.path, "out", kFrames);
  ASSERT_EQ(std::size_t(kFrames), out.size());
  const double input = clipPsnr(noisy, clean), ours = clipPsnr(out, clean);
  EXPECT_GE(ours, input) << run.err;
  // Gaussian noise counts by its sigma, the others by the noise they carry; a coded clip's
  // error is as much the coding's as the noise's (the leaves lose their edges to it), and is
  // only never to be made worse.
  const double clear = row.noise == Noise::Gaussian ? row.level
                       : row.noise == Noise::Coded  ? 0.0
                       : row.noise == Noise::Mpeg2  ? 0.0
                                                     : carriedNoise(noisy, clean);
  // MPEG-2 flattens most of the noise of a dark sky's quietest blocks, and keeps it in the
  // rest: the noise left is clear all the same.
  if (row.noise == Noise::Mpeg2) {
    std::printf("[ measured ] %s: input %.2f dB, output %.2f dB\n", row.name.c_str(), input, ours);
    EXPECT_GT(ours, input + 1.0) << run.err;
  }
  if (clear >= 10.0) {
    EXPECT_GT(ours, input + 1.0) << "noise carried " << clear << "\n" << run.err;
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
  // astronaut's flag and suit darkened to a fifth; leaves in the wind.
  const Scene fur{"fur", "chelsea.png", 40, 60, 1.0}, backdrop{"backdrop", "astronaut.png", 300, 40, 1.0},
      dark{"dark", "astronaut.png", 40, 60, 0.2}, tree{"leaves", "leaves", 0, 0, 1.0}, sky{"stars", "stars", 0, 0, 1.0};
  const std::vector<const char*> all{"tempfilt", "filter", "filter-argb"};
  struct Kind {
    const char* name;
    Noise noise;
    std::vector<const Scene*> scenes;
    std::vector<double> levels;
    std::vector<const char*> modes;
  };
  // The dark clip in a dim light and a dimmer one; the leaves, which the recursive filter
  // smeared at the sigma it measured there, coded and not.
  const Kind kinds[] = {
      {"noise", Noise::Gaussian, {&fur, &backdrop, &dark}, {0, 2, 3, 5, 7, 10, 20}, all},
      {"shot", Noise::Shot, {&dark}, {8, 64}, all},
      {"chroma", Noise::Chroma, {&fur}, {10}, all},
      {"shadows", Noise::Shadows, {&backdrop}, {20}, all},
      {"coded", Noise::Coded, {&tree}, {10}, {"tempfilt"}},
      {"noise", Noise::Gaussian, {&tree}, {5}, {"tempfilt"}},
      {"mpeg2", Noise::Mpeg2, {&sky}, {10, 15}, all},
  };
  std::vector<NoiseDefaultRow> rows;
  for (const char* mode : all)
    for (const Kind& kind : kinds)
      for (const Scene* s : kind.scenes)
        for (const double level : kind.levels) {
          if (std::find_if(kind.modes.begin(), kind.modes.end(), [&](const char* m) { return std::string(m) == mode; }) ==
              kind.modes.end())
            continue;
          std::string name = std::string(mode) + "_" + s->name + "_" + kind.name + std::to_string(int(level));
          std::replace(name.begin(), name.end(), '-', '_');
          rows.push_back({name, mode, s->photo, s->x0, s->y0, s->brightness, kind.noise, level});
        }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Modes, ZvvideoNoiseDefaults, ::testing::ValuesIn(noiseDefaultRows()), zvtest::ParamName());

// Clean pans over a photograph resampled to 320 x 240, as the driver's own pan input makes
// them (a move of a few source pixels is a move between whole pixels here): each is left as it
// is. Read in the same place of the frame before, the texture a pan brings under the quiet
// blocks passed for noise the coding had flattened, and the resampling's aliasing, which moves
// with the picture, for noise in its own right: the clip was filtered at sigma 10 to 28.
struct CleanPanRow {
  std::string name;
  int dx, dy;
};

class ZvvideoCleanPans : public ::testing::TestWithParam<CleanPanRow> {};

TEST_P(ZvvideoCleanPans, AreLeftAsTheyAre) {
  const CleanPanRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const std::string clip = folder.path + "/pan.y4m";
  const std::string pan = "pan:" + std::string(ZV_TEST_DATA_DIR) + "/astronaut.png:" + std::to_string(row.dx) + "," +
                          std::to_string(row.dy);
  const auto made = zvtest::runCapturing({ZVVIDEO, "convert", "-q", "--frames", "16", "--size", "320x240", pan, clip}, folder.path);
  ASSERT_EQ(0, made.exitCode) << made.err;
  const auto run = zvtest::runCapturing({ZVVIDEO, "tempfilt", clip, folder.path + "/out.y4m"}, folder.path);
  ASSERT_EQ(0, run.exitCode) << run.err;
  ASSERT_NE(std::string::npos, run.err.find("zvvideo: sigma 0")) << run.err;
  for (std::size_t at = run.err.find("zvvideo: sigma "); at != std::string::npos; at = run.err.find("zvvideo: sigma ", at + 1))
    EXPECT_EQ(0, run.err.compare(at, 17, "zvvideo: sigma 0 ")) << run.err.substr(at, run.err.find('\n', at) - at);
}

INSTANTIATE_TEST_SUITE_P(Pans, ZvvideoCleanPans,
                         ::testing::Values(CleanPanRow{"oneAcross", 1, 0}, CleanPanRow{"twoAcross", 2, 0},
                                           CleanPanRow{"threeAcross", 3, 0}, CleanPanRow{"fourAcross", 4, 0},
                                           CleanPanRow{"sixAcross", 6, 0}, CleanPanRow{"fiveDown", 0, 5}),
                         zvtest::ParamName());

// Clips of several shots, or of noise that changes: openings before noisy footage (black
// leaders, a clean title, a fade-in from black, a clean first shot, noise rising from
// nothing), a cut from a noisy shot to a clean one, and noise falling over the clip. The
// footage is the fur crop moving two pixels right and one down a frame with Gaussian noise of
// 15; the other shot the backdrop beside the model, clean. While the defaults measured the
// first three frames alone, every opening left the footage as it came, the clean shot after
// a noisy one was filtered at the noisy shot's noise, and falling noise was filtered at its
// first level to the end, smearing the frames whose noise had fallen below their input.
enum class Shots {
  Leader,      // `count` black frames, then the footage
  Title,       // three frames of a clean title, then the footage
  FadeIn,      // the footage, its first 8 frames faded in from black (the frames compared
               // are those whose filters read no faded frame)
  CleanFirst,  // 6 frames of the clean backdrop, then the footage
  Rising,      // the footage, its noise rising from none to 15 over its first 8 frames
  CutToClean,  // 6 frames of the footage with noise of 20, then 6 of the clean backdrop
  Falling,     // 12 frames of the footage, its noise falling from 20 to 3 over the first 6
};

struct NoiseShotRow {
  std::string name;
  std::string mode;
  Shots shots;
  int count;  // the leader's frames
};

constexpr int kFootage = 14;  // frames of footage in the openings

std::vector<RgbFrame> crops(const char* photo, int frames, int x0, int y0) {
  return zvvideo_test::panCrops(std::string(ZV_TEST_DATA_DIR) + "/" + photo, frames, 2, 1, x0, y0, kWidth, kHeight);
}

// RGB PSNR of frames first .. last - 1 taken together.
double pooledPsnr(const std::vector<RgbFrame>& a, const std::vector<RgbFrame>& b, std::size_t first, std::size_t last) {
  double sum = 0.0, count = 0.0;
  for (std::size_t k = first; k < last; ++k)
    for (std::size_t i = 0; i < a[k].samples.size(); ++i) {
      const double d = double(a[k].samples[i]) - double(b[k].samples[i]);
      sum += d * d;
      count += 1.0;
    }
  return sum == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * count / sum);
}

// A clean title: light bars, as lines of text, on a dark ground.
RgbFrame titleFrame() {
  RgbFrame f(kWidth, kHeight, 8);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool text = (y / 6) % 3 == 1 && y > 30 && y < 90 && x > 20 && x < 140 && (x / 5) % 4 != 3;
      for (int c = 0; c < 3; ++c) f.at(x, y, c) = std::uint16_t(text ? 230 : 24);
    }
  return f;
}

// The clip's frames through the mode at its defaults, from a lossless file; empty on failure.
std::vector<RgbFrame> filtered(const std::string& mode, const std::vector<RgbFrame>& clip, const std::string& folder,
                               const std::string& name, std::string* said) {
  const std::string path = folder + "/" + name + ".mkv";
  if (!zvvideo_test::encodeClip(path, clip)) return {};
  const auto run = zvtest::runCapturing({ZVVIDEO, mode, path, folder + "/" + name + "%d.png"}, folder);
  *said += run.err;
  if (run.exitCode != 0) return {};
  return zvvideo_test::pngFrames(folder, name, int(clip.size()));
}

class ZvvideoNoiseShots : public ::testing::TestWithParam<NoiseShotRow> {};

TEST_P(ZvvideoNoiseShots, EachShotIsFilteredAtItsOwnNoise) {
  const NoiseShotRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const std::vector<RgbFrame> fur = crops("chelsea.png", kFootage, 40, 60);
  const std::vector<RgbFrame> backdrop = crops("astronaut.png", 6, 300, 40);
  ASSERT_EQ(std::size_t(kFootage), fur.size());
  ASSERT_EQ(std::size_t(6), backdrop.size());
  const auto noisy = [](RgbFrame f, double sigma, unsigned seed) {
    if (sigma > 0.0) zvvideo::addGaussianNoise(f, sigma, seed);
    return f;
  };
  std::string said;
  if (row.shots == Shots::CutToClean) {
    std::vector<RgbFrame> clean(fur.begin(), fur.begin() + 6), clip;
    for (int k = 0; k < 6; ++k) clip.push_back(noisy(fur[std::size_t(k)], 20.0, unsigned(200 + k)));
    clean.insert(clean.end(), backdrop.begin(), backdrop.end());
    clip.insert(clip.end(), backdrop.begin(), backdrop.end());
    const std::vector<RgbFrame> out = filtered(row.mode, clip, folder.path, "cut", &said);
    ASSERT_EQ(clip.size(), out.size()) << said;
    EXPECT_GT(pooledPsnr(out, clean, 0, 6), pooledPsnr(clip, clean, 0, 6) + 1.0) << said;
    EXPECT_GE(pooledPsnr(out, clip, 6, 12), 44.0) << said;
    return;
  }
  if (row.shots == Shots::Falling) {
    std::vector<RgbFrame> clip;
    for (int k = 0; k < 12; ++k) clip.push_back(noisy(fur[std::size_t(k)], 20.0 - 17.0 * std::min(1.0, k / 6.0), unsigned(300 + k)));
    const std::vector<RgbFrame> out = filtered(row.mode, clip, folder.path, "falling", &said);
    ASSERT_EQ(clip.size(), out.size()) << said;
    EXPECT_GT(pooledPsnr(out, fur, 0, 6), pooledPsnr(clip, fur, 0, 6) + 1.0) << said;
    EXPECT_GE(pooledPsnr(out, fur, 6, 12), pooledPsnr(clip, fur, 6, 12)) << said;
    return;
  }
  // The footage alone, and behind its opening: the same noisy frames, the same gain.
  std::vector<RgbFrame> alone;
  for (int k = 0; k < kFootage; ++k) alone.push_back(noisy(fur[std::size_t(k)], 15.0, unsigned(100 + k)));
  std::vector<RgbFrame> clip, clean;
  std::size_t from = 0;  // the first frame of the clip compared with the footage alone
  switch (row.shots) {
    case Shots::Leader:
    case Shots::Title:
    case Shots::CleanFirst: {
      const std::vector<RgbFrame> opening =
          row.shots == Shots::Leader  ? std::vector<RgbFrame>(std::size_t(row.count), RgbFrame(kWidth, kHeight, 8))
          : row.shots == Shots::Title ? std::vector<RgbFrame>(3, titleFrame())
                                      : backdrop;
      clip = clean = opening;
      from = opening.size();
      clip.insert(clip.end(), alone.begin(), alone.end());
      clean.insert(clean.end(), fur.begin(), fur.end());
      break;
    }
    case Shots::FadeIn:
      clip = alone;
      clean = fur;
      for (std::size_t k = 0; k < 8; ++k)
        for (std::size_t i = 0; i < clip[k].samples.size(); ++i) {
          const double share = double(k + 1) / 9.0;
          clip[k].samples[i] = std::uint16_t(std::lround(clip[k].samples[i] * share));
          clean[k].samples[i] = std::uint16_t(std::lround(clean[k].samples[i] * share));
        }
      from = 10;
      break;
    case Shots::Rising:
      for (int k = 0; k < kFootage; ++k) clip.push_back(noisy(fur[std::size_t(k)], 15.0 * std::min(1.0, k / 8.0), unsigned(100 + k)));
      clean = fur;
      from = 8;
      break;
    default:
      FAIL();
  }
  const std::vector<RgbFrame> outAlone = filtered(row.mode, alone, folder.path, "alone", &said);
  const std::vector<RgbFrame> out = filtered(row.mode, clip, folder.path, "opening", &said);
  ASSERT_EQ(alone.size(), outAlone.size()) << said;
  ASSERT_EQ(clip.size(), out.size()) << said;
  const std::size_t skip = from - (clip.size() - alone.size());  // the footage's frames before `from`
  const double gainAlone = pooledPsnr(outAlone, fur, skip, alone.size()) - pooledPsnr(alone, fur, skip, alone.size());
  const double gain = pooledPsnr(out, clean, from, clip.size()) - pooledPsnr(clip, clean, from, clip.size());
  ASSERT_GT(gainAlone, 1.0) << said;
  EXPECT_GT(gain, gainAlone - 0.5) << "alone " << gainAlone << "\n" << said;
  // The opening itself is never made worse.
  if (from > 0 && row.shots != Shots::Rising && row.shots != Shots::FadeIn) {
    EXPECT_GE(pooledPsnr(out, clean, 0, from), pooledPsnr(clip, clean, 0, from)) << said;
  }
}

std::vector<NoiseShotRow> noiseShotRows() {
  struct Kind {
    const char* name;
    Shots shots;
    int count;
  };
  const Kind kinds[] = {{"leader2", Shots::Leader, 2},      {"leader4", Shots::Leader, 4},
                        {"title", Shots::Title, 3},         {"fadeIn", Shots::FadeIn, 8},
                        {"cleanFirst", Shots::CleanFirst, 6}, {"rising", Shots::Rising, 8},
                        {"cutToClean", Shots::CutToClean, 6}, {"falling", Shots::Falling, 12}};
  std::vector<NoiseShotRow> rows;
  for (const char* mode : {"tempfilt", "filter", "filter-argb"})
    for (const Kind& k : kinds) {
      std::string name = std::string(mode) + "_" + k.name;
      std::replace(name.begin(), name.end(), '-', '_');
      rows.push_back({name, mode, k.shots, k.count});
    }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Clips, ZvvideoNoiseShots, ::testing::ValuesIn(noiseShotRows()), zvtest::ParamName());

}  // namespace
