// The JPEG-artefact engine library as a caller loads it: exactly its C names are
// visible, no Qt library is needed, loading runs the load routine (floating-point modes
// on the loading thread), and each filter answers through its plain name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "rqdll/src/koblet/zvikoblet40.h"
#include "tests/support/engine_library.h"
#include "zvutils/host_formats.h"

namespace {

using zvtest::kDenormalsAreZero;
using zvtest::kFlushToZero;

// Checks the built library from outside, first its exported names and needed libraries, then its
// behaviour once loaded. The fixture loads it once for its tests, which share the handle and the
// floating-point modes recorded around that load. The name sets are compared for equality, so an
// extra export fails as surely as a missing one.
TEST(Zvikoblet40Exports, ExactlyTheCInterface) {
  const std::set<std::string> expected = {"PSImage2QImage",     "PSImageICC2QImage",    "zvSetupLib",
                                          "setDebugTrace",      "zvPreviewAutoLevel",   "zvRGB2YCbCrAutoLevel",
                                          "psC1U8toU15",        "psC1U15toU8",          "zvKobletRGB3",
                                          "zvEnhJpegRGB"};
  EXPECT_EQ(zvtest::exportedNames(ZV_ENGINE_LIBRARY), expected);
}

TEST(Zvikoblet40Exports, NeedsNoQtLibrary) {
  const std::set<std::string> needed = zvtest::neededLibraries(ZV_ENGINE_LIBRARY);
  // An empty list would let the loop below pass without checking a single name.
  ASSERT_FALSE(needed.empty());
  for (const std::string& name : needed) EXPECT_EQ(name.find("Qt"), std::string::npos) << name;
}

using KobletFn = decltype(&zvKobletRGB3);
using EnhJpegFn = decltype(&zvEnhJpegRGB);

class Zvikoblet40 : public ::testing::Test {
protected:
  // One load serves the whole suite, because opening a library that is already loaded does not run
  // its load routine again.
  static void SetUpTestSuite() { library_.load(ZV_ENGINE_LIBRARY); }
  static void TearDownTestSuite() { library_.close(); }
  static inline zvtest::LoadedLibrary library_;
};

TEST_F(Zvikoblet40, LoadingSetsFlushToZeroAndDenormalsAreZero) {
  ASSERT_NE(library_.handle, nullptr) << dlerror();
  // Both modes must be off beforehand, or finding them on afterwards would not show that loading
  // set them.
  EXPECT_EQ(library_.modesBefore & (kFlushToZero | kDenormalsAreZero), 0u);
  EXPECT_EQ(library_.modesAfter & kFlushToZero, kFlushToZero);
  EXPECT_EQ(library_.modesAfter & kDenormalsAreZero, kDenormalsAreZero);
}

TEST_F(Zvikoblet40, FiltersRunAndRefuseThroughTheirNames) {
  ASSERT_NE(library_.handle, nullptr) << dlerror();
  auto koblet = library_.symbol<KobletFn>("zvKobletRGB3");
  auto enh = library_.symbol<EnhJpegFn>("zvEnhJpegRGB");
  ASSERT_NE(koblet, nullptr);
  ASSERT_NE(enh, nullptr);
  const int w = 40, h = 30;
  std::vector<unsigned char> src(w * h * 3), dst(w * h * 3, 0);
  // Steps of 37 modulo the prime 251 give 0, 37, ..., 222, 8, so neighbouring samples differ and
  // the pattern repeats only after 251 bytes, not with each 120-byte row.
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = (unsigned char)((i * 37) % 251);
  // Members not set below stay zero, including the progress callback, so the filters run without
  // reporting.
  PSJob job{};
  job.type = PS_RGB8;
  job.src = src.data();
  job.srcRowBytes = 3 * w;
  job.dst = dst.data();
  job.dstRowBytes = 3 * w;
  job.width = w;
  job.height = h;
  EXPECT_EQ(koblet(&job, 0.5f, 1.5f, 1.0f, 2.0f, 0.3f), 1);
  EXPECT_EQ(enh(&job, 0.5f, 2, 0.02f, 0.2f, 1.2f, 1.0f, 1.5f, 0.05f, 0.03f, 0.03f, 0.2f, 1.2f, 0.01f, 1.1f, 0.3f), 1);
  EXPECT_EQ(koblet(nullptr, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f), -1);
  // The job has just been accepted as RGB, so its type is the only thing in it that can cause the
  // refusal.
  job.type = PS_GRAY8;
  EXPECT_EQ(enh(&job, 0.5f, 2, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f), -1);
}

}  // namespace
