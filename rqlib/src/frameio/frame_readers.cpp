// Frame readers (see frame_readers.h): a channel copy or gather into work planes,
// replication of the edges, then one platform colour conversion over the whole block.
#include "frame_readers.h"

#include <algorithm>

#include "frame_rows.h"
#include "imgbuf/img_buf_blocks.h"
#include "imgbuf/img_buf_colour.h"
#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_ycbcr.h"
#include "zvutils/ipp_status.h"

using frameio_detail::rowAt;

namespace {

// Rows rows..height-1 of an interleaved three-sample image become copies of row rows - 1,
// and in every row samples past `cols` pixels repeat pixel cols - 1.
template <class T>
void replicateRightAndDown(ImgBuf<T, 3>& image, int cols, int rows) {
  // The rightward pass runs first, so row rows - 1 is already full width when the downward pass
  // copies it whole. Both cols and rows must be at least 1, since pixel cols - 1 and row rows - 1
  // are the sources. With w = 8 and cols = 5, pixels 5, 6 and 7 take samples 12 to 14.
  const int w = image.width();
  for (int y = 0; y < rows; ++y) {
    T* r = image.row(y);
    for (int x = cols; x < w; ++x) std::copy_n(r + 3 * (cols - 1), 3, r + 3 * x);
  }
  for (int y = rows; y < image.height(); ++y) std::copy_n(image.row(rows - 1), 3 * w, image.row(y));
}

// Colour of the frame engine's 16-bit frames runs 0..32767.
constexpr float kColourFullScale16 = 32767.0f;

// Nothing is copied here: the result points at image's own plane pointers, with const added for
// the platform's source parameter, so it is usable only while image lives.
const Ipp8u* const* constPlanes(const ImgBufP3<unsigned char>& image) {
  return const_cast<const Ipp8u* const*>(image.plane);
}

}  // namespace

// The part shared by source and dst is split into work, the borders are filled there, and dst is
// written only by the last call. A failed copy goes through checkIpp, while the conversion's
// status goes back to the caller.
int rgbRowsToYCbCr(const unsigned char* src, int rowStep, int width, int rowLimit, ImgBufP3<unsigned char>& dst,
                   ImgBufP3<unsigned char>& work) {
  if (src == nullptr) return ippStsNullPtrErr;
  if (width < 1 || rowLimit < 1 || dst.empty()) return ippStsSizeErr;
  const int cols = std::min(width, dst.width());
  const int rows = std::min(rowLimit, dst.height());
  // Only the columns really read count, so width = 100 with a 40-pixel dst needs a step of 120,
  // not 300. The long long factor keeps the product from wrapping.
  if (rowStep < 3LL * cols) return ippStsStepErr;
  work.resize(dst.size);
  Ipp8u* const planes[3] = {work.plane[0], work.plane[1], work.plane[2]};
  zv::checkIpp(ippiCopy_8u_C3P3R(src, rowStep, planes, work.step, IppiSize{cols, rows}));
  // Source pixels start at (0, 0), so only the bottom and right can be short: a 10 x 12 source for
  // a 16 x 16 dst leaves 4 rows and 6 columns to fill.
  work.fillBorders(0, dst.height() - rows, 0, dst.width() - cols);
  return ippiRGBToYCbCr_8u_P3R(constPlanes(work), work.step, dst.plane, dst.step,
                               IppiSize{dst.width(), dst.height()});
}

int rgb16ToYuvPlanes(const short* src, int rowStep, int widthLimit, int rowLimit, ImgBufP3<short>& dst) {
  if (src == nullptr || widthLimit < 1 || rowLimit < 1 || dst.empty()) return 0;
  const int cols = std::min(widthLimit, dst.width());
  const int rows = std::min(rowLimit, dst.height());
  // Here the step counts samples, so three per pixel suffice with no factor for the sample size.
  if (rowStep < 3LL * cols) return 0;
  ImgBuf<unsigned short, 3> rgb;
  rgb.alloc(dst.size);
  for (int y = 0; y < rows; ++y) {
    const short* s = src + static_cast<long long>(y) * rowStep;
    unsigned short* d = rgb.row(y);
    // The clamp must come before the cast, as -1 cast directly to unsigned short would become
    // 65535, the brightest value instead of the darkest.
    for (int i = 0; i < 3 * cols; ++i) d[i] = static_cast<unsigned short>(std::max<short>(s[i], 0));
  }
  replicateRightAndDown(rgb, cols, rows);
  return rgbToYuvPlanes(rgb, dst, ImgRect(0, 0, dst.size));
}

namespace {

// Colour samples 1, 2, 3 of the ARGB pixels (of Sample type) of the inside part g of a
// block of size `size` into work's planes (frame rows rowStep bytes apart from row g.y0),
// the outside part replicated.
template <class Sample, class T>
void gatherInside(const Sample* frame, long long rowStep, const BlockGeometry& g, ImgSize size, ImgBufP3<T>& work) {
  // Sizing comes first because the addresses taken from work below depend on its planes and step.
  work.resize(size);
  // The row offset is in bytes but the pixel offset is in Sample units, so 4 * x0 moves 4 bytes a
  // pixel for 8-bit frames and 8 for 16-bit ones.
  const Sample* inside = rowAt(frame, rowStep, g.y0) + 4LL * g.x0;
  const IppiSize insideSize{g.insideWidth, g.insideHeight};
  const int step = static_cast<int>(rowStep);
  // Each pass lifts one sample out of every four; starting at inside + 1 + c selects samples 1, 2
  // and 3 in turn and places them at (left, top) of plane c.
  for (int c = 0; c < 3; ++c) {
    if constexpr (sizeof(Sample) == 1)
      zv::checkIpp(ippiCopy_8u_C4C1R(inside + 1 + c, step, &work.at(c, g.left, g.top), work.step, insideSize));
    else
      zv::checkIpp(ippiCopy_16s_C4C1R(inside + 1 + c, step, &work.at(c, g.left, g.top), work.step, insideSize));
  }
  work.fillBorders(g.top, g.bottom, g.left, g.right);
}

// The block of size `size` at (x, y) as above; false when the block misses the frame.
template <class Sample, class T>
bool gatherBlock(const Sample* frame, int rowStep, int frameWidth, int frameHeight, int x, int y, ImgSize size,
                 ImgBufP3<T>& work) {
  const BlockGeometry g = blockGeometry(x, y, size.width, size.height, frameWidth, frameHeight, BlockBottom::LastRow);
  // Leaving here keeps work untouched, so callers can return 0 before any output is written.
  if (!g.overlaps()) return false;
  gatherInside(frame, rowStep, g, size, work);
  return true;
}

}  // namespace

int argbBlockToYCbCr(const unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                     const ColourPlanes<unsigned char>& dst, ImgBufP3<unsigned char>& work) {
  // All the 8-bit colour overloads end up here, so its argument checks serve them too.
  if (frame == nullptr || dst.empty() || rowStep < 4LL * frameWidth) return 0;
  if (!gatherBlock(frame, rowStep, frameWidth, frameHeight, x, y, dst.size, work)) return 0;
  zv::checkIpp(ippiRGBToYCbCr_8u_P3R(constPlanes(work), work.step, dst.plane, dst.step, IppiSize{dst.width(), dst.height()}));
  return 1;
}

int argbBlockToYCbCr(const unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                     ImgBufP3<unsigned char>& dst, ImgBufP3<unsigned char>& work) {
  return argbBlockToYCbCr(frame, rowStep, frameWidth, frameHeight, x, y, ColourPlanes<unsigned char>(dst), work);
}

int argbToYCbCr(const unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                ImgBuf<unsigned char, 1>& yPlane, ImgBuf<unsigned char, 1>& cbPlane, ImgBuf<unsigned char, 1>& crPlane,
                ImgBufP3<unsigned char>& work) {
  return argbBlockToYCbCr(frame, rowStep, frameWidth, frameHeight, x, y,
                          ColourPlanes<unsigned char>(yPlane, cbPlane, crPlane), work);
}

int argb16ToYCbCr(const short* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                  ImgBuf<short, 1>& yPlane, ImgBuf<short, 1>& cbPlane, ImgBuf<short, 1>& crPlane,
                  ImgBufP3<short>& work) {
  const ColourPlanes<short> dst(yPlane, cbPlane, crPlane);
  // A pixel is four 2-byte samples, hence 8 bytes: a frame 1920 wide needs a step of at least
  // 15360.
  if (frame == nullptr || dst.empty() || rowStep < 8LL * frameWidth) return 0;
  if (!gatherBlock(frame, rowStep, frameWidth, frameHeight, x, y, dst.size, work)) return 0;
  ImgBufP3<float> colour;
  // The edges were already replicated by gatherBlock, so the float copy and the conversion can
  // cover the whole block without any border handling.
  work.convertTo(colour);
  colour.rgbToYCbCr(0.0f, kColourFullScale16);
  const IppiSize whole{dst.width(), dst.height()};
  // ippRndZero drops the fraction, so 1234.9 is stored as 1234.
  for (int c = 0; c < 3; ++c)
    zv::checkIpp(ippiConvert_32f16s_C1R(colour.plane[c], colour.step, dst.plane[c], dst.step, whole, ippRndZero));
  return 1;
}

int argbBlockToY(const unsigned char* frame, int rowStep, int frameWidth, int frameHeight, int x, int y,
                 ImgBuf<unsigned char, 1>& dst) {
  if (frame == nullptr || dst.empty() || rowStep < 4LL * frameWidth) return 0;
  // Unlike the colour readers, which pass LastRow, this one passes AboveLastRow, so luma and
  // colour of the same overhanging block can come from different bottom rows.
  const BlockGeometry g =
      blockGeometry(x, y, dst.width(), dst.height(), frameWidth, frameHeight, BlockBottom::AboveLastRow);
  if (!g.overlaps()) return 0;
  frameio_detail::argbLumaInside(frame, rowStep, g, dst);
  return 1;
}

namespace frameio_detail {

void argbColourInside(const unsigned char* frame, long long rowStep, const BlockGeometry& g,
                      ImgBufP3<unsigned char>& work, ImgSize size) {
  gatherInside(frame, rowStep, g, size, work);
}

void argbLumaInside(const unsigned char* frame, long long rowStep, const BlockGeometry& g,
                    ImgBuf<unsigned char, 1>& dst) {
  static const Ipp32f kLumaWeights[3] = {0.257f, 0.504f, 0.098f};
  const IppiSize inside{g.insideWidth, g.insideHeight};
  unsigned char* target = &dst.at(g.left, g.top);
  // Starting one byte into the pixel puts the three colour samples where the AC4 form expects
  // them, so the weights meet R, G and B and the fourth position is left out of the sum.
  zv::checkIpp(ippiColorToGray_8u_AC4C1R(rowAt(frame, rowStep, g.y0) + 4LL * g.x0 + 1, static_cast<int>(rowStep), target,
                                         dst.step, inside, kLumaWeights));
  // The offset is added in place with scale factor 0, meaning no scaling. White gives 255 * 0.859
  // = 219.045, rounded to 219, then 235; black gives 16.
  zv::checkIpp(ippiAddC_8u_C1IRSfs(16, target, dst.step, inside, 0));
  // Borders are filled last so that the repeated pixels already carry the added 16.
  dst.fillBorders(g.top, g.bottom, g.left, g.right);
}

}  // namespace frameio_detail
