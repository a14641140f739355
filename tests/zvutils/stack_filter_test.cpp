// Five-tap filter across a stack of images: against a reference built from the values
// before the call (so writing with already-filtered neighbours shows), for one- and
// three-channel images, with the first and last two images unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/base_revision_scope.h"
#include "tests/support/param_names.h"
#include "zvutils/img_filters.h"

namespace {

// Owns a set of equally sized images and keeps a separate table of raw pointers to them, because
// the filter takes an array of image pointers. The table can be redirected to a foreign image
// without changing ownership, which the size test uses.
template <class Image>
struct Stack {
  static constexpr int C = Image::channels;
  int w, h;
  std::vector<std::unique_ptr<Image>> owned;
  std::vector<Image*> ptrs;
  Stack(int count, int w_, int h_) : w(w_), h(h_) {
    for (int i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<Image>(w, h));
      ptrs.push_back(owned.back().get());
    }
  }
  // Samples of one pixel lie next to each other in a row, so x is scaled by the channel count:
  // with three channels, pixel 2 channel 1 is sample 2 * 3 + 1 = 7.
  float& at(int i, int x, int y, int c) { return ptrs[i]->row(y)[x * C + c]; }
  // Copies the samples through row(y), so only the w * C samples of each row are taken, whatever
  // the distance between rows. Sample x of row y lands at index y * w * C + x.
  std::vector<float> values(int i) {
    std::vector<float> v;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * C; ++x) v.push_back(ptrs[i]->row(y)[x]);
    return v;
  }
};

struct StackCase {
  const char* name;
  int count;
  float weights[5];
};

template <class Image>
void checkAgainstReference(const StackCase& c) {
  Stack<Image> s(c.count, 7, 5);
  // Seeding with the image count gives a case the same samples on every run.
  std::mt19937 rng(c.count);
  std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
  for (int i = 0; i < c.count; ++i)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7 * Image::channels; ++x) s.ptrs[i]->row(y)[x] = dist(rng);
  std::vector<std::vector<float>> before;
  // The filter overwrites its input images, so the copies must be taken before the call.
  for (int i = 0; i < c.count; ++i) before.push_back(s.values(i));

  EXPECT_EQ(seqFilter5(s.ptrs.data(), c.count, c.weights), 0);
  for (int i = 0; i < c.count; ++i) {
    const auto after = s.values(i);
    for (std::size_t k = 0; k < after.size(); ++k) {
      float expected = before[i][k];
      // The first and last two images lack a neighbour on one side. With 5 images only image 2
      // passes this test; with 4 the range 2 to 1 is empty, so every image must come back
      // unchanged.
      if (i >= 2 && i <= c.count - 3) {
        expected = 0;
        // Tap t reads image i + t - 2, so weight 0 belongs to the image two places earlier and
        // weight 4 to the one two places later. With the weights of leftOnly, image 4 becomes
        // before[2] + before[3]; a reversed order of weights would show.
        for (int t = 0; t < 5; ++t) expected += c.weights[t] * before[i + t - 2][k];
      }
      ASSERT_NEAR(after[k], expected, 1e-5f) << "image " << i << " sample " << k;
    }
  }
}

class FilterStack5 : public zvtest::SecondRevisionTest,
                     public ::testing::WithParamInterface<StackCase> {};

TEST_P(FilterStack5, PlanesMatchReference) { checkAgainstReference<GIMG<float>>(GetParam()); }
TEST_P(FilterStack5, ThreeChannelImagesMatchReference) {
  checkAgainstReference<IMG3<float>>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterStack5,
    ::testing::Values(StackCase{"count4Unchanged", 4, {0.5f, -1.0f, 3.0f, 2.0f, 0.25f}},
                      StackCase{"count5", 5, {0.5f, -1.0f, 3.0f, 2.0f, 0.25f}},
                      StackCase{"asymmetric", 9, {0.7f, -0.3f, 1.1f, 0.4f, -0.9f}},
                      StackCase{"identity", 7, {0, 0, 1, 0, 0}},
                      StackCase{"leftOnly", 8, {1, 1, 0, 0, 0}}),
    zvtest::ParamName());

TEST(FilterStack5, MeanOfConsecutiveConstantsIsTheMiddleOne) {
  Stack<GIMG<float>> s(7, 4, 3);
  // Image i holds the value i, so the mean of five consecutive images is the middle one: image 3
  // gives 0.2 * (1 + 2 + 3 + 4 + 5) = 3. The unfiltered end images also keep i, so one check
  // serves for all.
  for (int i = 0; i < 7; ++i)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) s.at(i, x, y, 0) = float(i);
  const float w[5] = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
  EXPECT_EQ(filterStack5(s.ptrs.data(), 7, w), 0);
  for (int i = 0; i < 7; ++i)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) ASSERT_NEAR(s.at(i, x, y, 0), float(i), 1e-5f);
}

TEST(FilterStack5, ImagesOfDifferentSizesRefused) {
  Stack<GIMG<float>> s(5, 4, 3);
  GIMG<float> other(5, 3);
  // Only the pointer table changes; the replaced image stays owned by the stack, and the wider
  // one, a local, outlives the call.
  s.ptrs[3] = &other;
  const float w[5] = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
  EXPECT_THROW(filterStack5(s.ptrs.data(), 5, w), std::invalid_argument);
}

}  // namespace
