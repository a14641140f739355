// Four-channel output (see frame_output.h): the planes, resized one per thread when the
// sizes differ, go through the frame writers (8-bit) or a float conversion (16-bit) into
// the caller's buffer; grain and the 16-bit clamp work on that buffer only.
#include "frames/frame_output.h"

#include <algorithm>

#include "frameio/frame_writers.h"
#include "frames/frame_codes.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_randgauss.h"
#include "platform/ipp/ipp_resize.h"
#include "platform/ipp/ipp_threshold.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

// Passed to yCbCrToRgb as the full-scale colour value; it equals the largest value a short can
// hold, so full colour still fits the 16-bit output samples.
constexpr float kColourFullScale16 = 32767.0f;

// Area averaging only when both factors shrink below this (strictly), else Lanczos.
constexpr double kSuperSamplingBelow = 0.49;

// The gate both convertARGB overloads pass before they write anything. The row length is computed
// in 64 bits so a huge width cannot wrap: 720 pixels need a step of at least 2880 bytes for 8-bit
// and 5760 for 16-bit samples. Zero sizes pass here and are answered with 0 by the callers.
template <class T>
bool outputUsable(const CFrameP<T>& frame, const T* out, int rowStep, int width, int height) {
  return frame.planeCount >= 3 && out != nullptr && width >= 0 && height >= 0 &&
         rowStep >= 4LL * width * static_cast<long long>(sizeof(T));
}

// Plane c of the frame resized to width x height into resized[c], one plane per thread.
// 16-bit planes are resized as unsigned samples from a copy whose negative samples are 0,
// results above 32767 clipped.
template <class T>
void resizePlanes(const CFrameP<T>& frame, int width, int height, ImgBuf<T, 1> (&resized)[3]) {
  // Plane 0 gives the source size for all three planes. The callers return early on an empty plane
  // 0, which keeps the divisions below away from zero.
  const IppiSize src{frame.planes[0].width(), frame.planes[0].height()};
  const double xFactor = static_cast<double>(width) / src.width;
  const double yFactor = static_cast<double>(height) / src.height;
  // From 1920x1080, an output of 640x360 gives 0.333 on both axes and is averaged; 960x540 gives
  // 0.5 and 640x1080 gives 0.333 by 1.0, so both use Lanczos.
  const int interpolation =
      xFactor < kSuperSamplingBelow && yFactor < kSuperSamplingBelow ? IPPI_INTER_SUPER : IPPI_INTER_LANCZOS;
  ImgBuf<T, 1> clipped[3];
  // The images are set up before the threads start; after that each thread touches only the
  // entries of its own plane.
  for (int c = 0; c < 3; ++c) {
    resized[c].alloc(width, height);
    if constexpr (sizeof(T) == 2) frame.planes[c].copyTo(clipped[c]);
  }
  const IppiRect whole{0, 0, src.width, src.height};
  zv::parallelFor(0, 3, [&](int c) {
    if constexpr (sizeof(T) == 1) {
      zv::checkIpp(ippiResize_8u_C1R(frame.planes[c].data, src, frame.planes[c].step, whole, resized[c].data, resized[c].step,
                                     IppiSize{width, height}, xFactor, yFactor, interpolation));
    } else {
      // Must come before the unsigned resize: a sample of -1 would otherwise be read as 65535 and
      // spread as full brightness into its neighbours.
      zv::checkIpp(ippiThreshold_LT_16s_C1IR(clipped[c].data, clipped[c].step, src, 0));
      auto* out = reinterpret_cast<Ipp16u*>(resized[c].data);
      zv::checkIpp(ippiResize_16u_C1R(reinterpret_cast<const Ipp16u*>(clipped[c].data), src, clipped[c].step, whole, out,
                                      resized[c].step, IppiSize{width, height}, xFactor, yFactor, interpolation));
      // Lanczos can overshoot, and an unsigned 32768 would turn into -32768 once the buffer is
      // read as short again.
      zv::checkIpp(ippiThreshold_GT_16u_C1IR(out, resized[c].step, IppiSize{width, height}, 32767));
    }
  });
}

}  // namespace

int writePlanesARGB(const ImgBuf<unsigned char, 1>& y, const ImgBuf<unsigned char, 1>& cb,
                    const ImgBuf<unsigned char, 1>& cr, int srcX, int srcY, unsigned char* out, int rowStep,
                    int outWidth, int outHeight, int dstX, int dstY, int bw, int bh, bool convert,
                    ImgBufP3<unsigned char>& work) {
  return writeARGBBlock(ColourPlanes<const unsigned char>(y, cb, cr), srcX, srcY, out, rowStep, outWidth, outHeight,
                        dstX, dstY, bw, bh, convert, work);
}

int writePlanesARGB16(const ImgBuf<short, 1>& y, const ImgBuf<short, 1>& cb, const ImgBuf<short, 1>& cr, int srcX,
                      int srcY, short* out, int rowStep, int outWidth, int outHeight, int dstX, int dstY, int bw,
                      int bh, bool convert, ImgBufP3<short>& work) {
  const ColourPlanes<const short> planes(y, cb, cr);
  // A row needs four 2-byte samples per pixel, hence 8 bytes times the width.
  if (out == nullptr || dstX < 0 || dstY < 0 || dstX >= outWidth || dstY >= outHeight || srcX < 0 || srcY < 0 ||
      srcX >= planes.width() || srcY >= planes.height() || rowStep < 8LL * outWidth)
    return 0;
  // The block shrinks to what both sides can hold: bw 64 at dstX 80 of a 100-pixel output leaves
  // at most 20 columns.
  const int cols = std::min({bw, outWidth - dstX, planes.width() - srcX});
  const int rows = std::min({bh, outHeight - dstY, planes.height() - srcY});
  if (cols <= 0 || rows <= 0) return 0;
  const IppiSize block{cols, rows};
  // rowStep counts bytes, so the row offset is applied to a byte pointer, and only then the column
  // offset in samples, four per pixel.
  short* target = reinterpret_cast<short*>(reinterpret_cast<unsigned char*>(out) + static_cast<long long>(dstY) * rowStep) +
                  4LL * dstX;
  if (!convert) {
    // Sample 0 of each pixel is alpha, so plane c goes to sample 1 + c; the copy writes one sample
    // in four and leaves the others as they are.
    for (int c = 0; c < 3; ++c) zv::checkIpp(ippiCopy_16s_C1C4R(planes.at(c, srcX, srcY), planes.step, target + 1 + c, rowStep, block));
    return 1;
  }
  ImgBufP3<float> colour;
  colour.alloc(cols, rows);
  for (int c = 0; c < 3; ++c)
    zv::checkIpp(ippiConvert_16s32f_C1R(planes.at(c, srcX, srcY), planes.step, colour.plane[c], colour.step, block));
  // Works in place: the three float planes hold Y, Cb, Cr before this call and R, G, B after it.
  colour.yCbCrToRgb(0.0f, kColourFullScale16);
  work.resize(cols, rows);
  for (int c = 0; c < 3; ++c) {
    // Truncation turns 1234.9 into 1234, and saturation turns 32900 into 32767. Negative results
    // such as -5.2 stay negative (-5) here; convertARGB raises them to 0 at its end.
    zv::checkIpp(ippiConvert_32f16s_C1R(colour.plane[c], colour.step, work.plane[c], work.step, block, ippRndZero));
    zv::checkIpp(ippiCopy_16s_C1C4R(work.plane[c], work.step, target + 1 + c, rowStep, block));
  }
  return 1;
}

int convertARGB(const CFrameP<unsigned char>& frame, unsigned char* out, int rowStep, int width, int height,
                bool convert, int grain) {
  if (!outputUsable(frame, out, rowStep, width, height)) return REZ_OUT_OF_RANGE;
  if (width == 0 || height == 0 || frame.planes[0].empty()) return 0;
  ImgBufP3<unsigned char> work;
  if (frame.planes[0].size == ImgSize(width, height)) {
    writePlanesARGB(frame.planes[0], frame.planes[1], frame.planes[2], 0, 0, out, rowStep, width, height, 0, 0, width,
                    height, convert, work);
  } else {
    // The resized planes already have the output's size, so the writer below runs from (0, 0) over
    // the whole buffer, as in the branch without resizing.
    ImgBuf<unsigned char, 1> resized[3];
    resizePlanes(frame, width, height, resized);
    writePlanesARGB(resized[0], resized[1], resized[2], 0, 0, out, rowStep, width, height, 0, 0, width, height,
                    convert, work);
  }
  if (grain > 0) {
    // The noise primitive treats samples 0..2 of four and leaves the fourth alone: from
    // byte 1 those are R, G, B of each pixel.
    unsigned int seed = static_cast<unsigned int>(frame.time);
    // The limit comes before the cast because 300 would otherwise wrap to 44. Seeding from the
    // frame's time gives the same frame the same grain whenever it is written again.
    zv::checkIpp(ippiAddRandGauss_Direct_8u_AC4IR(out + 1, rowStep, IppiSize{width, height}, 0,
                                                  static_cast<Ipp8u>(std::min(grain, 255)), &seed));
  }
  return 0;
}

int convertARGB(const CFrameP<short>& frame, short* out, int rowStep, int width, int height, bool convert, int grain) {
  if (!outputUsable(frame, out, rowStep, width, height)) return REZ_OUT_OF_RANGE;
  if (width == 0 || height == 0 || frame.planes[0].empty()) return 0;
  ImgBufP3<short> work;
  if (frame.planes[0].size == ImgSize(width, height)) {
    writePlanesARGB16(frame.planes[0], frame.planes[1], frame.planes[2], 0, 0, out, rowStep, width, height, 0, 0,
                      width, height, convert, work);
  } else {
    ImgBuf<short, 1> resized[3];
    resizePlanes(frame, width, height, resized);
    writePlanesARGB16(resized[0], resized[1], resized[2], 0, 0, out, rowStep, width, height, 0, 0, width, height,
                      convert, work);
  }
  const IppiSize whole{width, height};
  if (grain > 0) {
    // A local copy, because the noise call takes the seed by pointer and may advance it; the
    // frame's time must stay as it is.
    unsigned int seed = static_cast<unsigned int>(frame.time);
    zv::checkIpp(ippiAddRandGauss_Direct_16s_AC4IR(out + 1, rowStep, whole, 0, static_cast<Ipp16s>(std::min(grain, 32767)), &seed));
  }
  // Colour never leaves 0..32767 downwards (the conversion and the grain may go below).
  static const Ipp16s kZero[3] = {0, 0, 0};
  // Runs last so that it also catches what the grain pushed below 0, and runs without conversion
  // too, where negative plane samples were copied straight through. No upper limit is needed,
  // since a short cannot exceed 32767.
  zv::checkIpp(ippiThreshold_LT_16s_AC4IR(out + 1, rowStep, whole, kZero));
  return 0;
}
