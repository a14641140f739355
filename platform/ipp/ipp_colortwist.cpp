// Colour twist: affine 3 x 4 matrix per pixel on three float planes or on interleaved
// float pixels. Each row is read completely before it is written, so in-place use and
// planes that alias each other are safe.
#include "platform/ipp/ipp_colortwist.h"

#include "platform/ipp/ipp_image_rows.h"

namespace {

// Applies a 3 x 4 affine matrix to three-channel float images, planar or interleaved. The entry
// points validate their arguments, copy the caller's matrix into a Twist and then walk the rows;
// the planar in-place form forwards to the two-image form with the same planes on both sides.
// Results are stored unclamped.
struct Twist {
  float m[3][4];
};

inline void twistPlanesRow(const Ipp32f* s0, const Ipp32f* s1, const Ipp32f* s2, Ipp32f* d0, Ipp32f* d1, Ipp32f* d2,
                           int width, const Twist& t) {
  for (int x = 0; x < width; ++x) {
    // All three samples are loaded before any output is stored, because an output plane may also
    // be an input. With a matrix swapping channels 0 and 2, (1, 2, 3) becomes (3, 2, 1); rereading
    // s0 after the store to d0 would leave 3 in the last channel.
    const float a = s0[x], b = s1[x], c = s2[x];
    const float o0 = t.m[0][0] * a + t.m[0][1] * b + t.m[0][2] * c + t.m[0][3];
    const float o1 = t.m[1][0] * a + t.m[1][1] * b + t.m[1][2] * c + t.m[1][3];
    const float o2 = t.m[2][0] * a + t.m[2][1] * b + t.m[2][2] * c + t.m[2][3];
    d0[x] = o0;
    d1[x] = o1;
    d2[x] = o2;
  }
}

// The local copy keeps the coefficients fixed for the whole call, whatever is written to the
// image.
Twist copyTwist(const Ipp32f twist[3][4]) {
  Twist t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] = twist[i][j];
  return t;
}

}  // namespace

IppStatus ippiColorTwist32f_32f_P3R(const Ipp32f* const pSrc[3], int srcStep, Ipp32f* const pDst[3], int dstStep,
                                    IppiSize roiSize, const Ipp32f twist[3][4]) {
  if (!pSrc || !pDst || !twist) return ippStsNullPtrErr;
  for (int c = 0; c < 3; ++c)
    if (!pSrc[c] || !pDst[c]) return ippStsNullPtrErr;
  if (IppStatus st = zvipp::checkRoi(roiSize)) return st;
  if (zvipp::checkStep(srcStep, roiSize.width, 4) || zvipp::checkStep(dstStep, roiSize.width, 4)) return ippStsStepErr;
  const Twist t = copyTwist(twist);
  for (int y = 0; y < roiSize.height; ++y)
    twistPlanesRow(zvipp::rowAt(pSrc[0], srcStep, y), zvipp::rowAt(pSrc[1], srcStep, y),
                   zvipp::rowAt(pSrc[2], srcStep, y), zvipp::rowAt(pDst[0], dstStep, y),
                   zvipp::rowAt(pDst[1], dstStep, y), zvipp::rowAt(pDst[2], dstStep, y), roiSize.width, t);
  return ippStsNoErr;
}

IppStatus ippiColorTwist32f_32f_IP3R(Ipp32f* const pSrcDst[3], int srcDstStep, IppiSize roiSize,
                                     const Ipp32f twist[3][4]) {
  // Checked here because the next line reads the array; null planes and a null twist are caught by
  // the forwarded call.
  if (!pSrcDst) return ippStsNullPtrErr;
  const Ipp32f* const src[3] = {pSrcDst[0], pSrcDst[1], pSrcDst[2]};
  return ippiColorTwist32f_32f_P3R(src, srcDstStep, pSrcDst, srcDstStep, roiSize, twist);
}

IppStatus ippiColorTwist32f_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize, const Ipp32f twist[3][4]) {
  if (!pSrcDst || !twist) return ippStsNullPtrErr;
  if (IppStatus st = zvipp::checkRoi(roiSize)) return st;
  // Three interleaved floats take 12 bytes per pixel, against 4 in a single plane.
  if (zvipp::checkStep(srcDstStep, roiSize.width, 12)) return ippStsStepErr;
  const Twist t = copyTwist(twist);
  for (int y = 0; y < roiSize.height; ++y) {
    Ipp32f* p = zvipp::rowAt(pSrcDst, srcDstStep, y);
    for (int x = 0; x < roiSize.width; ++x) {
      // The inner loop overwrites these samples while later outputs still need them.
      const float a = p[3 * x], b = p[3 * x + 1], c = p[3 * x + 2];
      for (int o = 0; o < 3; ++o) p[3 * x + o] = t.m[o][0] * a + t.m[o][1] * b + t.m[o][2] * c + t.m[o][3];
    }
  }
  return ippStsNoErr;
}
