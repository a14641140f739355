// The 2x frame (see frame_2x.h): the luma tile by tile through the 2x tile core, the last
// row and column filled, optional edge enhancement, and the chroma doubled by rounded means
// from the centre's planes or their per-sample median over three or five frames.
#include "frames/frame_2x.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "frames/edge_enhance.h"
#include "frames/frame_codes.h"
#include "frames/tile_loop.h"
#include "imgbuf/img_buf_blocks.h"
#include "kernels/block_ops.h"
#include "sr/tile_core.h"
#include "zvutils/threading/parallel.h"

namespace {

constexpr int kTileMargin = 38;  // source samples of context around every tile
constexpr int kSources = 7;
constexpr int kCentre = 3;

// What the 16-bit frame differs in, beside its sample type.
template <class T>
struct FrameTraits;
template <>
struct FrameTraits<unsigned char> {
  static constexpr float kSigmaScale = 1.0f;
  static constexpr const char* kProgressTrace = "CB: Progress  rc=";
};
template <>
struct FrameTraits<short> {
  static constexpr float kSigmaScale = 128.0f;
  static constexpr const char* kProgressTrace = nullptr;  // the 16-bit frame does not trace its polls
};

bool hasContent(const Frame* f) { return f != nullptr && f->time >= 0; }

// S = the per-sample median of plane k of the frames [first, first + n).
template <class T>
void medianPlane(const FrameList& list, int first, int n, int k, ImgBuf<T, 1>& s) {
  const ImgSize size = planeFrameAt<T>(list, kCentre)->planes[k].size;
  ImgBuf<T, 1> sorted[5];
  ImgBuf<unsigned char, 1> mask;
  mask.alloc(size);
  for (int i = 0; i < n; ++i) {
    sorted[i].alloc(size);
    sorted[i].fill(std::numeric_limits<T>::max());
  }
  for (int i = 0; i < n; ++i) planeFrameAt<T>(list, first + i)->planes[k].insertSorted(sorted, n, mask);
  sorted[n / 2].copyTo(s);
}

// dst = the chroma plane doubled from s: s itself, the rounded means with the right, the
// lower and (mean of those two) the diagonal neighbour; the last row and column repeat.
template <class T>
void doubleChroma(const ImgBuf<T, 1>& s, ImgBuf<T, 1>& dst) {
  const ImgSize size = s.size;
  ImgBuf<T, 1> mx, my, mxy;
  mx.alloc(size);
  my.alloc(size);
  mxy.alloc(size);
  s.copyTo(mx);
  s.copyTo(my);
  const ImgSize row(size.width - 1, size.height), column(size.width, size.height - 1);
  if (row.area() > 0) vk::mean(vk::at(s, 0, 0, row), vk::at(s, 1, 0, row), vk::blockOf(mx.data, mx.step, size, 0, 0, row));
  if (column.area() > 0)
    vk::mean(vk::at(s, 0, 0, column), vk::at(s, 0, 1, column), vk::blockOf(my.data, my.step, size, 0, 0, column));
  vk::mean(vk::whole(std::as_const(my)), vk::whole(std::as_const(mx)), vk::whole(mxy));
  mergePolyphase(s, mx, my, mxy, dst);
  dst.fillBorders(0, 1, 0, 1);
}

}  // namespace

template <class T>
int upscale2xTile(const ImgBuf<T, 1>* const* sources, int count, int x, int y, int tileWidth, int tileHeight,
                  ImgBuf<T, 1>* output, const float sigma[4], float amount, const float ownWeight[4],
                  const int keep[2], const float balance[4]) {
  if (count != kSources || sources == nullptr || output == nullptr) return 0;
  const ImgSize frame = sources[0]->size;
  const int w = x + tileWidth > frame.width ? frame.width - x : tileWidth;
  const int h = y + tileHeight > frame.height ? frame.height - y : tileHeight;
  if (w <= 0 || h <= 0 || x < 0 || y < 0) return 0;
  const int bw = w + 2 * kTileMargin;
  const int bh = (h + 2 * kTileMargin) % 2 == 0 ? h + 2 * kTileMargin : h + 2 * kTileMargin + 1;
  ImgBuf<T, 1> blocks[kSources], phases[4];
  for (int i = 0; i < kSources; ++i) {
    blocks[i].alloc(bw, bh);
    getBlock(*sources[i], x - kTileMargin, y - kTileMargin, blocks[i]);
  }
  for (ImgBuf<T, 1>& p : phases) p.alloc(bw, bh);
  upscale2xCore(blocks, kCentre, phases[0], phases[1], phases[2], phases[3], sigma, amount, ownWeight, keep,
                balance, 0);
  mergePolyphaseBlock(phases[0], phases[1], phases[2], phases[3], kTileMargin, kTileMargin, *output, x, y, w, h);
  return 1;
}

template <class T>
int CFrame2XP<T>::computeFrame() {
  if (this->depend == nullptr || this->depend->count != kSources) return REZ_2X_DEPEND_COUNT;
  if (this->sources == nullptr || params == nullptr) return REZ_INVALID_HANDLE;
  const FrameList& list = *this->sources;
  const ImgBuf<T, 1>* luma[kSources];
  for (int i = 0; i < kSources; ++i) {
    CFrameP<T>* s = planeFrameAt<T>(list, i);
    if (s == nullptr) return REZ_INVALID_HANDLE;
    luma[i] = &s->planes[0];
  }
  const ImgSize size = luma[0]->size;
  const TileSpan across = twoXTileSpan(size.width), down = twoXTileSpan(size.height);

  const Rez2XParams& p = *params;
  constexpr float kScale = FrameTraits<T>::kSigmaScale;
  const float sigma[4] = {p.errorScaleOrig * kScale, p.errorScale * kScale, p.errorScale * kScale,
                          p.errorScale * kScale};
  const float own = 1.0f / 255.0f;
  const float ownWeight[4] = {own, own, own, own};
  const int keep[2] = {p.candidatesKept, p.candidatesKept};
  float balance[4] = {p.temporalBalance, p.temporalBalance, p.temporalBalance, p.temporalBalance};

  // No centre, no frame; another source without content, no temporal candidates.
  const SourceContent content = sourceContent(list, kSources, kCentre);
  if (content == SourceContent::CentreMissing) {
    this->time = TIME_NONE;
    return 0;
  }
  if (content == SourceContent::NeighbourMissing) std::fill(balance, balance + 4, 0.0f);

  ImgBuf<T, 1>* out = &this->planes[0];
  const int stopped = runTileLoop(across.count * down.count, progressFn, user, FrameTraits<T>::kProgressTrace, [&](int k) {
    const int tx = (k % across.count) * across.size, ty = (k / across.count) * down.size;
    if (tx < size.width && ty < size.height)
      upscale2xTile(luma, kSources, tx, ty, across.size, down.size, out, sigma, p.unsharpAmount, ownWeight, keep,
                    balance);
  });
  if (stopped != 0) return stopped;
  out->fillBorders(0, 1, 0, 1);
  if (double(p.edgeEnhance) > 1.05) enhanceEdges(*out, p.edgeEnhance);

  CFrameP<T>* centre = planeFrameAt<T>(list, kCentre);
  if (withChroma == 0 || centre->planeCount < 3 || this->planeCount < 3) return 0;
  if (p.chromaMode < 0 || p.chromaMode > 2) return REZ_BAD_CHROMA_MODE;
  // Modes 1 and 2 take the median over sources 2..4 or 1..5. One of them without content
  // would mix stale planes in: the centre's own chroma then (the luma has dropped its
  // temporal candidates already).
  const int first = p.chromaMode == 1 ? 2 : 1, n = p.chromaMode == 1 ? 3 : 5;
  bool medianUsable = p.chromaMode != 0;
  for (int i = first; medianUsable && i < first + n; ++i) medianUsable = hasContent(list.frames[i]);
  // The two chroma planes side by side.
  zv::parallelFor(1, 3, [&](int k) {
    ImgBuf<T, 1> s;
    if (medianUsable) medianPlane<T>(list, first, n, k, s);
    else centre->planes[k].copyTo(s);
    doubleChroma(s, this->planes[k]);
  });
  return 0;
}

template int upscale2xTile(const ImgBuf<unsigned char, 1>* const*, int, int, int, int, int, ImgBuf<unsigned char, 1>*,
                           const float[4], float, const float[4], const int[2], const float[4]);
template int upscale2xTile(const ImgBuf<short, 1>* const*, int, int, int, int, int, ImgBuf<short, 1>*, const float[4],
                           float, const float[4], const int[2], const float[4]);
template class CFrame2XP<unsigned char>;
template class CFrame2XP<short>;
