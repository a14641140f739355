// Deinterlace core of a field block, its three members: the line-average course, refusals,
// what stays outside the block region, the candidates each balance tries (counted by the
// core), the range clamp of the directional candidates, the weight map, the own weight
// floor and the three-plane form's stripes.
#include "di/deinterlace_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>

#include "sr/phase_interpolation.h"
#include "tests/support/missing_line_reference.h"
#include "tests/support/param_names.h"
#include "tests/support/random_frames.h"

namespace {

using U8 = unsigned char;

enum class Member { Byte, Short, Planes };

std::string memberName(Member m) { return m == Member::Byte ? "8bit" : m == Member::Short ? "16bit" : "planes"; }

int largest(Member m) { return m == Member::Short ? 32767 : 255; }

template <class T>
ImgBuf<T, 1> randomPlane(int w, int h, unsigned seed, int lo, int hi) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  ImgBuf<T, 1> p;
  p.resize(ImgSize(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = T(d(rng));
  return p;
}

// Nine random fields of one member, the outputs, and the call.
template <class Field>
struct Fields {
  std::array<Field, 9> f;
  Field current, missing;
  FieldBlock<Field> block() const {
    FieldBlock<Field> b{};
    for (int i = 0; i < 9; ++i) b.f[i] = &f[std::size_t(i)];
    return b;
  }
};

template <class Field>
Field randomField(int w, int h, unsigned seed, int hi) {
  if constexpr (std::is_same_v<Field, ImgBufP3<U8>>)
    return zvtest::randomFrame<U8>(w, h, seed, 0, hi);
  else if constexpr (std::is_same_v<Field, ImgBuf<short, 1>>)
    return randomPlane<short>(w, h, seed, 0, hi);
  else
    return randomPlane<U8>(w, h, seed, 0, hi);
}

template <class Field>
Fields<Field> randomFields(int w, int h, int hi) {
  Fields<Field> out;
  for (int i = 0; i < 9; ++i) out.f[std::size_t(i)] = randomField<Field>(w, h, 100u + unsigned(i), hi);
  return out;
}

template <class Field>
int run(Fields<Field>& in, const DeinterlaceSettings& s, int* inserted = nullptr) {
  if constexpr (std::is_same_v<Field, ImgBufP3<U8>>)
    return deinterlaceCoreP3(in.block(), in.current, in.missing, s, inserted);
  else
    return deinterlaceCore(in.block(), in.current, in.missing, s, inserted);
}

// Sample accessors over both record kinds (plane 0 of a three-plane record unless given).
template <class T>
int sample(const ImgBuf<T, 1>& p, int x, int y, int = 0) {
  return p.at(x, y);
}
int sample(const ImgBufP3<U8>& p, int x, int y, int k = 0) { return p.at(k, x, y); }
template <class T>
int planes(const ImgBuf<T, 1>&) {
  return 1;
}
int planes(const ImgBufP3<U8>&) { return 3; }

template <class Field>
bool equalFields(const Field& a, const Field& b) {
  if (!(a.size == b.size)) return false;
  for (int k = 0; k < planes(a); ++k)
    for (int y = 0; y < a.size.height; ++y)
      for (int x = 0; x < a.size.width; ++x)
        if (sample(a, x, y, k) != sample(b, x, y, k)) return false;
  return true;
}

// The spatial estimate each member starts from: the rounded line average (one plane, last
// row F0's), or the kernel phase half way down with the line average along its outer band.
template <class Field>
Field expectedEstimate(const Field& f0) {
  if constexpr (std::is_same_v<Field, ImgBufP3<U8>>) {
    return zvtest::missingLineReference(f0);
  } else {
    Field e;
    e.resize(f0.size);
    const int w = f0.size.width, h = f0.size.height;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        e.at(x, y) = y + 1 < h ? zvtest::halfSumToEven(f0.at(x, y), f0.at(x, y + 1)) : f0.at(x, y);
    return e;
  }
}

DeinterlaceSettings settings(float sigma, float balance, int listSize = 4, float own = 0.3f) {
  DeinterlaceSettings s;
  s.sigma = sigma;
  s.ownWeight = own;
  s.listSize = listSize;
  s.balance = balance;
  s.chromaWeight = 0.5f;
  s.dirErrorSigma = 1.f;
  s.motionErrorSigma = 1.5f;
  return s;
}

// ---- the line-average course and refusals ---------------------------------------------

struct CourseRow {
  std::string name;
  int w, h;
  float sigma;
  int listSize;
  int result;
  bool estimate;  // missing = the spatial estimate (else a copy of F0)
};
template <class Field>
void checkCourse(const CourseRow& r, Member m) {
  auto in = randomFields<Field>(r.w, r.h, largest(m));
  ASSERT_EQ(run(in, settings(r.sigma, 0.5f, r.listSize)), r.result);
  EXPECT_TRUE(equalFields(in.current, in.f[0]));
  if (r.estimate)
    EXPECT_TRUE(equalFields(in.missing, expectedEstimate(in.f[0])));
  else
    EXPECT_TRUE(equalFields(in.missing, in.f[0]));
}
class CourseTest : public ::testing::TestWithParam<std::tuple<CourseRow, Member>> {};

TEST_P(CourseTest, LineAverageOrCopy) {
  const auto& [row, member] = GetParam();
  if (member == Member::Byte) checkCourse<ImgBuf<U8, 1>>(row, member);
  if (member == Member::Short) checkCourse<ImgBuf<short, 1>>(row, member);
  if (member == Member::Planes) checkCourse<ImgBufP3<U8>>(row, member);
}

void PrintTo(const CourseRow& r, std::ostream* os) { *os << r.name; }
void PrintTo(Member m, std::ostream* os) { *os << memberName(m); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CourseTest,
    ::testing::Combine(::testing::Values(CourseRow{"sigma_0_5_averages", 80, 70, 0.5f, 3, 1, true},
                                         CourseRow{"sigma_0_5_smallest_block", 66, 66, 0.5f, 1, 1, true},
                                         CourseRow{"narrow_block_copies", 65, 80, 4.f, 3, 0, false},
                                         CourseRow{"low_block_copies", 80, 65, 4.f, 3, 0, false},
                                         CourseRow{"list_size_0_copies", 80, 70, 4.f, 0, 0, false},
                                         CourseRow{"list_size_7_copies", 80, 70, 4.f, 7, 0, false}),
                       ::testing::Values(Member::Byte, Member::Short, Member::Planes)),
    zvtest::ParamName());

TEST(DeinterlaceCore, FieldsOfDifferentSizesAreRefused) {
  auto in = randomFields<ImgBuf<U8, 1>>(80, 70, 255);
  in.f[7] = randomPlane<U8>(80, 68, 9, 0, 255);
  EXPECT_EQ(run(in, settings(4.f, 0.5f)), 0);
  EXPECT_TRUE(equalFields(in.missing, in.f[0]));
}

// ---- the blend ----------------------------------------------------------------------------

struct BalanceRow {
  std::string name;
  float balance;
  int dirCount;
};
class BalanceTest : public ::testing::TestWithParam<std::tuple<BalanceRow, Member>> {};

// Candidates tried per balance (5 directional; 70 + 16 motion, three planes 90 + 16), and
// outside the block region the estimate and F0 stay.
template <class Field>
void checkBalance(const BalanceRow& r, Member m) {
  auto in = randomFields<Field>(100, 90, largest(m));
  int inserted = -1;
  const float sigma = m == Member::Short ? 2000.f : 15.f;
  ASSERT_EQ(run(in, settings(sigma, r.balance), &inserted), 1);
  const bool motion = r.balance > 0.05f;
  const int motionCount = m == Member::Planes ? 106 : 86;
  EXPECT_EQ(inserted, r.dirCount + (motion ? motionCount : 0));
  EXPECT_TRUE(equalFields(in.current, in.f[0]));
  const Field estimate = expectedEstimate(in.f[0]);
  int changed = 0;
  for (int k = 0; k < planes(estimate); ++k)
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 100; ++x) {
        const bool inside = x >= 32 && y >= 32 && x < 68 && y < 58;
        if (!inside) ASSERT_EQ(sample(in.missing, x, y, k), sample(estimate, x, y, k)) << x << " " << y;
        else changed += sample(in.missing, x, y, k) != sample(estimate, x, y, k);
      }
  EXPECT_GT(changed, 0);
}

TEST_P(BalanceTest, TriesItsCandidatesInsideTheBlockRegion) {
  const auto& [row, member] = GetParam();
  if (member == Member::Byte) checkBalance<ImgBuf<U8, 1>>(row, member);
  if (member == Member::Short) checkBalance<ImgBuf<short, 1>>(row, member);
  if (member == Member::Planes) checkBalance<ImgBufP3<U8>>(row, member);
}

void PrintTo(const BalanceRow& r, std::ostream* os) { *os << r.name; }

INSTANTIATE_TEST_SUITE_P(Balances, BalanceTest,
                         ::testing::Combine(::testing::Values(BalanceRow{"directional_only", 0.0f, 5},
                                                              BalanceRow{"both", 0.5f, 5},
                                                              BalanceRow{"motion_only", 1.0f, 0}),
                                            ::testing::Values(Member::Byte, Member::Short, Member::Planes)),
                         zvtest::ParamName());

// Directional candidates are clamped into the range of the two field lines around them:
// with only those (and a line average inside that range too) every missing sample stays
// inside it. Motion candidates are not clamped: a bright neighbour field over a dark,
// still centre field leaves samples above it.
TEST(DeinterlaceCore, OnlyDirectionalCandidatesAreClamped) {
  auto in = randomFields<ImgBuf<U8, 1>>(110, 96, 255);
  ASSERT_EQ(run(in, settings(40.f, 0.0f, 6, 0.01f)), 1);
  const auto& f0 = in.f[0];
  for (int y = 32; y < 64; ++y)
    for (int x = 32; x < 78; ++x) {
      const int lo = std::min(f0.at(x, y), f0.at(x, y + 1)), hi = std::max(f0.at(x, y), f0.at(x, y + 1));
      ASSERT_GE(in.missing.at(x, y), lo) << x << " " << y;
      ASSERT_LE(in.missing.at(x, y), hi) << x << " " << y;
    }

  // A still centre field among brighter neighbours (not so far that the rank errors
  // saturate and the candidates count as empty): motion candidates bring the neighbours'
  // level in, above both field lines.
  Fields<ImgBuf<U8, 1>> still;
  for (int i = 0; i < 9; ++i) {
    still.f[std::size_t(i)].resize(ImgSize(110, 96));
    still.f[std::size_t(i)].fill(i == 0 ? U8(100) : U8(140));
  }
  ASSERT_EQ(run(still, settings(200.f, 1.0f, 2, 0.01f)), 1);
  EXPECT_GT(still.missing.at(50, 45), 130);
}

// The weight map replaces both outputs' block regions only when asked.
TEST(DeinterlaceCore, WeightMapOnlyWhenAsked) {
  for (bool asked : {false, true}) {
    auto in = randomFields<ImgBuf<short, 1>>(90, 80, 32767);
    DeinterlaceSettings s = settings(3000.f, 0.5f);
    s.weightMap = asked;
    ASSERT_EQ(run(in, s), 1);
    EXPECT_EQ(equalFields(in.current, in.f[0]), !asked);
    int same = 0;
    for (int y = 32; y < 48; ++y)
      for (int x = 32; x < 58; ++x) same += in.current.at(x, y) == in.missing.at(x, y);
    EXPECT_EQ(same == 16 * 26, asked);
  }
}

// An own weight of 0 is floored: the blend is the one with the least weight, where no
// candidate weighs the estimate stays (nothing divides 0 by 0).
TEST(DeinterlaceCore, OwnWeightZeroIsFloored) {
  auto zero = randomFields<ImgBufP3<U8>>(96, 80, 255);
  auto least = randomFields<ImgBufP3<U8>>(96, 80, 255);
  ASSERT_EQ(run(zero, settings(0.6f, 0.5f, 2, 0.f)), 1);
  ASSERT_EQ(run(least, settings(0.6f, 0.5f, 2, 1e-5f)), 1);
  EXPECT_TRUE(equalFields(zero.missing, least.missing));
  const ImgBufP3<U8> estimate = expectedEstimate(zero.f[0]);
  int kept = 0;
  for (int y = 32; y < 48; ++y)
    for (int x = 32; x < 64; ++x) kept += zero.missing.at(0, x, y) == estimate.at(0, x, y);
  EXPECT_GT(kept, 0);
}

// The three-plane form works on stripes of its block region, each evaluated with the rows
// its error smoothing reads above and below: every stripe height gives the outputs of
// the region at once (fields of noise, where every candidate's smoothed error differs
// from row to row; region heights around the stripes' and the smoothing's edges), in any
// order the caller's runner takes them.
struct StripeRow {
  std::string name;
  int regionHeight;
  int stripeRows;
  bool weightMap;
  bool backwards;  // the stripes run by the caller's runner, last first
};
class StripeTest : public ::testing::TestWithParam<StripeRow> {};

TEST_P(StripeTest, GivesTheWholeRegionsOutputs) {
  const StripeRow& r = GetParam();
  auto whole = randomFields<ImgBufP3<U8>>(100, 64 + r.regionHeight, 255);
  auto striped = randomFields<ImgBufP3<U8>>(100, 64 + r.regionHeight, 255);
  DeinterlaceSettings s = settings(9.f, 0.5f, 3);
  s.dirErrorSigma = 2.f;
  s.motionErrorSigma = 2.f;
  s.weightMap = r.weightMap;
  s.stripeRows = 1 << 20;  // one stripe
  int insertedWhole = 0, insertedStriped = 0;
  ASSERT_EQ(run(whole, s, &insertedWhole), 1);
  s.stripeRows = r.stripeRows;
  if (r.backwards)
    s.runItems = [](int count, const std::function<void(int)>& item) {
      for (int i = count - 1; i >= 0; --i) item(i);
    };
  ASSERT_EQ(run(striped, s, &insertedStriped), 1);
  EXPECT_EQ(insertedStriped, insertedWhole);
  EXPECT_TRUE(equalFields(striped.missing, whole.missing));
  EXPECT_TRUE(equalFields(striped.current, whole.current));
}
INSTANTIATE_TEST_SUITE_P(
    Heights, StripeTest,
    ::testing::Values(StripeRow{"rows_1_of_20", 20, 1, false, false}, StripeRow{"rows_5_of_37", 37, 5, false, false},
                      StripeRow{"rows_9_of_37", 37, 9, false, false}, StripeRow{"rows_16_of_70", 70, 16, false, false},
                      StripeRow{"rows_32_of_96", 96, 32, false, false}, StripeRow{"rows_32_of_97", 97, 32, false, false},
                      StripeRow{"rows_32_of_63", 63, 32, false, false},
                      StripeRow{"rows_7_of_40_weight_map", 40, 7, true, false},
                      StripeRow{"rows_5_of_37_last_first", 37, 5, false, true},
                      StripeRow{"rows_7_of_40_weight_map_last_first", 40, 7, true, true}),
    zvtest::ParamName());

// The allowance (the integer part of sigma) is added to the directional errors, with
// saturation, not taken off them: on flat fields every directional candidate agrees
// exactly, so its weight error is the allowance alone and the weight map shows the
// table's weight of it (it would show the full weight were the allowance subtracted).
struct AllowanceRow {
  std::string name;
  Member member;
  float sigma;
  int weight;  // weight map inside the block region
};
class AllowanceTest : public ::testing::TestWithParam<AllowanceRow> {};

template <class Field>
void checkAllowance(const AllowanceRow& r) {
  Fields<Field> flat;
  for (int i = 0; i < 9; ++i) {
    flat.f[std::size_t(i)].resize(ImgSize(90, 80));
    if constexpr (std::is_same_v<Field, ImgBufP3<U8>>)
      flat.f[std::size_t(i)].fill({U8(100), U8(120), U8(140)});
    else
      flat.f[std::size_t(i)].fill(typename std::remove_pointer_t<decltype(flat.f[0].data)>(100));
  }
  DeinterlaceSettings s = settings(r.sigma, 0.0f, 2);
  s.weightMap = true;
  ASSERT_EQ(run(flat, s), 1);
  const int plane = std::is_same_v<Field, ImgBufP3<U8>> ? 2 : 0;
  for (int y = 32; y < 48; ++y)
    for (int x = 32; x < 58; ++x) ASSERT_EQ(sample(flat.current, x, y, plane), r.weight) << x << " " << y;
}

TEST_P(AllowanceTest, IsAddedToTheDirectionalErrors) {
  const AllowanceRow& r = GetParam();
  if (r.member == Member::Byte) checkAllowance<ImgBuf<U8, 1>>(r);
  if (r.member == Member::Short) checkAllowance<ImgBuf<short, 1>>(r);
  if (r.member == Member::Planes) checkAllowance<ImgBufP3<U8>>(r);
}
INSTANTIATE_TEST_SUITE_P(
    Sigmas, AllowanceTest,
    // 255 exp(-1) = 93.8; 255 exp(-(10 / 10.9)^2) = 109.9; 32767 x 0.36788 = 12054.3.
    ::testing::Values(AllowanceRow{"sigma_10_8bit", Member::Byte, 10.f, 93},
                      AllowanceRow{"sigma_10_9_8bit", Member::Byte, 10.9f, 109},
                      AllowanceRow{"sigma_10_planes", Member::Planes, 10.f, 93},
                      AllowanceRow{"sigma_1285_16bit", Member::Short, 1285.f, 12054}),
    zvtest::ParamName());

}  // namespace
