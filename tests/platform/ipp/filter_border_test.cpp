// Row pipeline with each border mode and column pipeline over row pointers,
// against plain loops; work buffers are exactly the queried size with a guard
// zone behind them that must stay untouched.
#include "filter_test_support.h"
#include "tests/support/param_names.h"

#include <cmath>
#include <cstring>
#include <tuple>

using namespace zvtest;

namespace {

// Independent statement of the border rules: fold the index back step by step.
int sourceIndex(int i, int n, IppiBorderType type) {
  // An index inside the row is the same in each mode. The result -1 is kept for the constant
  // border and tells the caller to use the border value instead of a sample.
  if (i >= 0 && i < n) return i;
  switch (type) {
    case ippBorderRepl:
      return std::min(std::max(i, 0), n - 1);
    case ippBorderWrap:
      // The % operator keeps the sign of its left operand, hence the added n: for i = -1 and n = 7
      // the steps are -1, 6, 6.
      return ((i % n) + n) % n;
    case ippBorderMirror:
      // Without this exit the loop below would not end for a single sample, as i would swing
      // between 1 and -1.
      if (n == 1) return 0;
      // The edge sample is not repeated here: -1 maps to 1 and n to n - 2. The loop is needed when
      // the kernel is wider than the row: for n = 2, i = 3 becomes -1 in the first round and 1 in
      // the second.
      while (i < 0 || i >= n) {
        if (i < 0) i = -i;
        if (i >= n) i = 2 * (n - 1) - i;
      }
      return i;
    case ippBorderMirrorR:
      // The edge sample is repeated here: -1 maps to 0 and n to n - 1. One sample needs no special
      // case, since i = 1 with n = 1 gives 0 at once.
      while (i < 0 || i >= n) {
        if (i < 0) i = -i - 1;
        if (i >= n) i = 2 * n - 1 - i;
      }
      return i;
    default:
      return -1;
  }
}

// A work buffer of the queried size followed by a guard zone.
class GuardedBuffer {
 public:
  // The whole block, not just the guard, starts as 0xA5, so a filter that counts on zeroed work
  // memory meets other bytes.
  explicit GuardedBuffer(int bytes) : size_(bytes), data_(size_t(bytes) + kGuard, 0xA5) {}
  Ipp8u* get() { return data_.data(); }
  bool guardIntact() const {
    // Finds writes up to kGuard bytes past the queried size, provided they store something other
    // than 0xA5.
    for (size_t i = size_; i < data_.size(); ++i)
      if (data_[i] != 0xA5) return false;
    return true;
  }

 private:
  static constexpr int kGuard = 256;
  size_t size_;
  std::vector<Ipp8u> data_;
};

// The anchor is the index of the tap that lies on the output pixel: tap t reads column x + t -
// anchor.
struct RowCase {
  int width, height, taps, anchor;
};

class RowPipelineTest
    : public ::testing::TestWithParam<std::tuple<RowCase, IppiBorderType>> {};

TEST_P(RowPipelineTest, Float32FillsBordersByMode) {
  const auto [c, border] = GetParam();
  auto rng = seededRng(c.width, c.taps, int(border));
  // The reference takes samples from inside the row only; what lies beyond must come from the
  // border mode.
  Plane<float> src(c.width, c.height, 0, 1);
  src.randomize(rng, -10.0, 10.0);
  std::vector<float> k(c.taps);
  for (auto& v : k) v = std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
  Plane<float> out(c.width, c.height, 0, 2);
  out.fill(0);
  // The pipeline writes through one pointer per output row instead of a base address and a step,
  // so this table needs height entries.
  std::vector<Ipp32f*> rows(c.height);
  for (int y = 0; y < c.height; ++y) rows[y] = &out.at(0, y);
  int bytes = 0;
  ASSERT_EQ(ippiFilterRowBorderPipelineGetBufferSize_32f_C1R(src.size(), c.taps, &bytes),
            ippStsNoErr);
  GuardedBuffer buffer(bytes);
  const float value = 3.25f;
  ASSERT_EQ(ippiFilterRowBorderPipeline_32f_C1R(src.roi(), src.step(), rows.data(), src.size(),
                                                k.data(), c.taps, c.anchor, border, value,
                                                buffer.get()),
            ippStsNoErr);
  EXPECT_TRUE(buffer.guardIntact());
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      double want = 0, scale = 0;
      for (int t = 0; t < c.taps; ++t) {
        const int i = sourceIndex(x + t - c.anchor, c.width, border);
        // sourceIndex returns a negative index only for the constant border, so value has no part
        // in the other modes' expected results.
        const double s = i < 0 ? value : src.at(i, y);
        want += k[t] * s;
        scale += std::fabs(k[t] * s);
      }
      ASSERT_TRUE(closeRel(out.at(x, y), want, scale)) << x << "," << y;
    }
}

TEST_P(RowPipelineTest, Int16DividesRoundingHalfToEven) {
  const auto [c, border] = GetParam();
  auto rng = seededRng(c.width, c.taps, 10 + int(border));
  Plane<Ipp16s> src(c.width, c.height, 0, 1);
  src.randomizeFull(rng);
  std::vector<Ipp16s> k(c.taps);
  for (auto& v : k) v = Ipp16s(std::uniform_int_distribution<int>(-40, 300)(rng));
  Plane<Ipp16s> out(c.width, c.height, 0, 2);
  out.fill(0);
  std::vector<Ipp16s*> rows(c.height);
  for (int y = 0; y < c.height; ++y) rows[y] = &out.at(0, y);
  int bytes = 0;
  ASSERT_EQ(ippiFilterRowBorderPipelineGetBufferSize_16s_C1R(src.size(), c.taps, &bytes),
            ippStsNoErr);
  GuardedBuffer buffer(bytes);
  const Ipp16s value = -1234;
  // The calls share one work buffer, so the second and third start on whatever the one before left
  // in it. Divisor 1 needs no rounding, while 6 and 256 can give ties: 9 / 6 = 1.5 goes to 2, and
  // 15 / 6 = 2.5 goes to 2 as well.
  for (int divisor : {1, 6, 256}) {
    ASSERT_EQ(ippiFilterRowBorderPipeline_16s_C1R(src.roi(), src.step(), rows.data(),
                                                  src.size(), k.data(), c.taps, c.anchor,
                                                  border, value, divisor, buffer.get()),
              ippStsNoErr);
    EXPECT_TRUE(buffer.guardIntact());
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        long long sum = 0;
        for (int t = 0; t < c.taps; ++t) {
          const int i = sourceIndex(x + t - c.anchor, c.width, border);
          sum += k[t] * (i < 0 ? value : src.at(i, y));
        }
        ASSERT_EQ(out.at(x, y), saturate<Ipp16s>(roundHalfEvenDiv(sum, divisor)))
            << x << "," << y << " div " << divisor;
      }
  }
}

// Some kernels are wider than the row: width 2 with 5 taps and anchor 2 reads columns -2 to 3,
// which folds more than once in some modes. Anchor 0 reaches out only on the right, and anchor 4
// of 5 taps only on the left.
const RowCase kRowCases[] = {{1, 2, 3, 1}, {2, 3, 5, 2}, {7, 3, 7, 0},
                             {31, 5, 5, 4}, {300, 2, 9, 3}, {13, 4, 4, 1}};

// Six shapes times five border modes make 30 parameter sets for each of the two tests.
INSTANTIATE_TEST_SUITE_P(Modes, RowPipelineTest,
                         ::testing::Combine(::testing::ValuesIn(kRowCases),
                                            ::testing::Values(ippBorderConst, ippBorderRepl,
                                                              ippBorderWrap, ippBorderMirror,
                                                              ippBorderMirrorR)), zvtest::ParamName());

struct ColumnCase {
  int width, height, taps;
};

class ColumnPipelineTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnPipelineTest, CombinesTheGivenRows) {
  const ColumnCase c = GetParam();
  auto rng = seededRng(c.width, c.height, c.taps);
  // Output row y combines input pointers y to y + taps - 1, so 3 rows with 3 taps need 5 pointers
  // and the last output row uses 2 to 4.
  const int rowsIn = c.height + c.taps - 1;
  Plane<float> inF(c.width, rowsIn, 0, 1);
  Plane<Ipp16s> inS(c.width, rowsIn, 0, 1);
  inF.randomize(rng, -5.0, 5.0);
  inS.randomizeFull(rng);
  // Rows handed out in a scrambled order (pointer tables may repeat rows too).
  std::vector<int> order(rowsIn);
  // For 5 input rows this gives 3, 0, 2, 4, 1, and the next line turns it into 1, 0, 2, 4, 1. A
  // filter that stepped from one row to the next in memory, instead of following the pointers,
  // would read the wrong data.
  for (int i = 0; i < rowsIn; ++i) order[i] = (i * 7 + 3) % rowsIn;
  order[0] = order[rowsIn - 1];
  std::vector<const Ipp32f*> pF(rowsIn);
  std::vector<const Ipp16s*> pS(rowsIn);
  for (int i = 0; i < rowsIn; ++i) {
    pF[i] = &inF.at(0, order[i]);
    pS[i] = &inS.at(0, order[i]);
  }
  std::vector<float> kF(c.taps);
  std::vector<Ipp16s> kS(c.taps);
  for (int t = 0; t < c.taps; ++t) {
    kF[t] = std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
    kS[t] = Ipp16s(std::uniform_int_distribution<int>(-50, 400)(rng));
  }
  OutPlane<float> outF(c.width, c.height);
  OutPlane<Ipp16s> outS(c.width, c.height);
  int bytesF = 0, bytesS = 0;
  // The query takes the size of the output, not the larger number of input rows.
  ASSERT_EQ(ippiFilterColumnPipelineGetBufferSize_32f_C1R({c.width, c.height}, c.taps, &bytesF),
            ippStsNoErr);
  ASSERT_EQ(ippiFilterColumnPipelineGetBufferSize_16s_C1R({c.width, c.height}, c.taps, &bytesS),
            ippStsNoErr);
  GuardedBuffer bufF(bytesF), bufS(bytesS);
  ASSERT_EQ(ippiFilterColumnPipeline_32f_C1R(pF.data(), outF.roi(), outF.step(), outF.size(),
                                             kF.data(), c.taps, bufF.get()),
            ippStsNoErr);
  // With 100, a sum of 150 is 1.5 and gives 2, and 250 is 2.5 and gives 2.
  const int divisor = 100;
  ASSERT_EQ(ippiFilterColumnPipeline_16s_C1R(pS.data(), outS.roi(), outS.step(), outS.size(),
                                             kS.data(), c.taps, divisor, bufS.get()),
            ippStsNoErr);
  EXPECT_TRUE(bufF.guardIntact());
  EXPECT_TRUE(bufS.guardIntact());
  EXPECT_TRUE(outF.frameIntact());
  EXPECT_TRUE(outS.frameIntact());
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      double want = 0, scale = 0;
      long long sum = 0;
      for (int t = 0; t < c.taps; ++t) {
        // The reference goes through the same pointer tables as the filter, so scrambled and
        // repeated rows need no extra handling.
        want += kF[t] * pF[y + t][x];
        scale += std::fabs(kF[t] * pF[y + t][x]);
        sum += kS[t] * pS[y + t][x];
      }
      ASSERT_TRUE(closeRel(outF.at(x, y), want, scale)) << x << "," << y;
      ASSERT_EQ(outS.at(x, y), saturate<Ipp16s>(roundHalfEvenDiv(sum, divisor))) << x << "," << y;
    }
}

// One tap leaves just a scaled copy of the row; 20 rows with 17 taps need 36 pointers, many more
// than there are output rows.
INSTANTIATE_TEST_SUITE_P(Sizes, ColumnPipelineTest,
                         ::testing::Values(ColumnCase{1, 1, 1}, ColumnCase{5, 3, 3},
                                           ColumnCase{37, 11, 7}, ColumnCase{260, 4, 4},
                                           ColumnCase{9, 20, 17}), zvtest::ParamName());

TEST(BorderPipelineErrors, BadArgumentsAreRefused) {
  float src[4] = {1, 2, 3, 4}, out[4] = {};
  float* rows[1] = {out};
  const float k[3] = {1, 1, 1};
  // The size is not queried, because the calls below are expected to return before they work in
  // the buffer.
  Ipp8u buffer[1024];
  int bytes = 0;
  EXPECT_EQ(ippiFilterRowBorderPipelineGetBufferSize_32f_C1R({0, 1}, 3, &bytes), ippStsSizeErr);
  EXPECT_EQ(ippiFilterRowBorderPipelineGetBufferSize_32f_C1R({4, 1}, 3, nullptr),
            ippStsNullPtrErr);
  // The step of 16 bytes is exactly one row of four floats, so the border type is the only bad
  // argument in this call.
  EXPECT_EQ(ippiFilterRowBorderPipeline_32f_C1R(src, 16, rows, {4, 1}, k, 3, 1,
                                                IppiBorderType(9), 0.0f, buffer),
            ippStsNotSupportedModeErr);
  EXPECT_EQ(ippiFilterRowBorderPipeline_32f_C1R(src, 16, rows, {4, 1}, k, 3, 1, ippBorderRepl,
                                                0.0f, nullptr),
            ippStsNullPtrErr);
  // Anchor -1 lies just in front of the first tap.
  EXPECT_EQ(ippiFilterRowBorderPipeline_32f_C1R(src, 16, rows, {4, 1}, k, 3, -1, ippBorderRepl,
                                                0.0f, buffer),
            ippStsAnchorErr);
}

}  // namespace
