// Thresholds, comparisons and bitwise operations against scalar references, including
// samples exactly at the threshold and the untouched fourth channel of AC4 forms.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "platform/ipp/ipp_core.h"
#include "tests/platform/ipp/core_test_image.h"
#include "tests/support/param_names.h"

namespace {

using zvtest::Image;

using Case = zvtest::RoiCase;

// Runs in-place thresholds, comparisons and bitwise operations on small images and checks the
// results sample by sample against scalar code. A threshold case pairs a Rule, which predicts the
// result, with a callable that invokes the primitive; this fixture runs the case over several ROI
// sizes. Comparison tests take their expected masks from holds, and the logic test uses the C++
// operators directly. Output images are also checked for writes into their row padding, and two
// small tests use plain arrays for an offset pointer and a rejected relation.
class CoreThresholdTest : public ::testing::TestWithParam<Case> {};
TEST_P(CoreThresholdTest, MatchesReference) {
  // One generator serves the sizes in turn, so the data for a size depends on the ones run before
  // it.
  std::mt19937 rng(31);
  for (IppiSize roi : zvtest::oddSizes()) {
    SCOPED_TRACE(std::to_string(roi.width) + "x" + std::to_string(roi.height));
    GetParam().run(roi, rng);
    // A failed ASSERT inside run returns only from that callable, so the loop has to look for it
    // and stop here.
    if (HasFatalFailure()) return;
  }
}

// Rules per channel: x < lt -> ltVal, else x > gt -> gtVal (a rule may be absent).
template <class T>
struct Rule {
  // Three entries are enough for the four-channel form too, because its last channel has no rule.
  // Entries that a case leaves unset stay zero.
  bool lt = false, gt = false;
  T ltAt[3]{}, ltVal[3]{}, gtAt[3]{}, gtVal[3]{};
};

// The image draws from a small range so that many samples sit exactly on a threshold.
template <class T>
Case thresholdCase(std::string name, int ch, int used, Rule<T> rule, std::function<IppStatus(Image<T>&)> call) {
  // The closure captures by copy, since it runs long after the factory has returned and its
  // arguments are gone. Nothing ties rule to call: both must describe the same thresholds, or the
  // case fails for a reason outside the primitive.
  return {name, [=](IppiSize roi, std::mt19937& rng) {
            Image<T> img(roi.width, roi.height, ch);
            // For integer types both ends are included, giving thirteen possible values.
            // Thresholds outside 0 to 12 would leave a rule untested.
            img.randomize(rng, 0, 12);
            // The primitive overwrites its input, so the reference needs a copy taken before the
            // call.
            const Image<T> src = img;
            ASSERT_EQ(call(img), ippStsNoErr);
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width; ++x)
                for (int c = 0; c < ch; ++c) {
                  const T s = src.at(x, y, c);
                  T want = s;
                  // Channels from used upwards must come back unchanged. The test also keeps c
                  // within the three entries of the rule arrays, so used must not exceed 3.
                  if (c < used) {
                    // Both tests look at the source sample, so a replaced value is not tested
                    // again. With the band rule in channel 0, 2.5 becomes -1, 9 becomes 100, and 3
                    // and 8 themselves stay.
                    if (rule.lt && s < rule.ltAt[c]) want = rule.ltVal[c];
                    else if (rule.gt && s > rule.gtAt[c]) want = rule.gtVal[c];
                  }
                  // The unary plus promotes an 8-bit sample to int, so a failure prints a number
                  // instead of a character.
                  ASSERT_EQ(img.at(x, y, c), want) << +s << " channel " << c;
                }
            EXPECT_TRUE(img.paddingIntact());
          }};
}

// Uses the threshold as its own replacement, which clamps from below: with lt(2, 5, 9) a 4 in
// channel 1 becomes 5. Single-channel cases pass zeros for the entries they do not use.
template <class T>
Rule<T> lt(T a, T b, T c) { Rule<T> r; r.lt = true; T t[3] = {a, b, c}; for (int i = 0; i < 3; ++i) r.ltAt[i] = r.ltVal[i] = t[i]; return r; }
// The mirror of lt, clamping from above: with gt(4, 8, 10) a 9 in channel 1 becomes 8 and an 8
// stays.
template <class T>
Rule<T> gt(T a, T b, T c) { Rule<T> r; r.gt = true; T t[3] = {a, b, c}; for (int i = 0; i < 3; ++i) r.gtAt[i] = r.gtVal[i] = t[i]; return r; }

// Builds the table of cases. Thresholds appear twice in an entry, once in the rule and once as
// arguments in the callable, so a change to one needs the same change in the other.
std::vector<Case> thresholdCases() {
  Rule<Ipp32f> band;  // LTValGTVal with values outside the band, so both rules are seen
  band.lt = band.gt = true;
  for (int c = 0; c < 3; ++c) {
    // The values differ by channel, so a primitive that mixed up channels would be caught. Channel
    // 1 gets 4, -2, 7 and 101.
    band.ltAt[c] = 3.0f + c; band.ltVal[c] = -1.0f - c; band.gtAt[c] = 8.0f - c; band.gtVal[c] = 100.0f + c;
  }
  Rule<Ipp8u> band8;
  band8.lt = band8.gt = true;
  // Clamps to 1..10: 0 becomes 1, and 11 and 12 become 10. Only channel 0 is set because the case
  // has one channel.
  band8.ltAt[0] = 1; band8.ltVal[0] = 1; band8.gtAt[0] = 10; band8.gtVal[0] = 10;
  Rule<Ipp16s> ltVal16s;
  ltVal16s.lt = true;
  ltVal16s.ltAt[0] = 5; ltVal16s.ltVal[0] = -9;
  Rule<Ipp16u> gtVal16u;
  gtVal16u.gt = true;
  // The replacement lies below the threshold, so this is no clamp: 7 becomes 2 while 6 stays.
  gtVal16u.gtAt[0] = 6; gtVal16u.gtVal[0] = 2;
  return {
      thresholdCase<Ipp16s>("LT_16s_C1IR", 1, 1, lt<Ipp16s>(6, 0, 0), [](Image<Ipp16s>& m) { return ippiThreshold_LT_16s_C1IR(m.ptr(), m.step(), m.size(), 6); }),
      thresholdCase<Ipp16s>("GT_16s_C1IR", 1, 1, gt<Ipp16s>(6, 0, 0), [](Image<Ipp16s>& m) { return ippiThreshold_GT_16s_C1IR(m.ptr(), m.step(), m.size(), 6); }),
      thresholdCase<Ipp32f>("LT_32f_C1IR", 1, 1, lt<Ipp32f>(4.5f, 0, 0), [](Image<Ipp32f>& m) { return ippiThreshold_LT_32f_C1IR(m.ptr(), m.step(), m.size(), 4.5f); }),
      thresholdCase<Ipp32f>("GT_32f_C1IR", 1, 1, gt<Ipp32f>(4.5f, 0, 0), [](Image<Ipp32f>& m) { return ippiThreshold_GT_32f_C1IR(m.ptr(), m.step(), m.size(), 4.5f); }),
      thresholdCase<Ipp32f>("LT_32f_C3IR", 3, 3, lt<Ipp32f>(2, 5, 9), [](Image<Ipp32f>& m) { const Ipp32f t[3] = {2, 5, 9}; return ippiThreshold_LT_32f_C3IR(m.ptr(), m.step(), m.size(), t); }),
      thresholdCase<Ipp8u>("GT_8u_C1IR", 1, 1, gt<Ipp8u>(7, 0, 0), [](Image<Ipp8u>& m) { return ippiThreshold_GT_8u_C1IR(m.ptr(), m.step(), m.size(), 7); }),
      thresholdCase<Ipp8u>("LT_8u_C1IR", 1, 1, lt<Ipp8u>(7, 0, 0), [](Image<Ipp8u>& m) { return ippiThreshold_LT_8u_C1IR(m.ptr(), m.step(), m.size(), 7); }),
      thresholdCase<Ipp32f>("LTValGTVal_32f_C1IR", 1, 1, band, [](Image<Ipp32f>& m) { return ippiThreshold_LTValGTVal_32f_C1IR(m.ptr(), m.step(), m.size(), 3, -1, 8, 100); }),
      thresholdCase<Ipp32f>("LTValGTVal_32f_C3IR", 3, 3, band, [](Image<Ipp32f>& m) {
        // These arrays spell out what the loop above put into band, channel by channel.
        const Ipp32f tl[3] = {3, 4, 5}, vl[3] = {-1, -2, -3}, tg[3] = {8, 7, 6}, vg[3] = {100, 101, 102};
        return ippiThreshold_LTValGTVal_32f_C3IR(m.ptr(), m.step(), m.size(), tl, vl, tg, vg); }),
      thresholdCase<Ipp8u>("LTValGTVal_8u_C1IR", 1, 1, band8, [](Image<Ipp8u>& m) { return ippiThreshold_LTValGTVal_8u_C1IR(m.ptr(), m.step(), m.size(), 1, 1, 10, 10); }),
      thresholdCase<Ipp16s>("LTVal_16s_C1IR", 1, 1, ltVal16s, [](Image<Ipp16s>& m) { return ippiThreshold_LTVal_16s_C1IR(m.ptr(), m.step(), m.size(), 5, -9); }),
      thresholdCase<Ipp16u>("GTVal_16u_C1IR", 1, 1, gtVal16u, [](Image<Ipp16u>& m) { return ippiThreshold_GTVal_16u_C1IR(m.ptr(), m.step(), m.size(), 6, 2); }),
      // the general form as used for the 16-bit clamp, over C1, C3 and channels 0..2 of C4
      thresholdCase<Ipp16u>("16u_C1IR_Greater", 1, 1, gt<Ipp16u>(6, 0, 0), [](Image<Ipp16u>& m) { return ippiThreshold_16u_C1IR(m.ptr(), m.step(), m.size(), 6, ippCmpGreater); }),
      thresholdCase<Ipp16u>("16u_C3IR_Greater", 3, 3, gt<Ipp16u>(6, 6, 6), [](Image<Ipp16u>& m) { const Ipp16u t[3] = {6, 6, 6}; return ippiThreshold_16u_C3IR(m.ptr(), m.step(), m.size(), t, ippCmpGreater); }),
      thresholdCase<Ipp16u>("16u_AC4IR_Greater", 4, 3, gt<Ipp16u>(6, 6, 6), [](Image<Ipp16u>& m) { const Ipp16u t[3] = {6, 6, 6}; return ippiThreshold_16u_AC4IR(m.ptr(), m.step(), m.size(), t, ippCmpGreater); }),
      thresholdCase<Ipp16u>("GT_16u_C3IR", 3, 3, gt<Ipp16u>(4, 8, 10), [](Image<Ipp16u>& m) { const Ipp16u t[3] = {4, 8, 10}; return ippiThreshold_GT_16u_C3IR(m.ptr(), m.step(), m.size(), t); }),
      thresholdCase<Ipp16s>("16s_C1IR_Less", 1, 1, lt<Ipp16s>(3, 0, 0), [](Image<Ipp16s>& m) { return ippiThreshold_16s_C1IR(m.ptr(), m.step(), m.size(), 3, ippCmpLess); }),
  };
}
INSTANTIATE_TEST_SUITE_P(Core, CoreThresholdTest, ::testing::ValuesIn(thresholdCases()),
                         zvtest::ParamName());

TEST(CoreThreshold, ClampOfHostPixelsLeavesTheFirstSampleAlone) {
  // Four-sample host pixels (alpha first) clamp samples 1..3 by passing data + 1.
  Ipp16u px[8] = {40000, 40000, 32768, 1, 50000, 32769, 7, 65535};
  const Ipp16u level[3] = {32768, 32768, 32768};
  // Two pixels from sample 1: samples 1..3 and 5..7 change, sample 4 (the second
  // pixel's alpha) stays, and the sample after the buffer is never read.
  ASSERT_EQ(ippiThreshold_16u_AC4IR(px + 1, 16, {2, 1}, level, ippCmpGreater), ippStsNoErr);
  // Sample 4 keeps 50000 although it exceeds the level, because it is the fourth channel of the
  // first pixel as seen from px + 1. Sample 2 equals the level and stays, while 32769 drops to
  // 32768.
  EXPECT_EQ(std::vector<Ipp16u>(px, px + 8),
            (std::vector<Ipp16u>{40000, 32768, 32768, 1, 50000, 32768, 7, 32768}));
}

TEST(CoreThreshold, GeneralFormRejectsOtherRelations) {
  // The value lies above the threshold of 3, so a primitive that fell back to the greater-than
  // rule would change it to 3.
  Ipp16u v = 5;
  EXPECT_EQ(ippiThreshold_16u_C1IR(&v, 2, {1, 1}, 3, ippCmpEq), ippStsNotSupportedModeErr);
  EXPECT_EQ(v, 5);
}

// ---- compare ------------------------------------------------------------------------------

bool holds(IppCmpOp op, double a, double b) {
  // Double represents the 8-bit, 16-bit and float samples exactly, so the conversion cannot alter
  // a relation.
  switch (op) {
    case ippCmpLess: return a < b;
    case ippCmpLessEq: return a <= b;
    case ippCmpEq: return a == b;
    case ippCmpGreaterEq: return a >= b;
    case ippCmpGreater: return a > b;
  }
  return false;
}

// Checks the image-with-image and image-with-constant forms of one relation together. The
// generator is reseeded on entry, so a given sample type sees the same data for each relation.
template <class T>
void checkCompare(IppCmpOp op, IppStatus (*img)(const T*, int, const T*, int, Ipp8u*, int, IppiSize, IppCmpOp),
                  IppStatus (*cst)(const T*, int, T, Ipp8u*, int, IppiSize, IppCmpOp)) {
  std::mt19937 rng(3);
  for (IppiSize roi : zvtest::oddSizes()) {
    Image<T> a(roi.width, roi.height), b(roi.width, roi.height);
    Image<Ipp8u> m(roi.width, roi.height), mc(roi.width, roi.height);
    a.randomize(rng, 0, 4);  // many equal pairs
    b.randomize(rng, 0, 4);
    ASSERT_EQ(img(a.ptr(), a.step(), b.ptr(), b.step(), m.ptr(), m.step(), roi, op), ippStsNoErr);
    // The constant is the middle of the sample range, so samples fall on both sides of it.
    ASSERT_EQ(cst(a.ptr(), a.step(), T(2), mc.ptr(), mc.step(), roi, op), ippStsNoErr);
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x) {
        ASSERT_EQ(m.at(x, y), holds(op, a.at(x, y), b.at(x, y)) ? 255 : 0);
        ASSERT_EQ(mc.at(x, y), holds(op, a.at(x, y), 2) ? 255 : 0);
      }
    EXPECT_TRUE(m.paddingIntact() && mc.paddingIntact());
  }
}

class CoreCompareTest : public ::testing::TestWithParam<IppCmpOp> {};
TEST_P(CoreCompareTest, MaskIs255WhereTheRelationHolds) {
  checkCompare<Ipp8u>(GetParam(), ippiCompare_8u_C1R, ippiCompareC_8u_C1R);
  checkCompare<Ipp16s>(GetParam(), ippiCompare_16s_C1R, ippiCompareC_16s_C1R);
  checkCompare<Ipp16u>(GetParam(), ippiCompare_16u_C1R, ippiCompareC_16u_C1R);
  checkCompare<Ipp32f>(GetParam(), ippiCompare_32f_C1R, ippiCompareC_32f_C1R);
}
INSTANTIATE_TEST_SUITE_P(Core, CoreCompareTest,
                         ::testing::Values(ippCmpLess, ippCmpLessEq, ippCmpEq, ippCmpGreaterEq, ippCmpGreater),
                         zvtest::ParamName());

// ---- logic --------------------------------------------------------------------------------

TEST(CoreLogic, NotAndOrXorMatchTheBitwiseOperators) {
  std::mt19937 rng(17);
  for (IppiSize roi : zvtest::oddSizes()) {
    Image<Ipp8u> a(roi.width, roi.height), b(roi.width, roi.height);
    a.randomize(rng);
    b.randomize(rng);
    // Not and Xor work in place, so their images start as copies: notA of a, and xorI of b, into
    // which a is then combined. The originals stay unchanged for the reference.
    Image<Ipp8u> notA = a, andD(roi.width, roi.height), orD(roi.width, roi.height), xorI = b;
    ASSERT_EQ(ippiNot_8u_C1IR(notA.ptr(), notA.step(), roi), ippStsNoErr);
    ASSERT_EQ(ippiAnd_8u_C1R(a.ptr(), a.step(), b.ptr(), b.step(), andD.ptr(), andD.step(), roi), ippStsNoErr);
    ASSERT_EQ(ippiOr_8u_C1R(a.ptr(), a.step(), b.ptr(), b.step(), orD.ptr(), orD.step(), roi), ippStsNoErr);
    ASSERT_EQ(ippiXor_8u_C1IR(a.ptr(), a.step(), xorI.ptr(), xorI.step(), roi), ippStsNoErr);
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x) {
        // The complement is computed as an int, so ~5 is -6 and needs the cast to become 250. The
        // other three operators keep 8-bit operands within 0 to 255.
        ASSERT_EQ(notA.at(x, y), Ipp8u(~a.at(x, y)));
        ASSERT_EQ(andD.at(x, y), a.at(x, y) & b.at(x, y));
        ASSERT_EQ(orD.at(x, y), a.at(x, y) | b.at(x, y));
        ASSERT_EQ(xorI.at(x, y), a.at(x, y) ^ b.at(x, y));
      }
    EXPECT_TRUE(notA.paddingIntact() && andD.paddingIntact() && orD.paddingIntact() && xorI.paddingIntact());
  }
}

}  // namespace
