// Luma/chroma transforms of three float planes in place (one colour twist each way).
// The forward matrix with offsets centres the chroma of 0..1 RGB data; the matrices
// without offsets keep chroma around 0. The inverse matrices are rounded inverses, so a
// round trip returns the input to about 2e-4.
#include "platform/ipp/ipp_colortwist.h"
#include "zvutils/img.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr Ipp32f kForwardOffset[3][4] = {
    {0.299f, 0.587f, 0.114f, 0.0f},
    {-0.13062f, -0.25644f, 0.38706f, 0.61176f},
    {0.37288f, -0.31224f, -0.060639f, 0.53725f},
};
constexpr Ipp32f kForwardNoOffset[3][4] = {
    {0.299f, 0.587f, 0.114f, 0.0f},
    {-0.1306f, -0.2564f, 0.3871f, 0.0f},
    {0.3729f, -0.3122f, -0.0606f, 0.0f},
};
constexpr Ipp32f kInverseNoOffset[3][4] = {
    {1.0f, 0.0f, 1.88f, 0.0f},
    {1.0f, -0.4446f, -0.9576f, 0.0f},
    {1.0f, 2.289f, 0.0f, 0.0f},
};

int twistPlanes(GIMG<float>* const planes[3], const Ipp32f m[3][4]) {
  GIMG<float>& p0 = *planes[0];
  Ipp32f* ptr[3] = {planes[0]->data, planes[1]->data, planes[2]->data};
  zv::checkIpp(p0.status = ippiColorTwist32f_32f_IP3R(ptr, p0.step, p0.fullSize(), m));
  return 1;
}

}  // namespace

int p3RGBToYCC(GIMG<float>* const planes[3], bool noOffset) {
  return twistPlanes(planes, noOffset ? kForwardNoOffset : kForwardOffset);
}

int p3YCCToRGB(GIMG<float>* const planes[3], bool noOffset) {
  if (noOffset) return twistPlanes(planes, kInverseNoOffset);
  // The R offset is the one constant that differs between the base revisions.
  const Ipp32f inverse[3][4] = {
      {1.0f, 0.0f, 1.88f, zv::baseRevision().yccInverseROffset},
      {1.0f, -0.4446f, -0.9576f, 0.7864285f},
      {1.0f, 2.289f, 0.0f, -1.4003187f},
  };
  return twistPlanes(planes, inverse);
}
