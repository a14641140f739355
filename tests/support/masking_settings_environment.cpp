// Linked into a second build of a test program: every test of the program then runs
// with the masking library's settings (second revision, guarded images by default), so
// that one set of tests covers both builds of the code under test.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/base_revision_scope.h"

namespace {

class MaskingSettingsEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    revision_ = std::make_unique<zvtest::BaseRevisionScope>(zv::kBaseRev2);
    guarded_ = std::make_unique<zvtest::ImgAllocDefaultScope>(zv::ImgAlloc::Guarded);
  }
  void TearDown() override {
    guarded_.reset();
    revision_.reset();
  }

private:
  std::unique_ptr<zvtest::BaseRevisionScope> revision_;
  std::unique_ptr<zvtest::ImgAllocDefaultScope> guarded_;
};

// Registered before main runs; gtest owns the environment.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new MaskingSettingsEnvironment);

}  // namespace
