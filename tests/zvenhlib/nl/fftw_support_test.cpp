// Kept FFTW plans: one plan per size, direction and planner effort, shared by every
// request and usable after the object that asked first is gone; the first request
// plans on its buffer, later ones leave theirs alone.
#include "zvenhlib/nl/fftw_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using zv::nl::allocFftwBuffer;
using zv::nl::paddedFloats;
using zv::nl::planForward;
using zv::nl::planInverse;

TEST(KeptPlans, OnePlanPerSizeDirectionAndEffort) {
  const int rows = 12, cols = 10;
  zv::nl::FftwBuffer a = allocFftwBuffer(std::size_t(rows) * paddedFloats(cols));
  zv::nl::FftwBuffer b = allocFftwBuffer(std::size_t(rows) * paddedFloats(cols));
  ASSERT_TRUE(a && b);
  const zv::nl::FftwPlan first = planForward(1, rows, cols, a.get(), FFTW_ESTIMATE);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), planForward(1, rows, cols, b.get(), FFTW_ESTIMATE).get());
  EXPECT_EQ(first.get(), planForward(0, rows, cols, b.get(), FFTW_ESTIMATE).get()) << "depth 0 and 1 are 2-D";
  EXPECT_NE(first.get(), planInverse(1, rows, cols, b.get(), FFTW_ESTIMATE).get());
  EXPECT_NE(first.get(), planForward(2, rows, cols, b.get(), FFTW_ESTIMATE).get());
  EXPECT_NE(first.get(), planForward(1, rows, cols + 2, b.get(), FFTW_ESTIMATE).get());
  EXPECT_NE(first.get(), planForward(1, rows, cols, b.get(), FFTW_ESTIMATE | FFTW_DESTROY_INPUT).get());
}

TEST(KeptPlans, LaterRequestsLeaveTheirBufferAloneAndTheRoundTripHolds) {
  const int depth = 3, rows = 8, cols = 6, stride = paddedFloats(cols);
  const std::size_t floats = std::size_t(depth) * rows * stride;
  zv::nl::FftwBuffer scratch = allocFftwBuffer(floats);
  ASSERT_TRUE(scratch);
  // measuring overwrites the planning buffer, so a second planning would show
  {
    // planned by an owner that goes away before the plans are used again
    const zv::nl::FftwPlan f = planForward(depth, rows, cols, scratch.get(), FFTW_MEASURE);
    const zv::nl::FftwPlan i = planInverse(depth, rows, cols, scratch.get(), FFTW_MEASURE);
    ASSERT_TRUE(f && i);
  }
  zv::nl::FftwBuffer data = allocFftwBuffer(floats);
  ASSERT_TRUE(data);
  std::vector<float> original(floats, 0.0f);
  for (int z = 0; z < depth; ++z)
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x)
        original[(std::size_t(z) * rows + y) * stride + x] = std::sin(0.3f * x + 0.7f * y + 1.1f * z);
  std::copy(original.begin(), original.end(), data.get());
  const zv::nl::FftwPlan f = planForward(depth, rows, cols, data.get(), FFTW_MEASURE);
  const zv::nl::FftwPlan i = planInverse(depth, rows, cols, data.get(), FFTW_MEASURE);
  for (std::size_t k = 0; k < floats; ++k) ASSERT_EQ(original[k], data[k]) << "a kept plan was planned again";
  fftwf_execute_dft_r2c(f.get(), data.get(), reinterpret_cast<fftwf_complex*>(data.get()));
  fftwf_execute_dft_c2r(i.get(), reinterpret_cast<fftwf_complex*>(data.get()), data.get());
  const float n = float(depth * rows * cols);
  for (int z = 0; z < depth; ++z)
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        const std::size_t k = (std::size_t(z) * rows + y) * stride + x;
        ASSERT_NEAR(original[k], data[k] / n, 1e-5) << z << "," << y << "," << x;
      }
}

}  // namespace
