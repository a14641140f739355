// Luma and HLS of three float planes. The HLS conversions interleave the planes into a
// three-channel work image, run the primitive once over it and split the result back.
#include "zvutils/luma_hls.h"

#include <stdexcept>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_hls.h"
#include "platform/ipp/ipp_threshold.h"
#include "zvutils/ipp_status.h"

namespace {

// Throws when the plane is null or its ROI is narrower or lower than sz. A larger plane passes,
// and the callers then work on its first sz.width by sz.height samples only.
void requireCovers(const IMG<float, 1>* plane, IppiSize sz, const char* what) {
  if (!plane || plane->roiWidth < sz.width || plane->roiHeight < sz.height)
    throw std::invalid_argument(what);
}

// Offsetting the destination by c floats makes the one-to-three-channel copy fill channel c of
// each pixel and leave the other two alone, so the image is complete only after all three passes.
void interleave(GIMG<float>* const planes[3], IMG3<float>& rgb, IppiSize sz) {
  for (int c = 0; c < 3; ++c)
    zv::checkIpp(ippiCopy_32f_C1C3R(planes[c]->data, planes[c]->step, rgb.data + c, rgb.step, sz));
}

// Each status is stored in its plane before checkIpp sees it, so a failure stays readable there.
// Planes already copied keep their new values.
void split(const IMG3<float>& rgb, GIMG<float>* const planes[3], IppiSize sz) {
  for (int c = 0; c < 3; ++c)
    zv::checkIpp(planes[c]->status = ippiCopy_32f_C3C1R(rgb.data + c, rgb.step, planes[c]->data, planes[c]->step, sz));
}

// Plane 0 sets the region, so its null check must come before roiSize().
IppiSize checkedPlanes(GIMG<float>* const planes[3]) {
  if (!planes || !planes[0]) throw std::invalid_argument("HLS conversion: missing plane");
  const IppiSize sz = planes[0]->roiSize();
  requireCovers(planes[1], sz, "HLS conversion: plane 1 missing or too small");
  requireCovers(planes[2], sz, "HLS conversion: plane 2 missing or too small");
  return sz;
}

}  // namespace

void rgbPlanesToLuma(const IMG<float, 1>& r, const IMG<float, 1>& g, const IMG<float, 1>& b,
                     IMG<float, 1>& out) {
  const IppiSize sz = out.roiSize();
  requireCovers(&r, sz, "luma: red plane smaller than the output");
  requireCovers(&g, sz, "luma: green plane smaller than the output");
  requireCovers(&b, sz, "luma: blue plane smaller than the output");
  // out receives the red term before green and blue are read, so it must not share storage with g
  // or b. The weights add up to 1: a grey of 0.5 stays 0.5.
  zv::checkIpp(out.status = ippiMulC_32f_C1R(r.data, r.step, 0.299f, out.data, out.step, sz));
  // r's size is enough because r was checked to cover sz above.
  GIMG<float> work(r.roiWidth, r.roiHeight);
  zv::checkIpp(ippiMulC_32f_C1R(g.data, g.step, 0.587f, work.data, work.step, sz));
  zv::checkIpp(ippiAdd_32f_C1IR(work.data, work.step, out.data, out.step, sz));
  zv::checkIpp(ippiMulC_32f_C1R(b.data, b.step, 0.114f, work.data, work.step, sz));
  zv::checkIpp(out.status = ippiAdd_32f_C1IR(work.data, work.step, out.data, out.step, sz));
}

void p3ToLuma(GIMG<float>* const planes[3], IMG<float, 1>& out) {
  if (!planes || !planes[0] || !planes[1] || !planes[2])
    throw std::invalid_argument("luma: missing plane");
  rgbPlanesToLuma(*planes[0], *planes[1], *planes[2], out);
}

int p3RGBToHLS(GIMG<float>* const planes[3]) {
  const IppiSize sz = checkedPlanes(planes);
  IMG3<float> rgb(sz.width, sz.height), hls(sz.width, sz.height);
  // The conversion runs between two work images, so the planes still hold RGB if it fails; split
  // is the first step that writes them.
  interleave(planes, rgb, sz);
  zv::checkIpp(hls.status = ippiRGBToHLS_32f_C3R(rgb.data, rgb.step, hls.data, hls.step, sz));
  split(hls, planes, sz);
  return 1;
}

int p3HLSToRGB(GIMG<float>* const planes[3]) {
  const IppiSize sz = checkedPlanes(planes);
  IMG3<float> hls(sz.width, sz.height), rgb(sz.width, sz.height);
  interleave(planes, hls, sz);
  // Out-of-range components would give colours outside 0..1; clamp them first.
  const Ipp32f lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {1.0f, 1.0f, 1.0f};
  // Hue is clamped like the rest, not wrapped: 1.2 becomes 1.0, not 0.2. Only the work image
  // changes here.
  zv::checkIpp(ippiThreshold_LTValGTVal_32f_C3IR(hls.data, hls.step, sz, lo, lo, hi, hi));
  zv::checkIpp(rgb.status = ippiHLSToRGB_32f_C3R(hls.data, hls.step, rgb.data, rgb.step, sz));
  split(rgb, planes, sz);
  return 1;
}
