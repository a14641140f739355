// Argument errors across the core families: a null pointer, an empty ROI or a step that
// is not positive is reported by status and nothing is written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "tests/support/param_names.h"

namespace {

// Runs wrong calls against buffers prefilled with 9 and checks the status and the buffers. An
// ErrorCase pairs a lambda making one bad call with the status it must return, and CoreErrorTest
// runs it as a parameterised test. A fresh Buffers is built for each test, passed by reference
// into the lambda, then compared with its fill value. No state passes from one case to the next,
// so their order does not matter.
struct Buffers {
  std::vector<Ipp8u> u8 = std::vector<Ipp8u>(64, 9);
  std::vector<Ipp16s> s16 = std::vector<Ipp16s>(64, 9);
  std::vector<Ipp16u> u16 = std::vector<Ipp16u>(64, 9);
  std::vector<Ipp32f> f32 = std::vector<Ipp32f>(64, 9.0f);
  // Compares values, not accesses: a write is noticed when it leaves something other than 9. The
  // float test can use != because 9.0f is represented exactly.
  bool untouched() const {
    for (auto v : u8) if (v != 9) return false;
    for (auto v : s16) if (v != 9) return false;
    for (auto v : u16) if (v != 9) return false;
    for (auto v : f32) if (v != 9.0f) return false;
    return true;
  }
};

struct ErrorCase {
  std::string name;
  // The buffers come in by reference so that the pointers handed to the library point into the
  // very object the test inspects afterwards. A by-value parameter would leave the inspected copy
  // unchanged whatever the call did.
  std::function<IppStatus(Buffers&)> call;
  IppStatus want;
};
// googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class CoreErrorTest : public ::testing::TestWithParam<ErrorCase> {};
TEST_P(CoreErrorTest, ReportsAndWritesNothing) {
  Buffers b;
  // EXPECT rather than ASSERT, so a wrong status does not hide the result of the buffer check
  // below.
  EXPECT_EQ(GetParam().call(b), GetParam().want);
  EXPECT_TRUE(b.untouched());
}

// With this size the tight steps, counted in bytes, are 4 for 8u, 8 for 16s and 16 for 32f. One
// plane takes 16 of the 64 elements, which leaves room for source, destination and mask at offsets
// 0, 16 and 32.
const IppiSize kRoi{4, 4};
// Keep a single bad argument per case, so that the expected status has one possible cause.
// CopyChannelBadStep, for example, has valid pointers, a 2x2 size and a source step of 8, and only
// its destination step of 0 is wrong.
INSTANTIATE_TEST_SUITE_P(
    Core, CoreErrorTest,
    ::testing::Values(
        ErrorCase{"SetNullDst", [](Buffers&) { return ippiSet_8u_C1R(1, nullptr, 4, kRoi); }, ippStsNullPtrErr},
        ErrorCase{"SetMaskedNullMask", [](Buffers& b) { return ippiSet_16s_C1MR(1, b.s16.data(), 8, kRoi, nullptr, 4); }, ippStsNullPtrErr},
        ErrorCase{"CopyMaskedZeroWidth", [](Buffers& b) { return ippiCopy_8u_C1MR(b.u8.data(), 4, b.u8.data() + 16, 4, {0, 4}, b.u8.data() + 32, 4); }, ippStsSizeErr},
        ErrorCase{"CopyChannelBadStep", [](Buffers& b) { return ippiCopy_16s_C1C3R(b.s16.data(), 8, b.s16.data() + 16, 0, {2, 2}); }, ippStsStepErr},
        ErrorCase{"PlanarNullPlane", [](Buffers& b) { const Ipp32f* p[3] = {b.f32.data(), nullptr, b.f32.data()}; return ippiCopy_32f_P3C3R(p, 16, b.f32.data() + 32, 48, {1, 1}); }, ippStsNullPtrErr},
        ErrorCase{"ConvertNegativeHeight", [](Buffers& b) { return ippiConvert_32f8u_C1R(b.f32.data(), 16, b.u8.data(), 4, {4, -1}, ippRndNear); }, ippStsSizeErr},
        ErrorCase{"ConvertNegativeStep", [](Buffers& b) { return ippiConvert_8u32f_C1R(b.u8.data(), -4, b.f32.data(), 16, kRoi); }, ippStsStepErr},
        ErrorCase{"AddNullSecond", [](Buffers& b) { return ippiAdd_32f_C1R(b.f32.data(), 16, nullptr, 16, b.f32.data(), 16, kRoi); }, ippStsNullPtrErr},
        ErrorCase{"AddCNullValues", [](Buffers& b) { return ippiAddC_32f_C3IR(nullptr, b.f32.data(), 48, {1, 1}); }, ippStsNullPtrErr},
        ErrorCase{"SubSfsZeroSize", [](Buffers& b) { return ippiSub_16s_C1IRSfs(b.s16.data(), 8, b.s16.data(), 8, {4, 0}, 1); }, ippStsSizeErr},
        ErrorCase{"ThresholdNullImage", [](Buffers&) { return ippiThreshold_LT_32f_C1IR(nullptr, 16, kRoi, 1.0f); }, ippStsNullPtrErr},
        ErrorCase{"ThresholdC3NullLevels", [](Buffers& b) { return ippiThreshold_GT_16u_C3IR(b.u16.data(), 24, {1, 1}, nullptr); }, ippStsNullPtrErr},
        ErrorCase{"CompareUnknownRelation", [](Buffers& b) { return ippiCompareC_32f_C1R(b.f32.data(), 16, 1.0f, b.u8.data(), 4, kRoi, static_cast<IppCmpOp>(42)); }, ippStsNotSupportedModeErr},
        ErrorCase{"MeanNullResult", [](Buffers& b) { return ippiMean_8u_C1R(b.u8.data(), 4, kRoi, nullptr); }, ippStsNullPtrErr},
        ErrorCase{"MinIndxZeroStep", [](Buffers& b) { Ipp32f v; int x, y; return ippiMinIndx_32f_C1R(b.f32.data(), 0, kRoi, &v, &x, &y); }, ippStsStepErr},
        ErrorCase{"HistogramOneLevel", [](Buffers& b) { Ipp32s h[1]; const Ipp32s l[1] = {0}; return ippiHistogramRange_16s_C1R(b.s16.data(), 8, kRoi, h, l, 1); }, ippStsSizeErr},
        ErrorCase{"LutNullLevels", [](Buffers& b) { const Ipp32f v[2] = {0, 1}; return ippiLUT_Linear_32f_C1IR(b.f32.data(), 16, kRoi, v, nullptr, 2); }, ippStsNullPtrErr},
        ErrorCase{"TransposeNullDst", [](Buffers& b) { return ippiTranspose_32f_C1R(b.f32.data(), 16, nullptr, 16, kRoi); }, ippStsNullPtrErr},
        ErrorCase{"VectorSetNegativeLength", [](Buffers& b) { return ippsSet_32f(1.0f, b.f32.data(), -2); }, ippStsSizeErr},
        ErrorCase{"VectorCopyNullSource", [](Buffers& b) { return ippsCopy_32f(nullptr, b.f32.data(), 4); }, ippStsNullPtrErr}),
    zvtest::ParamName());

}  // namespace
