// The noise-reduction engine library as its callers load it: exactly its export list is
// visible, no Qt library is needed, loading runs the second revision's load routine
// (floating-point modes on the loading thread, second-revision display results), and the
// exports (plane converters, set-up, display, auto-level) answer through their plain names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "rqdll/src/hushel/zvihushel41.h"
#include "tests/support/engine_library.h"
#include "testkit/png_rgb.h"
#include "tests/support/param_names.h"
#include "zvutils/display_conversion.h"
#include "zvutils/host_formats.h"

namespace {


const std::set<std::string>& exportList() {
  static const std::set<std::string> names = {
      "psC1U8toU15",        "psC1U15toU8",          "zvSetupLib",          "setDebugTrace",
      "PSImage2QImage",     "PSImageICC2QImage",    "zvPreviewAutoLevel",  "zvRGBAutoLevel",
      "zvRGB2YCbCrAutoLevel", "zvRGB2GDbDrAutoLevel", "zvHu4NoiseEst",   "zvHushelHu4"};
  return names;
}

TEST(Zvihushel41Exports, ExactlyTheExportList) {
  EXPECT_EQ(zvtest::exportedNames(ZV_ENGINE_LIBRARY), exportList());
}

// The library carries the multi-scale denoiser's handle interface for itself only: none
// of its five entry points is exported, under any name or namespace.
TEST(Zvihushel41Exports, HandleInterfaceStaysInternal) {
  for (const std::string& exported : zvtest::exportedNames(ZV_ENGINE_LIBRARY))
    for (const char* name : {"zvHushelEstNoise", "hu3GetHandle", "zvHushelFree", "hu3ProcBlock", "zvHushelHu3"})
      EXPECT_EQ(exported.find(name), std::string::npos) << exported;
}

TEST(Zvihushel41Exports, NeedsNoQtLibrary) {
  const std::set<std::string> needed = zvtest::neededLibraries(ZV_ENGINE_LIBRARY);
  ASSERT_FALSE(needed.empty());
  for (const std::string& name : needed) EXPECT_EQ(name.find("Qt"), std::string::npos) << name;
}

constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;
using Zvihushel41 = zvtest::EngineLibraryTest<kLibraryPath>;

TEST_F(Zvihushel41, LoadingSetsFlushToZeroAndDenormalsAreZero) { expectLoadingSetTheFloatModes(); }

TEST_F(Zvihushel41, EveryExportResolvesAndInternalsStayHidden) {
  ASSERT_NE(library_.handle, nullptr);
  for (const std::string& name : exportList())
    EXPECT_NE(dlsym(library_.handle, name.c_str()), nullptr) << name;
  for (const char* name : {"setTrace", "progressKick", "planTilesPx", "ippStaticInit", "iccConvert",
                           "iccConvertQImage", "chromaAutoGain"})
    EXPECT_EQ(dlsym(library_.handle, name), nullptr) << name;
}

struct SetupCase {
  const char* name;
  int mask;
  const char* folder;
};

class Zvihushel41Setup : public Zvihushel41, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(Zvihushel41Setup, AnswersZero) {
  ASSERT_NE(library_.handle, nullptr);
  const SetupCase& c = GetParam();
  EXPECT_EQ(symbol<decltype(&zvSetupLib)>("zvSetupLib")(c.mask, c.folder), 0);
  EXPECT_EQ(symbol<decltype(&setDebugTrace)>("setDebugTrace")(c.mask, c.folder), 0);
}

INSTANTIATE_TEST_SUITE_P(Masks, Zvihushel41Setup,
                         ::testing::Values(SetupCase{"negative", -1, "traces"},
                                           SetupCase{"one", 1, "traces"},
                                           SetupCase{"oneNoFolder", 1, nullptr}),
    zvtest::ParamName());

// The green plane of a photograph, through the loaded library and through the base the
// test is linked with: the same samples both ways.
TEST_F(Zvihushel41, ConvertersGiveTheBaseSamplesOnAPhotograph) {
  ASSERT_NE(library_.handle, nullptr);
  const RgbImage photo = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
  ASSERT_GT(photo.width, 0);
  const int w = photo.width, h = photo.height;
  const int rows8 = w + 5, rows16 = 2 * w + 6;  // padded rows, even on the 16-bit side
  std::vector<unsigned char> plane(std::size_t(rows8) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane[std::size_t(y) * rows8 + x] = photo.row(y)[3 * x + 1];

  using Up = decltype(&psC1U8toU15);
  using Down = decltype(&psC1U15toU8);
  const Up up = symbol<Up>("psC1U8toU15");
  const Down down = symbol<Down>("psC1U15toU8");
  ASSERT_TRUE(up && down);

  std::vector<unsigned short> wideLib(std::size_t(rows16 / 2) * h, 1), wideBase(wideLib);
  ASSERT_EQ(up(plane.data(), rows8, w, h, wideLib.data(), rows16), 1);
  ASSERT_EQ(psC1U8toU15(plane.data(), rows8, w, h, wideBase.data(), rows16), 1);
  EXPECT_EQ(wideLib, wideBase);

  // Back down from 15-bit samples between the 8-bit levels, so that rounding ties occur.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) wideBase[std::size_t(y) * (rows16 / 2) + x] += (x + 3 * y) % 128;
  std::vector<unsigned char> narrowLib(std::size_t(rows8) * h, 2), narrowBase(narrowLib);
  ASSERT_EQ(down(wideBase.data(), rows16, w, h, narrowLib.data(), rows8), 1);
  ASSERT_EQ(psC1U15toU8(wideBase.data(), rows16, w, h, narrowBase.data(), rows8), 1);
  EXPECT_EQ(narrowLib, narrowBase);
}

TEST_F(Zvihushel41, ConvertersRefuseOddSixteenBitStrides) {
  ASSERT_NE(library_.handle, nullptr);
  using Down = decltype(&psC1U15toU8);
  std::vector<unsigned short> wide(64, 32768);
  std::vector<unsigned char> narrow(64, 9);
  EXPECT_EQ(symbol<Down>("psC1U15toU8")(wide.data(), 9, 4, 2, narrow.data(), 4), 0);
  for (unsigned char v : narrow) ASSERT_EQ(v, 9);
}

// ---- display and auto-level exports -------------------------------------------------

using Display = decltype(&PSImage2QImage);
using DisplayIcc = decltype(&PSImageICC2QImage);
using Views = decltype(&zvRGBAutoLevel);

TEST_F(Zvihushel41, DisplayMapsSixteenBitSamplesAndRefusesGrey) {
  ASSERT_NE(library_.handle, nullptr);
  const Display plain = symbol<Display>("PSImage2QImage");
  const unsigned short rgb[6] = {0, 32639, 32640, 32768, 32768, 0};
  PSImage img{PS_RGB16, 0, const_cast<unsigned short*>(rgb), 12, 2, 1, 0};
  unsigned char shown[8] = {};
  ASSERT_EQ(plain(&img, shown, 8, 2, 1, 1.0f), 1);
  EXPECT_EQ(std::vector<unsigned char>(shown, shown + 8),
            (std::vector<unsigned char>{255, 254, 0, 255, 0, 255, 255, 255}));
  for (int grey : {PS_GRAY8, PS_GRAY16}) {
    img.type = grey;
    EXPECT_EQ(plain(&img, shown, 8, 2, 1, 1.0f), -3);
  }
}

// The second revision: no profiles give the plain pixels and 1; a profile that cannot be
// opened gives 0 with the unmanaged rows written.
TEST_F(Zvihushel41, ManagedDisplayUsesTheSecondRevision) {
  ASSERT_NE(library_.handle, nullptr);
  const Display plain = symbol<Display>("PSImage2QImage");
  const DisplayIcc managed = symbol<DisplayIcc>("PSImageICC2QImage");
  unsigned char rgb[6] = {10, 20, 30, 40, 50, 60};
  PSImage img{PS_RGB8, 0, rgb, 6, 2, 1, 0};
  unsigned char shown[8] = {}, unmanaged[8] = {}, failed[8] = {};
  ASSERT_EQ(plain(&img, shown, 8, 2, 1, 1.0f), 1);
  const IccProfilePair none{nullptr, 0, 0, nullptr, 0, 0};
  EXPECT_EQ(managed(&none, &img, unmanaged, 8, 2, 1, 1.0f), 1);
  EXPECT_EQ(std::vector<unsigned char>(unmanaged, unmanaged + 8), std::vector<unsigned char>(shown, shown + 8));
  const std::vector<unsigned char> garbage(200, 0x44);
  const IccProfilePair broken{garbage.data(), int(garbage.size()), 0, nullptr, 0, 0};
  EXPECT_EQ(managed(&broken, &img, failed, 8, 2, 1, 1.0f), 0);
  EXPECT_EQ(std::vector<unsigned char>(failed, failed + 8), std::vector<unsigned char>(shown, shown + 8));
}

TEST_F(Zvihushel41, AutoLevelExports) {
  ASSERT_NE(library_.handle, nullptr);
  auto level = symbol<decltype(&zvPreviewAutoLevel)>("zvPreviewAutoLevel");
  const Views channel = symbol<Views>("zvRGBAutoLevel");
  const Views ycbcr = symbol<Views>("zvRGB2YCbCrAutoLevel");
  const Views gdbdr = symbol<Views>("zvRGB2GDbDrAutoLevel");
  unsigned char grey[6] = {50, 50, 50, 50, 50, 50};
  EXPECT_EQ(level(grey, 6, 2, 1, 100.0f), 1);
  EXPECT_EQ(grey[0], 94);
  unsigned char green[6] = {0, 255, 0, 0, 255, 0};
  EXPECT_EQ(channel(green, 6, 2, 1, 5, 0), 0);
  EXPECT_EQ(green[1], 255);
  EXPECT_EQ(channel(green, 6, 2, 1, 2, 0), 1);
  EXPECT_EQ(std::vector<unsigned char>(green, green + 6), std::vector<unsigned char>(6, 255));
  unsigned char neutral[6] = {90, 90, 90, 90, 90, 90};
  EXPECT_EQ(gdbdr(neutral, 6, 2, 1, 5, 0), 0);
  EXPECT_EQ(gdbdr(neutral, 6, 2, 1, 3, 0), 1);
  EXPECT_EQ(std::vector<unsigned char>(neutral, neutral + 6), std::vector<unsigned char>(6, 128));
  unsigned char colour[6] = {200, 30, 90, 200, 30, 90};
  EXPECT_EQ(ycbcr(colour, 6, 2, 1, 5, 0), 0);
  EXPECT_EQ(ycbcr(colour, 6, 2, 1, 1, 0), 1);
  EXPECT_TRUE(colour[0] == colour[1] && colour[1] == colour[2] && colour[0] != 200);
}

// The noise estimate answers through its plain name: a photograph is measured, an image
// under 148 pixels wide is refused with the defaults.
TEST_F(Zvihushel41, NoiseEstimateExport) {
  ASSERT_NE(library_.handle, nullptr);
  using Estimate = decltype(&zvHu4NoiseEst);
  const Estimate estimate = symbol<Estimate>("zvHu4NoiseEst");
  ASSERT_NE(estimate, nullptr);
  RgbImage photo = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
  ASSERT_GT(photo.width, 0);
  PSImage img{PS_RGB8, 0, photo.rgb.data(), 3 * photo.width, photo.width, photo.height, 0};
  Hu4NoiseEstimate out{};
  EXPECT_EQ(estimate(&img, &out), 1);
  EXPECT_GT(out.sigmaY, 0.0f);
  EXPECT_EQ(out.tableBlend, 0.3f);
  img.width = 147;
  EXPECT_EQ(estimate(&img, &out), 0);
  EXPECT_EQ(out.sigmaY, 1e-5f);
  EXPECT_EQ(out.tableBlend, 0.3f);
}

}  // namespace
