// Tiled edge enhancement of a doubled luma plane (see edge_enhance.h): each tile converts
// its samples and margins to float, enhances them and writes its own samples into a
// result plane, which replaces the luma once every tile is done. Each thread keeps its
// float planes and its enhancer from tile to tile: the work planes of a small tile stay in
// the cache and are allocated once per thread (whole-plane work planes were faulted in
// afresh for every frame and cost more than the filters).
#include "frames/edge_enhance.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "imgbuf/enh_edge.h"
#include "imgbuf/img_ipp_dispatch.h"
#include "platform/ipp/ipp_arith.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

template <class T>
constexpr float kFullScale = sizeof(T) == 1 ? 255.0f : 32767.0f;

// What a thread keeps from tile to tile.
struct TileWork {
  EnhEdge::Plane in, out;
  std::optional<EnhEdge> enhancer;
};

// [first, first + count) of a side of `extent` samples, widened by the margin within it.
struct Reach {
  int from, to;
};
Reach withMargin(int first, int count, int extent) {
  return Reach{std::max(0, first - kEdgeBandMargin), std::min(extent, first + count + kEdgeBandMargin)};
}

// The tile (x, y, w, h) of result = the same samples of the enhanced luma.
template <class T>
void enhanceTile(const ImgBuf<T, 1>& luma, int x, int y, int w, int h, float strength, ImgBuf<T, 1>& result,
                 TileWork& work) {
  const Reach across = withMargin(x, w, luma.width()), down = withMargin(y, h, luma.height());
  const IppiSize read{across.to - across.from, down.to - down.from};
  work.in.resize(read.width, read.height);
  zv::checkIpp(imgbuf_detail::convertRoi<T, float, 1>(luma.plane().row(down.from) + across.from, luma.step, work.in.data,
                                                      work.in.step, read));
  zv::checkIpp(ippiMulC_32f_C1IR(1.0f / kFullScale<T>, work.in.data, work.in.step, read));
  if (!work.enhancer) {
    work.enhancer.emplace(1.25f, 1.25f, 1e-4f, 1.0, 1.0);
    work.enhancer->gain = 3.0f * strength;
    work.enhancer->offset = strength;
  }
  work.enhancer->enhanceLuma(work.in, work.out);
  float* own = work.out.row(y - down.from) + (x - across.from);
  zv::checkIpp(ippiMulC_32f_C1IR(kFullScale<T>, own, work.out.step, IppiSize{w, h}));
  zv::checkIpp(imgbuf_detail::convertRoi<float, T, 1>(own, work.out.step, result.row(y) + x, result.step, IppiSize{w, h}));
}

}  // namespace

template <class T>
void enhanceEdges(ImgBuf<T, 1>& luma, float strength, int tileRows, int tileColumns) {
  if (luma.empty()) return;
  const int width = luma.width(), height = luma.height();
  if (tileRows <= 0) tileRows = kEdgeTileRows;
  if (tileColumns <= 0) tileColumns = kEdgeTileColumns;
  const int across = (width + tileColumns - 1) / tileColumns, down = (height + tileRows - 1) / tileRows;
  ImgBuf<T, 1> result;
  result.alloc(luma.size);
  zv::parallelForDynamicWith<TileWork>(0, across * down, [&](int k, TileWork& work) {
    const int x = (k % across) * tileColumns, y = (k / across) * tileRows;
    enhanceTile(std::as_const(luma), x, y, std::min(tileColumns, width - x), std::min(tileRows, height - y), strength,
                result, work);
  });
  luma = std::move(result);
}

template void enhanceEdges(ImgBuf<unsigned char, 1>&, float, int, int);
template void enhanceEdges(ImgBuf<short, 1>&, float, int, int);
