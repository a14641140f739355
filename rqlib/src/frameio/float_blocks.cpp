// ARGB blocks <-> float planes (see float_blocks.h): per channel a platform channel copy
// into an integer work plane, edge replication and one conversion; back, a conversion of
// the clipped region (16-bit through a thresholded float copy) and a channel copy.
#include "float_blocks.h"

#include <algorithm>
#include <type_traits>

#include "frame_rows.h"
#include "imgbuf/img_buf_blocks.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_threshold.h"
#include "zvutils/ipp_status.h"

using frameio_detail::rowAt;

namespace {

// 16-bit frames carry colour up to 32768.
constexpr float kFullScale16 = 32768.0f;

template <class Sample, class Work>
int blockToFloat(const Sample* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                 ImgBufP3<float>& dst, ImgBuf<Work, 1>& work) {
  // rowStep is in bytes, so the four samples of a pixel are scaled by the sample size: a 16-bit
  // frame 100 pixels wide needs at least 800. The product is formed in 64 bits to keep a large
  // width from overflowing.
  if (frame == nullptr || dst.empty() || rowStep < 4LL * frameWidth * static_cast<long long>(sizeof(Sample)))
    return 0;
  const BlockGeometry g =
      blockGeometry(x, y, dst.width(), dst.height(), frameWidth, frameHeight, BlockBottom::LastRow);
  // A block wholly outside the frame has no edge sample to repeat, so it is refused before work or
  // dst is changed.
  if (!g.overlaps()) return 0;
  // The work plane must match dst exactly, because the border fill and the conversion below cover
  // the whole block and not just the part inside the frame.
  work.resize(dst.size);
  const Sample* inside = rowAt(frame, rowStep, g.y0) + 4LL * g.x0;
  const IppiSize insideSize{g.insideWidth, g.insideHeight};
  const IppiSize whole{dst.width(), dst.height()};
  for (int c = 0; c < 3; ++c) {
    if constexpr (std::is_same_v<Sample, unsigned char>) {
      // Adding 1 + c to the start makes the four-channel copy pick colour channel c and skip
      // alpha. The samples land at (left, top), leaving room for the margins.
      zv::checkIpp(ippiCopy_8u_C4C1R(inside + 1 + c, rowStep, &work.at(g.left, g.top), work.step, insideSize));
      // The margins are filled from the samples just copied, so this has to come after the copy
      // and before the conversion, which reads the full plane. It is repeated for each channel
      // because they share one work plane.
      work.fillBorders(g.top, g.bottom, g.left, g.right);
      zv::checkIpp(ippiConvert_8u32f_C1R(work.data, work.step, dst.plane[c], dst.step, whole));
    } else {
      // The work plane holds the unsigned samples bit for bit.
      auto* w = reinterpret_cast<Ipp16u*>(work.data);
      zv::checkIpp(ippiCopy_16u_C4C1R(inside + 1 + c, rowStep, rowAt(w, work.step, g.top) + g.left, work.step, insideSize));
      work.fillBorders(g.top, g.bottom, g.left, g.right);
      zv::checkIpp(ippiConvert_16u32f_C1R(w, work.step, dst.plane[c], dst.step, whole));
    }
  }
  return 1;
}

template <class Sample, class Work>
int floatToBlock(const ImgBufP3<float>& planes, int px, int py, Sample* frame, int rowStep, int frameWidth,
                 int frameHeight, int x, int y, int bw, int bh, ImgBuf<Work, 1>& work) {
  // Both start points must lie inside their images, since the clipping below trims only the right
  // and bottom sides of the block.
  if (frame == nullptr || x < 0 || y < 0 || x >= frameWidth || y >= frameHeight || px < 0 || py < 0 ||
      px >= planes.width() || py >= planes.height() ||
      rowStep < 4LL * frameWidth * static_cast<long long>(sizeof(Sample)))
    return 0;
  // For example, bw 16 at x 90 of a frame 100 wide, with 64 plane columns left from px, gives
  // min(16, 10, 64) = 10 columns.
  const int cols = std::min({bw, frameWidth - x, planes.width() - px});
  const int rows = std::min({bh, frameHeight - y, planes.height() - py});
  // Only a bw or bh of zero or less can get here, as the start points were checked above.
  if (cols <= 0 || rows <= 0) return 0;
  // A larger work plane is kept as it is, so a caller can reuse one across blocks; its old content
  // does not matter because each channel overwrites the region it reads back.
  if (work.width() < cols || work.height() < rows) work.alloc(cols, rows);
  const IppiSize region{cols, rows};
  Sample* target = rowAt(frame, rowStep, y) + 4LL * x;
  ImgBuf<float, 1> clipped;
  // Allocated before the loop, so that a failure here leaves the frame unwritten.
  if constexpr (!std::is_same_v<Sample, unsigned char>) clipped.alloc(cols, rows);
  for (int c = 0; c < 3; ++c) {
    const float* src = &planes.at(c, px, py);
    if constexpr (std::is_same_v<Sample, unsigned char>) {
      // The conversion to 8 bits saturates to 0..255 by itself, so this path needs no threshold.
      zv::checkIpp(ippiConvert_32f8u_C1R(src, planes.step, work.data, work.step, region, ippRndNear));
      zv::checkIpp(ippiCopy_8u_C1C4R(work.data, work.step, target + 1 + c, rowStep, region));
    } else {
      // The 16-bit conversion alone would saturate at 65535, so values above 32768 are cut first:
      // 40000.0 becomes 32768. Negative values pass through here and are saturated to 0 by the
      // conversion. The result goes to a separate plane because the caller's planes are const.
      zv::checkIpp(ippiThreshold_GT_32f_C1R(src, planes.step, clipped.data, clipped.step, region, kFullScale16));
      auto* w = reinterpret_cast<Ipp16u*>(work.data);
      zv::checkIpp(ippiConvert_32f16u_C1R(clipped.data, clipped.step, w, work.step, region, ippRndNear));
      // This copy writes one sample in every four, which leaves alpha and the other colour
      // channels of the frame alone.
      zv::checkIpp(ippiCopy_16u_C1C4R(w, work.step, target + 1 + c, rowStep, region));
    }
  }
  return 1;
}

}  // namespace

int argbBlockToFloatPlanes(const unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                           ImgBufP3<float>& dst, ImgBuf<unsigned char, 1>& work) {
  return blockToFloat(frame, rowStep, frameWidth, frameHeight, x, y, dst, work);
}

// The work plane is signed here while the frame is unsigned: a sample of 32768 is stored with the
// bits of -32768 and has to be read through an unsigned pointer.
int argbBlockToFloatPlanes(const unsigned short* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                           ImgBufP3<float>& dst, ImgBuf<short, 1>& work) {
  return blockToFloat(frame, rowStep, frameWidth, frameHeight, x, y, dst, work);
}

int floatPlanesToArgbBlock(const ImgBufP3<float>& planes, int px, int py, unsigned char* frame, int rowStep,
                           int frameWidth, int frameHeight, int x, int y, int bw, int bh,
                           ImgBuf<unsigned char, 1>& work) {
  return floatToBlock(planes, px, py, frame, rowStep, frameWidth, frameHeight, x, y, bw, bh, work);
}

int floatPlanesToArgbBlock(const ImgBufP3<float>& planes, int px, int py, unsigned short* frame, int rowStep,
                           int frameWidth, int frameHeight, int x, int y, int bw, int bh, ImgBuf<short, 1>& work) {
  return floatToBlock(planes, px, py, frame, rowStep, frameWidth, frameHeight, x, y, bw, bh, work);
}
