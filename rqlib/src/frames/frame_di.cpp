// The deinterlaced frame (see frame_di.h): the current field from the frame's time, the
// luma tile by tile through the deinterlace core (field blocks of the centre and the four
// fields on either side, current and missing lines written back into alternate rows), and
// the chroma of the centre frame with the other field's rows rebuilt as rounded means.
#include "frames/frame_di.h"

#include <algorithm>
#include <cstdlib>

#include "di/deinterlace_core.h"
#include "frames/frame_codes.h"
#include "imgbuf/img_buf_blocks.h"
#include "kernels/block_ops.h"
#include "zvutils/threading/parallel.h"

namespace {

constexpr int kSources = 5;
constexpr int kCentre = 2;
constexpr int kFields = 9;
constexpr int kMargin = 38;  // columns and field rows of context around every tile

// The 16-bit frame does not trace its polls.
template <class T>
constexpr const char* kProgressTrace = sizeof(T) == 1 ? "CB: Progress  rc=" : nullptr;

// (source frame, row offset) of F0, F-1 .. F-4, F+1 .. F+4, for (keepEven, evenFirst) =
// (1, 1), (1, 0), (0, 1), (0, 0). The ten fields stand in display order; offset 1 reads the
// odd rows, offset 2 the even rows from row 2 on (between the odd field's rows j and j + 1).
constexpr FieldSource kFieldTable[kFields][4] = {
    {{2, 0}, {2, 0}, {2, 1}, {2, 1}},  // F0
    {{1, 1}, {2, 1}, {2, 2}, {1, 2}},  // F-1
    {{1, 0}, {1, 0}, {1, 1}, {1, 1}},  // F-2
    {{0, 1}, {1, 1}, {1, 2}, {0, 2}},  // F-3
    {{0, 0}, {0, 0}, {0, 1}, {0, 1}},  // F-4
    {{2, 1}, {3, 1}, {3, 2}, {2, 2}},  // F+1
    {{3, 0}, {3, 0}, {3, 1}, {3, 1}},  // F+2
    {{3, 1}, {4, 1}, {4, 2}, {3, 2}},  // F+3
    {{4, 0}, {4, 0}, {4, 1}, {4, 1}},  // F+4
};

// The other field's rows of o rebuilt from s, the current field's rows above and below
// each, for j = 0 .. H/2 - 3; the other field's last rows keep the centre's samples.
template <class T>
void rebuildOtherField(const ImgBuf<T, 1>& s, ImgBuf<T, 1>& o, bool keepEven) {
  const ImgSize row(s.width(), 1);
  const int first = keepEven ? 0 : 1;
  for (int j = 0; j <= s.height() / 2 - 3; ++j) {
    const int above = 2 * j + first;
    vk::mean(vk::at(s, 0, above, row), vk::at(s, 0, above + 2, row),
             vk::blockOf(o.data, o.step, o.size, 0, above + 1, row));
  }
}

}  // namespace

DeinterlaceParity deinterlaceParity(int32_t time, int32_t period, int32_t ruleParity, int32_t fieldOrder) {
  int parity = ruleParity;
  if (period > 0) {
    const int32_t r = time % period;
    if (r <= period / 4 || r >= static_cast<int32_t>((3LL * period) / 4)) parity = 1;
  }
  const int evenFirst = fieldOrder == 0 ? 1 : 0;
  const int keepEven = parity != 0 ? evenFirst : (fieldOrder != 0 ? 1 : 0);
  return DeinterlaceParity{parity, keepEven, evenFirst};
}

TileSpan diTileSpanAcross(int extent) {
  const int count = std::max(extent / 128, 2);
  int size = std::min(extent / count + 2, extent);
  if (size % 2 != 0) ++size;
  return TileSpan{count, size};
}

TileSpan diTileSpanDown(int extent) {
  const int count = std::max(extent / 128, 2);
  const int size = std::min(extent / count + 2, extent);
  return TileSpan{count, (size + 3) / 4 * 4};
}

FieldSource diFieldSource(int block, int keepEven, int evenFirst) {
  return kFieldTable[block][(keepEven != 0 ? 0 : 2) + (evenFirst != 0 ? 0 : 1)];
}

template <class T>
int deinterlaceTile(const ImgBuf<T, 1>* const* sources, int count, ImgBuf<T, 1>* output, int x, int y,
                    int tileWidth, int tileHeight, int keepEven, int evenFirst, float sigma, float ownWeight,
                    int listSize, float balance) {
  if (count != kSources || sources == nullptr || output == nullptr) return 0;
  for (int i = 0; i < kSources; ++i)
    if (sources[i] == nullptr) return 0;
  const int W = sources[0]->width(), H = sources[0]->height();
  const int w = x + tileWidth > W ? W - x : tileWidth;
  const int h = y + tileHeight > H ? H - y : tileHeight;
  if (x < 0 || y < 0 || w <= 0 || h <= 0) return 0;
  const int bw = w + 2 * kMargin;
  const int bh = (h / 2 + 2 * kMargin) % 2 == 0 ? h / 2 + 2 * kMargin : h / 2 + 2 * kMargin + 1;
  ImgBuf<T, 1> fields[kFields], current, missing;
  for (int i = 0; i < kFields; ++i) {
    const FieldSource f = diFieldSource(i, keepEven, evenFirst);
    const ImgBuf<T, 1>& s = *sources[f.frame];
    fields[i].alloc(bw, bh);
    getFieldBlock(s.data, s.step, W, H, x - kMargin, y - 2 * kMargin, f.offset, fields[i]);
  }
  current.alloc(bw, bh);
  missing.alloc(bw, bh);
  deinterlaceCore(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7], fields[8],
                  current, missing, sigma, ownWeight, listSize, balance, 0);
  writeFieldPair(current, missing, kMargin, kMargin, output->data, output->step, H, x, y, w, h, keepEven != 0 ? 0 : 1);
  return 1;
}

template <class T>
int CFrameDIP<T>::computeFrame() {
  if (this->depend == nullptr || this->depend->count != kSources) return REZ_DI_DEPEND_COUNT;
  if (this->sources == nullptr || params == nullptr) return REZ_INVALID_HANDLE;
  const RezDIParams& p = *params;
  const DeinterlaceParity parity =
      deinterlaceParity(this->time, this->depend->period(), this->depend->parity, p.fieldOrder);
  const FrameList& list = *this->sources;
  const ImgBuf<T, 1>* luma[kSources];
  for (int i = 0; i < kSources; ++i) {
    CFrameP<T>* s = planeFrameAt<T>(list, i);
    if (s == nullptr) return REZ_INVALID_HANDLE;
    luma[i] = &s->planes[0];
  }
  ImgBuf<T, 1>& out = this->planes[0];
  const int W = std::abs(out.width()), H = std::abs(out.height());
  const TileSpan across = diTileSpanAcross(W), down = diTileSpanDown(H);

  // No centre, no frame. Another source without content is read as it stands (frames
  // start black), but with balance 0 the core builds no motion candidates from it.
  float balance = p.diTemporalBalance;
  const SourceContent content = sourceContent(list, kSources, kCentre);
  if (content == SourceContent::CentreMissing) {
    this->time = TIME_NONE;
    return 0;
  }
  if (content == SourceContent::NeighbourMissing) balance = 0.0f;

  // The two outer rows and columns, which the tiles do not write, keep the centre's samples.
  luma[kCentre]->copyBorderTo(out, 2, 2);
  const int stopped = runTileLoop(across.count * down.count, progressFn, user, kProgressTrace<T>, [&](int k) {
    const int tx = (k % across.count) * across.size, ty = (k / across.count) * down.size;
    if (tx < W && ty < H)
      deinterlaceTile(luma, kSources, &out, tx, ty, across.size, down.size, parity.keepEven, parity.evenFirst,
                      p.diSigma, p.diOwnWeight, p.diListSize, balance);
  });

  CFrameP<T>* centre = planeFrameAt<T>(list, kCentre);
  if (this->planeCount >= 3 && centre->planeCount >= 3) {
    centre->planes[1].copyTo(this->planes[1]);
    centre->planes[2].copyTo(this->planes[2]);
    const bool keepEven = parity.keepEven != 0;
    zv::parallelFor(1, 3, [&](int k) { rebuildOtherField(centre->planes[k], this->planes[k], keepEven); });
  }
  return stopped;
}

template int deinterlaceTile(const ImgBuf<unsigned char, 1>* const*, int, ImgBuf<unsigned char, 1>*, int, int, int,
                             int, int, int, float, float, int, float);
template int deinterlaceTile(const ImgBuf<short, 1>* const*, int, ImgBuf<short, 1>*, int, int, int, int, int, int,
                             float, float, int, float);
template class CFrameDIP<unsigned char>;
template class CFrameDIP<short>;
