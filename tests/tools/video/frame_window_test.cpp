// The window of frames: it reads only as far ahead as asked, lets go of what lies behind,
// repeats the first and last frames beyond the ends, and refuses frames it let go of.
#include "tools/video/frame_window.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/param_names.h"

namespace {

using zvvideo::RgbFrame;

// count frames of 2 x 2, frame k filled with k; counts what was read.
class CountingReader final : public zvvideo::FrameReader {
 public:
  explicit CountingReader(int count) : count_(count) {}
  bool next(RgbFrame* f) override {
    if (read >= count_) return false;
    *f = RgbFrame(2, 2, 8);
    for (auto& s : f->samples) s = std::uint16_t(read);
    ++read;
    return true;
  }
  int read = 0;

 private:
  int count_;
};

struct WindowRow {
  std::string name;
  int frames, before, after;
};

class FrameWindowWalk : public ::testing::TestWithParam<WindowRow> {};

TEST_P(FrameWindowWalk, ReadsAheadOnlyAsFarAsTheModeLooks) {
  const WindowRow& r = GetParam();
  CountingReader reader(r.frames);
  zvvideo::FrameWindow window(reader, r.before, r.after);
  int k = 0;
  for (; window.hold(k, k); ++k) {
    EXPECT_EQ(std::min(r.frames, k + r.after + 1), reader.read) << k;
    for (int i = k - r.before; i <= k + r.after; ++i)
      EXPECT_EQ(std::clamp(i, 0, r.frames - 1), window.at(i).samples[0]) << k << ": " << i;
    if (k - r.before - 1 >= 1) {
      EXPECT_THROW(window.at(k - r.before - 1), std::logic_error) << k;
    }
    EXPECT_EQ(nullptr, window.find(-1));
  }
  EXPECT_EQ(r.frames, k);
  EXPECT_TRUE(window.ended());
}

INSTANTIATE_TEST_SUITE_P(Windows, FrameWindowWalk,
                         ::testing::Values(WindowRow{"single", 7, 0, 0}, WindowRow{"five", 9, 2, 2},
                                           WindowRow{"seven_of_three", 3, 3, 3}, WindowRow{"one_frame", 1, 2, 2},
                                           WindowRow{"lopsided", 6, 1, 3}),
                         zvtest::ParamName());

TEST(FrameWindow, EmptyInputHoldsNothing) {
  CountingReader reader(0);
  zvvideo::FrameWindow window(reader, 2, 2);
  EXPECT_FALSE(window.hold(0, 0));
  EXPECT_THROW(window.at(0), std::logic_error);
}

}  // namespace
