// The masking engine library as its callers load it: exactly the names of its export map
// are visible, loading installs the second revision and guarded images as the library's
// allocation default (while the adjustment library loaded beside it keeps the first
// revision and plain images), sets the loading thread's floating-point modes, carries the
// base's tilers, and the set-up exports answer through their plain names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "rqdll/src/matuk/zvimatuk20.h"
#include "tests/support/engine_library.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "rqlib/src/imgbuf/imgbuf_revision.h"
#include "zvutils/base_revision.h"
#include "zvutils/pardiso_ooc_env.h"
#include "zvutils/trace.h"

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
  using SettingsFn = decltype(&zv::baseSettings);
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
  auto imgBuf = library_.hidden<decltype(&imgBufRevision)>("imgBufRevision()");
  ASSERT_NE(imgBuf, nullptr);
  EXPECT_EQ(imgBuf().maxGain8u, kImgBufVideo.maxGain8u);
  EXPECT_EQ(imgBuf().sigmaTestInDouble, kImgBufVideo.sigmaTestInDouble);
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

// The video image library and kernels are carried whole although no export calls them
// yet: every function of both archives is in the library file (exported are only the
// names of the export map, checked above).
struct CarriedArchive {
  const char* name;
  const char* path;
};

class Zvimatuk20Carries : public ::testing::TestWithParam<CarriedArchive> {};

TEST_P(Zvimatuk20Carries, EveryFunctionOfTheArchive) {
  const std::set<std::string> archive = zvtest::definedFunctions(GetParam().path, true);
  ASSERT_GT(archive.size(), 20u) << GetParam().path;
  const std::set<std::string> library = zvtest::definedFunctions(ZV_ENGINE_LIBRARY, false);
  std::vector<std::string> missing;
  for (const std::string& name : archive)
    if (!library.count(name)) missing.push_back(name);
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}

INSTANTIATE_TEST_SUITE_P(Archives, Zvimatuk20Carries,
                         ::testing::Values(CarriedArchive{"imageBufferLibrary", ZV_IMGBUF_ARCHIVE},
                                           CarriedArchive{"videoKernels", ZV_VIDEO_KERNELS_ARCHIVE}),
                         zvtest::ParamName());

TEST_F(Zvimatuk20, SetupRefusesANegativeMaskAndLeavesTheTraceAsItWas) {
  ASSERT_NE(library_.handle, nullptr);
  auto setup = library_.symbol<decltype(&zvSetupLib)>("zvSetupLib");
  auto debug = library_.symbol<decltype(&setDebugTrace)>("setDebugTrace");
  auto mask = library_.hidden<decltype(&getTraceMask)>("getTraceMask()");
  ASSERT_NE(setup, nullptr);
  ASSERT_NE(mask, nullptr);
  zvtest::TempFolder folder;
  EXPECT_EQ(setup(2, folder.path.c_str()), 0) << "dumps only: no entry written";
  EXPECT_EQ(setup(-1, nullptr), 0);
  EXPECT_EQ(mask(), 2);
  // setDebugTrace takes any mask: -1 switches the entries and the dumps on.
  EXPECT_EQ(debug(-1, folder.path.c_str()), 1);
  EXPECT_EQ(mask(), -1);
  std::ifstream log(folder.path + "/zvtrace_log.txt");
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(first.rfind("<<<<", 0), 0u) << first;
  EXPECT_EQ(debug(0, "/tmp/"), 0);
}

// Loading in a process of its own (a re-run of this test binary): the out-of-core
// environment is prepared before anything else of the library runs.
TEST(Zvimatuk20Load, PreparesTheOutOfCoreEnvironment) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        zvtest::TempFolder temp;
        setenv("TMP", temp.path.c_str(), 1);
        unsetenv("MKL_PARDISO_OOC_PATH");
        setenv("MKL_PARDISO_OOC_MAX_CORE_SIZE", "800", 1);
        unsetenv("MKL_PARDISO_OOC_KEEP_FILE");
        zvtest::LoadedLibrary library;
        library.load(ZV_ENGINE_LIBRARY);
        auto active = library.hidden<decltype(&pardisoOocEnvActive)>("pardisoOocEnvActive()");
        const char* path = std::getenv("MKL_PARDISO_OOC_PATH");
        const char* core = std::getenv("MKL_PARDISO_OOC_MAX_CORE_SIZE");
        const char* keep = std::getenv("MKL_PARDISO_OOC_KEEP_FILE");
        const bool ok = library.handle && active && active() == 1 && path && path == temp.path + "/" &&
                        core && std::string(core) == "1500" && keep && std::string(keep) == "0";
        std::error_code error;
        std::filesystem::remove_all(temp.path, error);
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
