// The grids on several threads: the splat of the bilateral grid (rows of cells side by
// side) and the pixel counts of the regional histogram (rows of cells, or bands counting
// on their own when the cells are few and large) must give the one-thread planes bit for
// bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "testkit/float_plane.h"
#include "tests/support/param_names.h"
#include "platform/omp/thread_count_scope.h"
#include "zvenhlib/grid/bilateral_grid.h"
#include "zvenhlib/grid/region_hist_grid.h"

namespace {

struct GridThreadCase {
  const char* name;
  bool histogram;  // RegionHistGrid, else BilateralGrid
  int width, height, cell;
  float bin;
};

class GridThreads : public ::testing::TestWithParam<GridThreadCase> {};

// Texture with edges and a few values outside 0..1 (clamped or saturated by the grids).
std::unique_ptr<GIMG<float>> texturedPlane(int w, int h) {
  return zvtest::makePlane(w, h, [](int x, int y) {
    const unsigned n = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
    const float noise = float(n % 1000u) / 1000.0f;
    const float edge = (x / 37 + y / 29) % 2 ? 0.7f : 0.2f;
    return 0.8f * edge + 0.25f * noise - 0.02f;
  });
}

std::unique_ptr<GIMG<float>> runGrid(const GridThreadCase& c, int threads) {
  zv::ThreadCountScope scope(threads);
  auto plane = texturedPlane(c.width, c.height);
  if (c.histogram) {
    RegionHistGrid grid;
    EXPECT_EQ(grid.setup(c.width, c.height, 0.0f, 1.0f, c.cell, c.bin, 0.05f, 0.95f, 0.5f, 0.4f, 0), 0);
    EXPECT_EQ(grid.apply(*plane, 0.7f, 0.0f, 0.3f), 0);
  } else {
    const auto guide = zvtest::copyPlane(*plane);
    BilateralGrid grid;
    EXPECT_EQ(grid.setup(c.width, c.height, 0.0f, 1.0f, c.cell, c.bin, 0), 0);
    EXPECT_EQ(grid.filter(*plane, *guide, 0.0f), 0);
  }
  return plane;
}

TEST_P(GridThreads, FourThreadsGiveTheOneThreadPlane) {
  const GridThreadCase& c = GetParam();
  const auto one = runGrid(c, 1);
  const auto four = runGrid(c, 4);
  for (int y = 0; y < c.height; ++y)
    ASSERT_EQ(std::memcmp(one->row(y), four->row(y), sizeof(float) * std::size_t(c.width)), 0) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridThreads,
    ::testing::Values(GridThreadCase{"bilateralSmallCells", false, 640, 600, 25, 0.15f},
                      GridThreadCase{"bilateralFineBins", false, 640, 600, 16, 0.0375f},
                      GridThreadCase{"bilateralThreeCellRows", false, 640, 600, 250, 0.1f},
                      GridThreadCase{"histogramSmallCells", true, 640, 600, 50, 0.01f},
                      GridThreadCase{"histogramThreeCellRows", true, 640, 600, 250, 0.01f},
                      GridThreadCase{"histogramOneCell", true, 640, 600, 1500, 0.01f}),
    zvtest::ParamName());

}  // namespace
