// The masking engine library as its callers load it: exactly the names of its export map
// are visible, loading installs the second revision and guarded images as the library's
// allocation default (while the adjustment library loaded beside it keeps the first
// revision and plain images), sets the loading thread's floating-point modes, carries the
// base's tilers, and the set-up exports answer through their plain names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/engine_library.h"
#include "tests/support/param_names.h"
#include "zvutils/base_revision.h"

namespace {

using zvtest::kDenormalsAreZero;
using zvtest::kFlushToZero;

TEST(Zvimatuk20Exports, ExactlyTheNamesOfTheExportMap) {
  const std::set<std::string> map = zvtest::exportMapNames(ZV_ENGINE_EXPORT_MAP);
  ASSERT_FALSE(map.empty());
  EXPECT_EQ(zvtest::exportedNames(ZV_ENGINE_LIBRARY), map);
}

class Zvimatuk20 : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    library_.load(ZV_ENGINE_LIBRARY);
    adjustment_.load(ZV_ADJUSTMENT_LIBRARY);
  }
  static void TearDownTestSuite() {
    adjustment_.close();
    library_.close();
  }
  using SettingsFn = zv::BaseSettings& (*)();
  static inline zvtest::LoadedLibrary library_;
  static inline zvtest::LoadedLibrary adjustment_;
};

bool sameRevision(const zv::BaseRevision& a, const zv::BaseRevision& b) {
  return a.iccOrder == b.iccOrder && a.iccSetupFailureResult == b.iccSetupFailureResult &&
         a.gaussThresholdInDouble == b.gaussThresholdInDouble &&
         a.yccInverseROffset == b.yccInverseROffset;
}

TEST_F(Zvimatuk20, LoadsWithTheSecondRevisionAndGuardedImages) {
  ASSERT_NE(library_.handle, nullptr) << dlerror();
  auto settings = library_.hidden<SettingsFn>("zv::baseSettings()");
  ASSERT_NE(settings, nullptr) << "the library file has no symbol table";
  EXPECT_TRUE(sameRevision(settings().revision, zv::kBaseRev2));
  EXPECT_EQ(settings().imgAllocDefault, zv::ImgAlloc::Guarded);
}

TEST_F(Zvimatuk20, AdjustmentLibraryBesideItKeepsItsOwnSettings) {
  ASSERT_NE(adjustment_.handle, nullptr) << dlerror();
  auto settings = adjustment_.hidden<SettingsFn>("zv::baseSettings()");
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(settings, library_.hidden<SettingsFn>("zv::baseSettings()"));
  EXPECT_TRUE(sameRevision(settings().revision, zv::kBaseRev1));
  EXPECT_EQ(settings().imgAllocDefault, zv::ImgAlloc::Plain);
}

TEST_F(Zvimatuk20, LoadingSetsFlushToZeroAndDenormalsAreZero) {
  ASSERT_NE(library_.handle, nullptr);
  EXPECT_EQ(library_.modesBefore & (kFlushToZero | kDenormalsAreZero), 0u);
  EXPECT_EQ(library_.modesAfter & kFlushToZero, kFlushToZero);
  EXPECT_EQ(library_.modesAfter & kDenormalsAreZero, kDenormalsAreZero);
}

TEST_F(Zvimatuk20, InternalsStayHiddenAndTheTilersAreCarried) {
  ASSERT_NE(library_.handle, nullptr);
  for (const char* name : {"setTrace", "progressKick", "planTiles", "ippStaticInit", "dllTraceInt"})
    EXPECT_EQ(dlsym(library_.handle, name), nullptr) << name;
  for (const char* name : {"BlockProcC3P3::setBlock()", "BlockProcC3Pn::setBlock()",
                           "BlockProcPmPn::setBlock()", "BlockProcPnC3::setBlock()"})
    EXPECT_NE(library_.hidden<void*>(name), nullptr) << name;
}

TEST_F(Zvimatuk20, SetupRefusesANegativeMask) {
  ASSERT_NE(library_.handle, nullptr);
  auto setup = library_.symbol<int (*)(int, const char*)>("zvSetupLib");
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup(-1, nullptr), 0);
}

}  // namespace
