// The per-sample steps of the fused kernels against the block operations they stand for,
// over every pair of bytes and a spread of shorts (the extremes among them).
#include "kernels/sample_ops.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "kernels/block_ops.h"
#include "tests/support/param_names.h"

namespace {

using U8 = unsigned char;

// a (row) and b (column) over all the values given, as two planes.
template <class T>
struct PairPlanes {
  // want only gets its size here; checkStep fills it with the block operation's result.
  ImgBuf<T, 1> a, b, want;
  explicit PairPlanes(const std::vector<T>& values) {
    const int n = int(values.size());
    for (ImgBuf<T, 1>* p : {&a, &b, &want}) p->resize(n, n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // a is constant along a row, so row y holds values[y] throughout; the weight step of
        // checkStep relies on this.
        a.at(x, y) = values[y];
        b.at(x, y) = values[x];
      }
  }
};

std::vector<U8> allBytes() {
  std::vector<U8> v;
  // The counter is an int because a byte would wrap from 255 to 0 and never end the loop.
  for (int i = 0; i < 256; ++i) v.push_back(U8(i));
  return v;
}
std::vector<short> someShorts() {
  std::vector<short> v = {-32768, -32767, -32766, -16385, -2, -1, 0, 1, 2, 3, 16383, 32766, 32767};
  // Runs from -300 to 295, 86 values; with the 13 above that makes 99 values and 9801 pairs.
  for (int i = -300; i <= 300; i += 7) v.push_back(short(i));
  return v;
}

struct StepCase {
  const char* name;
  int step;  // 0 absolute difference, 1 mean, 2 saturating sum, 3 saturating difference, 4 weight
  // A case with shorts must use step 0 or 1, as checkStep compiles the other steps for bytes only.
  bool shorts;
};

class SampleStepTest : public ::testing::TestWithParam<StepCase> {};

template <class T>
void checkStep(int step, const std::vector<T>& values) {
  PairPlanes<T> p(values);
  const auto a = vk::asConst(vk::whole(p.a)), b = vk::asConst(vk::whole(p.b));
  if (step == 0) vk::absDiff(a, b, vk::whole(p.want));
  if (step == 1) vk::mean(a, b, vk::whole(p.want));
  if constexpr (std::is_same_v<T, U8>) {
    if (step == 2) vk::addSat(a, b, vk::whole(p.want));
    if (step == 3) {
      // subSat works in place and takes b away from its target, so want has to start as a copy of
      // a.
      p.a.copyTo(p.want);
      vk::subSat(b, vk::whole(p.want));
    }
    if (step == 4) {  // row y weighed by w = values[y]
      p.b.copyTo(p.want);
      // scaleByWeight takes one weight per call, so each row goes in as a block of height 1 with
      // its own weight.
      for (int y = 0; y < p.want.size.height; ++y)
        vk::scaleByWeight(vk::Block<U8>{p.want.row(y), p.want.step, ImgSize(p.want.size.width, 1)}, values[y]);
    }
  }
  for (int y = 0; y < p.a.size.height; ++y)
    for (int x = 0; x < p.a.size.width; ++x) {
      const T u = p.a.at(x, y), v = p.b.at(x, y);
      T got{};
      if (step == 0) got = vk::absDiffOf(u, v);
      if (step == 1) got = vk::meanOf(u, v);
      if constexpr (std::is_same_v<T, U8>) {
        if (step == 2) got = vk::addSatOf(u, v);
        if (step == 3) got = vk::subSatOf(u, v);
        // The arguments are swapped against the other steps: the sample scaled is v from b, the
        // weight is u from a.
        if (step == 4) got = vk::scaleByWeightOf(v, u);
      }
      // The casts to int make failing bytes print as numbers instead of characters.
      ASSERT_EQ(int(got), int(p.want.at(x, y))) << int(u) << " " << int(v);
    }
}

TEST_P(SampleStepTest, MatchesTheBlockOperation) {
  const StepCase& c = GetParam();
  if (c.shorts) checkStep<short>(c.step, someShorts());
  else checkStep<U8>(c.step, allBytes());
}

INSTANTIATE_TEST_SUITE_P(Steps, SampleStepTest,
                         ::testing::Values(StepCase{"absDiffBytes", 0, false}, StepCase{"meanBytes", 1, false},
                                           StepCase{"addSatBytes", 2, false}, StepCase{"subSatBytes", 3, false},
                                           StepCase{"weightBytes", 4, false},
                                           StepCase{"absDiffShorts", 0, true}, StepCase{"meanShorts", 1, true}),
                         zvtest::ParamName());

}  // namespace
