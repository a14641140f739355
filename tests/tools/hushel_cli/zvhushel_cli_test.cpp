// zvhushel_cli run end to end: the estimate of a photograph on one line (more noise, a
// larger luma level), noise added at either depth in PNG and TIFF, reproducibly; bad
// input gives an error and no file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "imageio/host_image.h"
#include "testkit/hot_pixels.h"
#include "testkit/star_field.h"

namespace {

class HushelCli : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zvhushel_cli_test_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Exit status; *out receives the program's standard output.
  static int run(const std::string& arguments, std::string* out = nullptr) {
    const std::string cmd = std::string(ZVHUSHEL_CLI) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    const int status = pclose(pipe);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string photo(const char* name) { return std::string(ZV_TEST_DATA_DIR) + "/" + name; }

  static std::vector<double> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
  }

  std::filesystem::path dir_;
};

TEST_F(HushelCli, EstimatePrintsSixNumbersThatFollowTheNoise) {
  std::string clean, noisy;
  ASSERT_EQ(run("--add-noise 20 --seed 3 " + photo("astronaut.png") + " " + path("noisy.png")), 0);
  ASSERT_EQ(run("--estimate " + photo("astronaut.png"), &clean), 0);
  ASSERT_EQ(run("--estimate " + path("noisy.png"), &noisy), 0);
  EXPECT_EQ(std::count(clean.begin(), clean.end(), '\n'), 1);
  const std::vector<double> a = numbers(clean), b = numbers(noisy);
  ASSERT_EQ(a.size(), 6u) << clean;
  ASSERT_EQ(b.size(), 6u) << noisy;
  EXPECT_GT(b[0], a[0]);
  EXPECT_FLOAT_EQ(float(a[5]), 0.3f);
}

struct NoiseCase {
  const char* name;
  const char* input;
  const char* output;
  int bytesPerChannel;
};

class HushelCliNoise : public HushelCli, public ::testing::WithParamInterface<NoiseCase> {};

TEST_P(HushelCliNoise, KeepsSizeAndDepthAndIsReproducible) {
  const NoiseCase& c = GetParam();
  const std::string first = path(std::string("a_") + c.output), second = path(std::string("b_") + c.output),
                    other = path(std::string("c_") + c.output);
  ASSERT_EQ(run("--add-noise 10 --seed 9 " + photo(c.input) + " " + first), 0);
  ASSERT_EQ(run("--seed 9 --add-noise 10 " + photo(c.input) + " " + second), 0);
  ASSERT_EQ(run("--add-noise 10 --seed 10 " + photo(c.input) + " " + other), 0);
  zvhost::HostImage src, a, b, d;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(photo(c.input), &src, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(first, &a, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(second, &b, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(other, &d, &error)) << error;
  EXPECT_EQ(a.width, src.width);
  EXPECT_EQ(a.height, src.height);
  EXPECT_EQ(a.bytesPerChannel, c.bytesPerChannel);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_NE(a.pixels, d.pixels);
  EXPECT_NE(a.pixels, src.pixels);
  // Sigma 10 of 255: the samples move by about 10 / 255 of full scale.
  const double scale = c.bytesPerChannel == 2 ? 32768.0 / 255.0 : 1.0;
  double sum2 = 0;
  long n = 0;
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      for (int k = 0; k < 3; ++k) {
        const double v = src.sample(x, y, k) / scale;
        if (v < 40 || v > 215) continue;  // away from the clipping
        const double diff = (double(a.sample(x, y, k)) - src.sample(x, y, k)) / scale;
        sum2 += diff * diff;
        ++n;
      }
  EXPECT_NEAR(std::sqrt(sum2 / double(n)), 10.0, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Files, HushelCliNoise,
                         ::testing::Values(NoiseCase{"png8", "chelsea.png", "out.png", 1},
                                           NoiseCase{"png16ToTiff", "chelsea-16.png", "out.tif", 2}),
                         zvtest::ParamName());

struct DenoiseCase {
  const char* name;
  const char* input;
  int sigma;
  double floorDb;
  bool starry = false;  // the photograph at half its levels with a star every 20 pixels (Gaussian
                        //   spots of 0.6 to 1.3 pixels in ten colours): a star-rich photograph
  bool hot = false;     // hot pixels laid over the noisy photograph, every channel 120 levels up
};

class HushelCliDenoise : public HushelCli, public ::testing::WithParamInterface<DenoiseCase> {};

// A photograph with noise added, denoised with the defaults: the PSNR against the clean
// photograph that --reference prints rises, the export's own time follows on a line of its
// own; the output keeps the input's size and depth.
TEST_P(HushelCliDenoise, RaisesThePsnr) {
  const DenoiseCase& c = GetParam();
  const std::string noisy = path("noisy.png"), out = path("out.png");
  std::string clean = photo(c.input), error;
  if (c.starry) {
    zvhost::HostImage base;
    ASSERT_TRUE(zvhost::readImage(clean, &base, &error)) << error;
    zvtest::StarFieldSettings stars;
    stars.size = 0;
    stars.spacing = 20;
    clean = path("starry.png");
    ASSERT_TRUE(zvhost::writeImage(clean, zvtest::drawStarsOverPhoto(base, 0.5, stars).image, &error)) << error;
  }
  ASSERT_EQ(run("--add-noise " + std::to_string(c.sigma) + " --seed 4 " + clean + " " + noisy), 0);
  if (c.hot) {
    zvhost::HostImage image;
    ASSERT_TRUE(zvhost::readImage(noisy, &image, &error)) << error;
    zvtest::addHotPixels(image);
    ASSERT_TRUE(zvhost::writeImage(noisy, image, &error)) << error;
  }
  std::string printed;
  ASSERT_EQ(run("--reference " + clean + " " + noisy + " " + out, &printed), 0);
  ASSERT_EQ(printed.rfind("psnr ", 0), 0u) << printed;
  const std::vector<double> db = numbers(printed.substr(5));
  ASSERT_EQ(db.size(), 2u) << printed;
  std::printf("[ measured ] %s: %.2f dB -> %.2f dB (gain %.2f dB)\n", c.name, db[0], db[1], db[1] - db[0]);
  EXPECT_GT(db[1] - db[0], c.floorDb);
  const std::size_t timed = printed.find("\nzvHushelHu4: ");
  ASSERT_NE(timed, std::string::npos) << printed;
  EXPECT_GE(std::stod(printed.substr(timed + 14)), 0.0) << printed;
  zvhost::HostImage src, result;
  ASSERT_TRUE(zvhost::readImage(clean, &src, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(out, &result, &error)) << error;
  EXPECT_EQ(result.width, src.width);
  EXPECT_EQ(result.height, src.height);
  EXPECT_EQ(result.bytesPerChannel, src.bytesPerChannel);
}

// Floors about 0.3 dB under the measured gains (noise levels from the quietest blocks). On
// light noise the chroma stage at a fixed 0.02 lost chelsea 1.8 dB at sigma 2 and left
// 3.5 / 2.4 dB at sigma 5. On the star-rich photographs the point stage took back too few
// of the points the engine spread on light noise, measuring the engine's change against the
// photograph's own grain: chelsea gained 2.18 dB at sigma 2 and 5.37 at sigma 5, astronaut
// 1.11 at sigma 2 (now 2.90, 5.67 and 1.59). Hot pixels over the noisy photographs, which
// the point stage took back as one-pixel stars, left chelsea 7.76 dB at sigma 15 and 10.00
// at sigma 25, astronaut 5.04 at sigma 10 (now 8.50, 10.60 and 5.78).
INSTANTIATE_TEST_SUITE_P(Files, HushelCliDenoise,
                         ::testing::Values(DenoiseCase{"png8sigma2", "chelsea.png", 2, 1.2},
                                           DenoiseCase{"png8sigma5", "chelsea.png", 5, 4.6},
                                           DenoiseCase{"astronautPng8sigma5", "astronaut.png", 5, 2.9},
                                           DenoiseCase{"png8sigma10", "chelsea.png", 10, 6.4},
                                           DenoiseCase{"png8sigma25", "chelsea.png", 25, 10.2},
                                           DenoiseCase{"png16sigma10", "chelsea-16.png", 10, 6.4},
                                           DenoiseCase{"png16sigma25", "chelsea-16.png", 25, 10.2},
                                           DenoiseCase{"astronautPng8sigma10", "astronaut.png", 10, 5.0},
                                           DenoiseCase{"astronautPng8sigma25", "astronaut.png", 25, 8.8},
                                           DenoiseCase{"astronautTiff16sigma10", "astronaut-16.tif", 10, 5.0},
                                           DenoiseCase{"astronautTiff16sigma25", "astronaut-16.tif", 25, 8.8},
                                           DenoiseCase{"starryChelseaSigma2", "chelsea.png", 2, 2.6, true},
                                           DenoiseCase{"starryAstronautSigma2", "astronaut.png", 2, 1.35, true},
                                           DenoiseCase{"starryChelseaSigma5", "chelsea.png", 5, 5.5, true},
                                           DenoiseCase{"hotChelseaSigma15", "chelsea.png", 15, 8.2, false, true},
                                           DenoiseCase{"hotChelseaSigma25", "chelsea.png", 25, 10.35, false, true},
                                           DenoiseCase{"hotAstronautSigma10", "astronaut.png", 10, 5.5, false, true}),
                         zvtest::ParamName());

// A star field: small bright points of five colours (1 to 9 pixels) on a sky of one level,
// with light noise (sigma 5). The defaults must not leave it worse than its noisy input,
// and the stars keep their colour (a chroma median takes it with the noise). On black the
// noise is cut off at 0 in half the samples, which no block away from clipping escapes.
struct StarFieldCase {
  const char* name;
  unsigned char sky;
  double minimumGain;  // dB
};

class HushelCliStarField : public HushelCli, public ::testing::WithParamInterface<StarFieldCase> {};

TEST_P(HushelCliStarField, KeepsItsColouredStarsAndGetsNoWorse) {
  zvhost::HostImage sky;
  sky.width = sky.height = 256;
  sky.pixels.assign(std::size_t(256) * 256 * 3, GetParam().sky);
  const unsigned char colours[5][3] = {{255, 80, 60}, {80, 140, 255}, {255, 220, 90}, {120, 255, 140}, {255, 255, 255}};
  std::vector<std::size_t> coloured;  // pixel offsets of the stars that have a colour
  unsigned state = 3;
  auto next = [&state](unsigned n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int i = 0; i < 120; ++i) {
    const int cx = 4 + int(next(248)), cy = 4 + int(next(248)), radius = int(next(2));
    const unsigned char* c = colours[i % 5];
    for (int y = cy - radius; y <= cy + radius; ++y)
      for (int x = cx - radius; x <= cx + radius; ++x) {
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
        const std::size_t at = (std::size_t(y) * 256 + x) * 3;
        std::copy(c, c + 3, sky.pixels.begin() + at);
        if (i % 5 != 4) coloured.push_back(at);
      }
  }
  std::string error;
  const std::string clean = path("sky.png"), noisy = path("noisy.png"), out = path("out.png");
  ASSERT_TRUE(zvhost::writeImage(clean, sky, &error)) << error;
  ASSERT_EQ(run("--add-noise 5 --seed 2 " + clean + " " + noisy), 0);
  std::string printed;
  ASSERT_EQ(run("--reference " + clean + " " + noisy + " " + out, &printed), 0);
  ASSERT_EQ(printed.rfind("psnr ", 0), 0u) << printed;
  const std::vector<double> db = numbers(printed.substr(5));
  ASSERT_EQ(db.size(), 2u) << printed;
  zvhost::HostImage result;
  ASSERT_TRUE(zvhost::readImage(out, &result, &error)) << error;
  auto meanChroma = [&coloured](const zvhost::HostImage& image) {
    double sum = 0;
    for (std::size_t at : coloured) {
      const std::uint8_t* p = image.pixels.data() + at;
      sum += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    }
    return sum / double(coloured.size());
  };
  const double chromaBefore = meanChroma(sky), chromaAfter = meanChroma(result);
  std::printf("[ measured ] star field: %.2f dB -> %.2f dB; stars' chroma %.1f -> %.1f\n", db[0], db[1],
              chromaBefore, chromaAfter);
  EXPECT_GT(db[1], db[0] + GetParam().minimumGain);
  EXPECT_GT(chromaAfter, 0.75 * chromaBefore);
}

// Measured: black 37.1 -> 39.1 dB, chroma 162 -> 164 (the noise read 0.41 of full scale
// and gave 25.9 dB while the cells of clipped samples were left out on a sky without
// eligible blocks); level 16 34.1 -> 41.5 dB, chroma 162 -> 163 (with the median at 1 and
// the chroma stage at 0.02: 34.8 dB, chroma 26).
INSTANTIATE_TEST_SUITE_P(Skies, HushelCliStarField,
                         ::testing::Values(StarFieldCase{"black", 0, 1.0}, StarFieldCase{"nightSky", 16, 3.0}),
                         zvtest::ParamName());

TEST_F(HushelCli, SigmaZeroLeavesThePicture) {
  ASSERT_EQ(run("--add-noise 0 " + photo("chelsea.png") + " " + path("same.png")), 0);
  zvhost::HostImage src, out;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(photo("chelsea.png"), &src, &error));
  ASSERT_TRUE(zvhost::readImage(path("same.png"), &out, &error));
  EXPECT_EQ(src.pixels, out.pixels);
}

TEST_F(HushelCli, BadInputGivesAnErrorAndNoFile) {
  EXPECT_EQ(run("--add-noise 5 " + path("missing.png") + " " + path("out.png")), 2);
  EXPECT_FALSE(std::filesystem::exists(path("out.png")));
  EXPECT_EQ(run("--estimate " + path("missing.png")), 2);
  EXPECT_EQ(run("--add-noise -5 " + photo("chelsea.png") + " " + path("out.png")), 2);
  EXPECT_FALSE(std::filesystem::exists(path("out.png")));
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run(path("missing.png") + " " + path("out.png")), 2);
  EXPECT_FALSE(std::filesystem::exists(path("out.png")));
  std::string help;
  EXPECT_EQ(run("--help", &help), 0);
  EXPECT_NE(help.find("--estimate IN"), std::string::npos);
}

TEST_F(HushelCli, TooSmallToEstimate) {
  zvhost::HostImage small;
  small.allocate(100, 200, 1);
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(path("small.png"), small, &error)) << error;
  std::string out;
  EXPECT_EQ(run("--estimate " + path("small.png"), &out), 2);
  EXPECT_TRUE(out.empty());
}

}  // namespace
