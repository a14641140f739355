// The exception boundary of the mask exports: what a body returns, throws or leaves
// recorded (a damaged guard row found while an image is destroyed) becomes the export's
// result, and a code left behind by an earlier call does not.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "rqdll/src/matuk/mask_plane_arguments.h"
#include "tests/support/param_names.h"
#include "zvutils/img.h"

namespace {

struct BoundaryCase {
  const char* name;
  std::function<int()> body;
  int result;
};

class MaskExportBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(MaskExportBoundary, GivesTheResult) {
  EXPECT_EQ(zvmask::exportResult(GetParam().body), GetParam().result);
  EXPECT_EQ(zv::takeEngineError(), 0) << "nothing left for the next call";
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MaskExportBoundary,
    ::testing::Values(
        BoundaryCase{"done", [] { return 1; }, 1},
        BoundaryCase{"engineCodeThrown", []() -> int { throw int(ERR_MATTING_ALLOC); }, -870},
        BoundaryCase{"otherException", []() -> int { throw std::runtime_error("x"); }, -1000},
        BoundaryCase{"codeRecorded", [] {
                       zv::recordEngineError(ERR_GUARD_WORD);
                       return 1;
                     }, -897},
        BoundaryCase{"guardRowDamagedBeforeTheImageGoes", [] {
                       GIMG<unsigned char> image(12, 10, zv::ImgAlloc::Guarded);
                       image.bufferRow(image.height)[2] ^= 0xFF;
                       return 1;
                     }, -897},
        BoundaryCase{"codeRecordedThenThrown", []() -> int {
                       zv::recordEngineError(ERR_GUARD_WORD);
                       throw int(ERR_IMAGE_ALLOC);
                     }, -898}),
    zvtest::ParamName());

// A code an earlier call recorded and nobody took is not this call's failure.
TEST(MaskExportBoundary, AnEarlierCallsCodeIsNotThisCallsFailure) {
  zv::recordEngineError(ERR_GUARD_WORD);
  EXPECT_EQ(zvmask::exportResult([] { return 1; }), 1);
}

}  // namespace
