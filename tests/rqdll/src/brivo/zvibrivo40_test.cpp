// The adjustment engine library as its callers load it: exactly the expected C names
// are visible, loading runs the load routine (floating-point modes on the loading thread,
// first-revision settings), and each export answers through its plain name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "rqdll/src/brivo/zvibrivo40.h"
#include "tests/support/engine_library.h"
#include "zvutils/display_conversion.h"
#include "zvutils/host_formats.h"

namespace {

using zvtest::exportedNames;

TEST(Zvibrivo40Exports, ExactlyTheCInterface) {
  const std::set<std::string> expected = {
      "PSImage2QImage", "PSImageICC2QImage",    "zvSetupLib",  "setDebugTrace",
      "zvPreviewAutoLevel", "zvRGB2YCbCrAutoLevel", "psC1U8toU15", "psC1U15toU8",
      "zvHushelEstNoise", "zvKoblet", "zvBrivoRgb4", "zvBrivoRgb4View", "zvBrivoPrepassFree",
      "zvHushelHu3", "zvHushelFree"};
  EXPECT_EQ(exportedNames(ZV_ENGINE_LIBRARY), expected);
}

// Loads the library on its own thread; the load routine's modes belong to that thread.
constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;
using Zvibrivo40 = zvtest::EngineLibraryTest<kLibraryPath>;

TEST_F(Zvibrivo40, LoadingSetsFlushToZeroAndDenormalsAreZero) { expectLoadingSetTheFloatModes(); }

TEST_F(Zvibrivo40, EveryExportResolves) {
  ASSERT_NE(library_.handle, nullptr);
  for (const char* name : {"PSImage2QImage", "PSImageICC2QImage", "zvSetupLib", "setDebugTrace",
                           "zvPreviewAutoLevel", "zvRGB2YCbCrAutoLevel", "psC1U8toU15", "psC1U15toU8",
                           "zvHushelEstNoise", "zvKoblet", "zvBrivoRgb4", "zvBrivoRgb4View", "zvBrivoPrepassFree",
                           "zvHushelHu3", "zvHushelFree"})
    EXPECT_NE(dlsym(library_.handle, name), nullptr) << name;
  // Internal names stay hidden.
  for (const char* name : {"iccConvert", "iccConvertQImage", "setTrace", "progressReset", "ippStaticInit"})
    EXPECT_EQ(dlsym(library_.handle, name), nullptr) << name;
}

TEST_F(Zvibrivo40, SetupExportsAnswerZero) {
  ASSERT_NE(library_.handle, nullptr);
  auto setup = symbol<decltype(&zvSetupLib)>("zvSetupLib");
  auto debug = symbol<decltype(&setDebugTrace)>("setDebugTrace");
  EXPECT_EQ(setup(-1, nullptr), 0);
  EXPECT_EQ(setup(3, "/tmp"), 0);
  EXPECT_EQ(debug(3, nullptr), 0);
}

// The library installs the first revision: a profile that cannot be opened gives -2 and
// the unmanaged rows.
TEST_F(Zvibrivo40, DisplayExportsUseTheFirstRevision) {
  ASSERT_NE(library_.handle, nullptr);
  auto plain = symbol<decltype(&PSImage2QImage)>("PSImage2QImage");
  auto managed = symbol<decltype(&PSImageICC2QImage)>("PSImageICC2QImage");
  unsigned char rgb[6] = {10, 20, 30, 40, 50, 60};
  PSImage img{PS_RGB8, 0, rgb, 6, 2, 1, 0};
  unsigned char shown[8] = {}, managedRows[8] = {};
  ASSERT_EQ(plain(&img, shown, 8, 2, 1, 1.0f), 1);
  EXPECT_EQ(std::vector<unsigned char>(shown, shown + 8),
            (std::vector<unsigned char>{30, 20, 10, 255, 60, 50, 40, 255}));
  const std::vector<unsigned char> garbage(200, 0x44);
  const IccProfilePair icc{garbage.data(), int(garbage.size()), 0, nullptr, 0, 0};
  EXPECT_EQ(managed(&icc, &img, managedRows, 8, 2, 1, 1.0f), -2);
  EXPECT_EQ(std::vector<unsigned char>(managedRows, managedRows + 8),
            std::vector<unsigned char>(shown, shown + 8));
  img.type = PS_GRAY8;
  EXPECT_EQ(plain(&img, shown, 8, 2, 1, 1.0f), -3);
  EXPECT_EQ(managed(&icc, &img, shown, 8, 2, 1, 1.0f), -3);
}

TEST_F(Zvibrivo40, AutoLevelAndPlaneExports) {
  ASSERT_NE(library_.handle, nullptr);
  auto level = symbol<decltype(&zvPreviewAutoLevel)>("zvPreviewAutoLevel");
  auto modes = symbol<decltype(&zvRGB2YCbCrAutoLevel)>("zvRGB2YCbCrAutoLevel");
  auto up = symbol<decltype(&psC1U8toU15)>("psC1U8toU15");
  auto down = symbol<decltype(&psC1U15toU8)>("psC1U15toU8");
  unsigned char rgb[6] = {64, 32, 10, 64, 32, 10};
  EXPECT_EQ(level(rgb, 6, 2, 1, 128.0f), 1);
  EXPECT_EQ(rgb[0], 120);  // g = 15: 64 * 15 / 8
  EXPECT_EQ(modes(rgb, 6, 2, 1, 5, 10), 0);
  EXPECT_EQ(modes(rgb, 6, 2, 1, 1, 0), 1);
  EXPECT_TRUE(rgb[0] == rgb[1] && rgb[1] == rgb[2]);
  const unsigned char plane[2] = {255, 1};
  unsigned short wide[2] = {};
  unsigned char back[2] = {};
  EXPECT_EQ(up(plane, 2, 2, 1, wide, 4), 1);
  EXPECT_EQ(wide[0], 32640);
  EXPECT_EQ(down(wide, 4, 2, 1, back, 2), 1);
  EXPECT_EQ(back[0], 254);
}

}  // namespace

namespace {

// After its last handle is closed the library stays mapped: its OpenMP workers, started
// by a parallel export, must never find their code gone.
TEST(Zvibrivo40Unload, StaysMappedAfterTheLastClose) {
  void* handle = dlopen(ZV_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto plain = reinterpret_cast<decltype(&PSImage2QImage)>(dlsym(handle, "PSImage2QImage"));
  ASSERT_NE(plain, nullptr);
  std::vector<unsigned char> rgb(256 * 3 * 64, 7), shown(256 * 4 * 64);
  PSImage img{PS_RGB8, 0, rgb.data(), 256 * 3, 256, 64, 0};
  ASSERT_EQ(plain(&img, shown.data(), 256 * 4, 256, 64, 1.0f), 1);
  dlclose(handle);
  EXPECT_NE(dlopen(ZV_ENGINE_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// The handle export answers a pointer that is not one of its handles without reading it.
TEST_F(Zvibrivo40, HandleFreeRefusesForeignPointers) {
  ASSERT_NE(library_.handle, nullptr);
  auto freeHandle = symbol<decltype(&zvHushelFree)>("zvHushelFree");
  ASSERT_NE(freeHandle, nullptr);
  EXPECT_EQ(freeHandle(nullptr), 1);
  unsigned char record[64] = {0x00, 0x33, 0x00, 0x00};  // starts like a handle
  // A record that only looks like a handle, passed as one: the export must check it.
  EXPECT_EQ(freeHandle(reinterpret_cast<Hu3Handle*>(record)), -3);
  EXPECT_EQ(record[1], 0x33);
}

}  // namespace

