// Reuse of image rows: kept only inside a scope, only for large rows, handed out again
// for the same geometry, and all released when the last scope ends.
#include "zvutils/image_row_cache.h"

#include <gtest/gtest.h>

#include <memory>

#include "zvutils/img.h"

namespace {

using zv::ImageRowCache;

// 1024 x 256 floats: 1 MiB, above the threshold.
std::unique_ptr<GIMG<float>> largePlane(int w = 1024, int h = 256) {
  return std::make_unique<GIMG<float>>(w, h);
}

TEST(ImageRowCache, OutsideAScopeNothingIsKept) {
  largePlane().reset();
  EXPECT_EQ(0u, ImageRowCache::keptBytes());
}

TEST(ImageRowCache, FreedRowsComeBackForTheSameGeometryOnly) {
  const ImageRowCache scope;
  auto a = largePlane();
  float* const rows = a->buffer;
  const int step = a->step;
  a.reset();
  EXPECT_GE(ImageRowCache::keptBytes(), std::size_t(1024) * 256 * sizeof(float));
  auto other = largePlane(1000, 256);  // another row length: fresh rows
  EXPECT_NE(rows, other->buffer);
  auto b = largePlane();
  EXPECT_EQ(rows, b->buffer);
  EXPECT_EQ(step, b->step);
  EXPECT_EQ(0u, ImageRowCache::keptBytes());
  b->buffer[0] = 1.0f;  // usable
}

TEST(ImageRowCache, SmallRowsAreNotKept) {
  const ImageRowCache scope;
  GIMG<float>* small = new GIMG<float>(16, 16);
  delete small;
  EXPECT_EQ(0u, ImageRowCache::keptBytes());
}

TEST(ImageRowCache, TheLastScopeReleasesWhatIsKept) {
  auto survivor = [] {
    const ImageRowCache outer;
    {
      const ImageRowCache inner;
      largePlane().reset();
    }
    EXPECT_GT(ImageRowCache::keptBytes(), 0u) << "the outer scope still keeps it";
    return largePlane(512, 1024);  // outlives the scope: freed normally later
  }();
  EXPECT_EQ(0u, ImageRowCache::keptBytes());
  survivor.reset();
  EXPECT_EQ(0u, ImageRowCache::keptBytes());
}

}  // namespace
