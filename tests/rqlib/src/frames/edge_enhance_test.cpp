// Tiled edge enhancement of a doubled luma: whatever the tile size (a row or a column
// each, tiles smaller than the margin, odd sizes, the default tiles on one and on eight
// threads) the result is the whole-plane enhancement sample for sample, on a photograph
// and on noise, in 8 and 16 bits, also for planes too small for the 7-tap filters; an
// allocation failure leaves the luma as it was.
#include "frames/edge_enhance.h"

#include <gtest/gtest.h>

#include <string>

#include "edge_reference.h"
#include "imgbuf/img_exceptions.h"
#include "platform/ipp/ipp_memory.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "tests/support/photo_frames.h"
#include "tests/support/random_frames.h"
#include "platform/omp/thread_count_scope.h"

namespace {

using U8 = unsigned char;

struct TileRow {
  std::string name;
  bool photo;  // a photograph's luma, else uniform noise over the whole range
  int width, height;
  int tileRows, tileColumns;  // 0: the default
  int threads;
  float strength;
};
class EdgeTilesTest : public zvtest::VideoRevisionTestWithParam<TileRow> {};

template <class T>
ImgBuf<T, 1> lumaOf(const TileRow& row) {
  if (row.photo) return zvtest::planeOf<T>(zvtest::photoYCbCr("chelsea.png", 60, 20, row.width, row.height), 0,
                                            sizeof(T) == 1 ? 1 : 128);
  return zvtest::randomPlane<T>(row.width, row.height, 7u, sizeof(T) == 1 ? 0 : -32768, sizeof(T) == 1 ? 255 : 32767);
}

template <class T>
void checkTiles(const TileRow& row) {
  const ImgBuf<T, 1> luma = lumaOf<T>(row);
  const ImgBuf<T, 1> want = frames_test::wholePlaneEdges(luma, row.strength);
  ImgBuf<T, 1> tiled = zvtest::copyOfPlane(luma);
  {
    zv::ThreadCountScope threads(row.threads);
    enhanceEdges(tiled, row.strength, row.tileRows, row.tileColumns);
  }
  EXPECT_TRUE(zvtest::samePlane(tiled, want));
}

TEST_P(EdgeTilesTest, TilesGiveTheWholePlaneResult) {
  checkTiles<U8>(GetParam());
  checkTiles<short>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, EdgeTilesTest,
    ::testing::Values(TileRow{"photoOddTiles", true, 160, 111, 37, 41, 8, 1.1f},
                      TileRow{"photoTilesBelowTheMargin", true, 96, 90, 5, 3, 8, 1.5f},
                      TileRow{"photoRowByRow", true, 64, 40, 1, 0, 4, 1.1f},
                      TileRow{"photoColumnByColumn", true, 40, 64, 0, 1, 4, 1.1f},
                      TileRow{"photoDefaultTiles", true, 380, 260, 0, 0, 8, 1.1f},
                      TileRow{"photoDefaultTilesOneThread", true, 380, 260, 0, 0, 1, 1.1f},
                      TileRow{"noiseTilesOfSixteen", false, 77, 100, 16, 16, 8, 1.1f},
                      TileRow{"tooFewRowsForTheFilters", true, 50, 6, 2, 9, 8, 1.1f},
                      TileRow{"tooFewColumnsForTheFilters", true, 5, 70, 9, 2, 8, 1.1f}),
    zvtest::ParamName());

class EdgeTilesFailureTest : public zvtest::VideoRevisionTest {};

TEST_F(EdgeTilesFailureTest, AllocationFailureLeavesTheLuma) {
  const ImgBuf<U8, 1> luma = zvtest::randomPlane<U8>(64, 200, 3u, 0, 255);
  ImgBuf<U8, 1> plane = zvtest::copyOfPlane(luma);
  zvIppFailAllocations(1000);
  EXPECT_THROW(enhanceEdges(plane, 1.1f, 16, 16), MemoryException);
  zvIppFailAllocations(0);
  EXPECT_TRUE(zvtest::samePlane(plane, luma));
}

}  // namespace
