// Conversions between host buffers (interleaved 8- or 16-bit samples, 16-bit in 0..32768)
// and float images in 0..1. Whole regions go through one primitive call per step:
// integer -> float conversion, scale, offset; and back: scale, convert with rounding to
// nearest and saturation, clamp 16-bit colour samples to 32768. Four-channel host pixels
// keep their first (extra) channel: it is never read into, nor written from, a float image.
#include "zvutils/host_formats.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_threshold.h"
#include "zvutils/ipp_status.h"

namespace {

bool isColourType(int t) { return t == PS_RGB8 || t == PS_RGB16 || t == PS_ARGB8 || t == PS_ARGB16; }
bool isGreyType(int t) { return t == PS_GRAY8 || t == PS_GRAY16; }
bool isSixteenBit(int t) { return t == PS_RGB16 || t == PS_ARGB16 || t == PS_GRAY16; }
bool hasExtraChannel(int t) { return t == PS_ARGB8 || t == PS_ARGB16; }
float scaleOf(int t) { return isSixteenBit(t) ? kHostScale16 : kHostScale8; }

template <class T>
T* advance(T* p, std::ptrdiff_t bytes) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(p) + bytes);
}
template <class T>
const T* advance(const T* p, std::ptrdiff_t bytes) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(p) + bytes);
}

// ---- primitive dispatch over the host sample type -------------------------------------

[[nodiscard]] IppStatus toFloatC3(const Ipp8u* s, int ss, Ipp32f* d, int ds, IppiSize z) {
  return ippiConvert_8u32f_C3R(s, ss, d, ds, z);
}
[[nodiscard]] IppStatus toFloatC3(const Ipp16u* s, int ss, Ipp32f* d, int ds, IppiSize z) {
  return ippiConvert_16u32f_C3R(s, ss, d, ds, z);
}
[[nodiscard]] IppStatus toFloatC1(const Ipp8u* s, int ss, Ipp32f* d, int ds, IppiSize z) {
  return ippiConvert_8u32f_C1R(s, ss, d, ds, z);
}
[[nodiscard]] IppStatus toFloatC1(const Ipp16u* s, int ss, Ipp32f* d, int ds, IppiSize z) {
  return ippiConvert_16u32f_C1R(s, ss, d, ds, z);
}
[[nodiscard]] IppStatus fromFloatC3(const Ipp32f* s, int ss, Ipp8u* d, int ds, IppiSize z) {
  return ippiConvert_32f8u_C3R(s, ss, d, ds, z, ippRndNear);
}
[[nodiscard]] IppStatus fromFloatC3(const Ipp32f* s, int ss, Ipp16u* d, int ds, IppiSize z) {
  IppStatus st = ippiConvert_32f16u_C3R(s, ss, d, ds, z, ippRndNear);
  const Ipp16u limit[3] = {kHost16Max, kHost16Max, kHost16Max};
  if (st >= 0) st = ippiThreshold_GT_16u_C3IR(d, ds, z, limit);
  return st;
}
[[nodiscard]] IppStatus fromFloatC1(const Ipp32f* s, int ss, Ipp8u* d, int ds, IppiSize z) {
  return ippiConvert_32f8u_C1R(s, ss, d, ds, z, ippRndNear);
}
[[nodiscard]] IppStatus fromFloatC1(const Ipp32f* s, int ss, Ipp16u* d, int ds, IppiSize z) {
  IppStatus st = ippiConvert_32f16u_C1R(s, ss, d, ds, z, ippRndNear);
  if (st >= 0) st = ippiThreshold_GT_16u_C1IR(d, ds, z, Ipp16u(kHost16Max));
  return st;
}
// Channel `channel` of pixels of `pixelSamples` samples into a plane, and back.
[[nodiscard]] IppStatus channelToPlane(const Ipp8u* s, int ss, int pixelSamples, Ipp8u* d, int ds, IppiSize z) {
  return pixelSamples == 3 ? ippiCopy_8u_C3C1R(s, ss, d, ds, z) : ippiCopy_8u_C4C1R(s, ss, d, ds, z);
}
[[nodiscard]] IppStatus channelToPlane(const Ipp16u* s, int ss, int pixelSamples, Ipp16u* d, int ds, IppiSize z) {
  return pixelSamples == 3 ? ippiCopy_16u_C3C1R(s, ss, d, ds, z) : ippiCopy_16u_C4C1R(s, ss, d, ds, z);
}
[[nodiscard]] IppStatus planeToChannel(const Ipp8u* s, int ss, Ipp8u* d, int ds, int pixelSamples, IppiSize z) {
  return pixelSamples == 3 ? ippiCopy_8u_C1C3R(s, ss, d, ds, z) : ippiCopy_8u_C1C4R(s, ss, d, ds, z);
}
[[nodiscard]] IppStatus planeToChannel(const Ipp16u* s, int ss, Ipp16u* d, int ds, int pixelSamples, IppiSize z) {
  return pixelSamples == 3 ? ippiCopy_16u_C1C3R(s, ss, d, ds, z) : ippiCopy_16u_C1C4R(s, ss, d, ds, z);
}

// x * s, then + kHostReadOffset * s when withOffset.
[[nodiscard]] IppStatus scaleC3(float* d, int ds, IppiSize z, float s, bool withOffset) {
  const Ipp32f mul[3] = {s, s, s};
  IppStatus st = ippiMulC_32f_C3IR(mul, d, ds, z);
  if (withOffset && st >= 0) {
    const Ipp32f add[3] = {kHostReadOffset * s, kHostReadOffset * s, kHostReadOffset * s};
    st = ippiAddC_32f_C3IR(add, d, ds, z);
  }
  return st;
}
[[nodiscard]] IppStatus scaleC1(float* d, int ds, IppiSize z, float s, bool withOffset) {
  IppStatus st = ippiMulC_32f_C1IR(s, d, ds, z);
  if (withOffset && st >= 0) st = ippiAddC_32f_C1IR(kHostReadOffset * s, d, ds, z);
  return st;
}

// The colour samples of a host block as an interleaved float region (no scaling).
template <class S>
[[nodiscard]] IppStatus hostToFloatC3(int type, const void* src, int rowBytes, IppiSize z, float* d, int ds) {
  if (z.width <= 0 || z.height <= 0) return ippStsNoErr;
  const S* s = static_cast<const S*>(src);
  if (!hasExtraChannel(type)) return toFloatC3(s, rowBytes, d, ds, z);
  // Colour channels 1..3 of the four-channel pixels into a three-channel temporary.
  IMG<S, 3> tmp(z.width, z.height);
  for (int y = 0; y < z.height; ++y) {
    const S* in = advance(s, std::ptrdiff_t(y) * rowBytes);
    S* out = tmp.row(y);
    for (int x = 0; x < z.width; ++x) {
      out[3 * x + 0] = in[4 * x + 1];
      out[3 * x + 1] = in[4 * x + 2];
      out[3 * x + 2] = in[4 * x + 3];
    }
  }
  return toFloatC3(tmp.data, tmp.step, d, ds, z);
}

// Colour channels of a host block into float plane regions (no scaling), through one
// temporary integer plane of tempSize (at least z) made once per call.
template <class S>
void hostChannelsToPlanes(int type, const void* src, int rowBytes, IppiSize z, IppiSize tempSize,
                          GIMG<float>* const planes[3]) {
  if (z.width <= 0 || z.height <= 0) return;
  const int pixelSamples = hasExtraChannel(type) ? 4 : 3;
  const int first = hasExtraChannel(type) ? 1 : 0;
  IMG<S, 1> tmp(tempSize.width, tempSize.height);
  for (int k = 0; k < 3; ++k) {
    zv::checkIpp(channelToPlane(static_cast<const S*>(src) + first + k, rowBytes, pixelSamples, tmp.data, tmp.step, z));
    zv::checkIpp(planes[k]->status = toFloatC1(tmp.data, tmp.step, planes[k]->data, planes[k]->step, z));
  }
}

// Replication by copying loops: in every valid row the missing columns repeat the last
// valid column, then in every column the missing rows repeat the last valid row.
void replicateByLoops(float* d, int ds, int w, int h, int cols, int rows) {
  if (cols <= 0 || rows <= 0) return;
  for (int y = 0; y < rows; ++y) {
    float* r = advance(d, std::ptrdiff_t(y) * ds);
    const float v = r[cols - 1];
    for (int x = cols; x < w; ++x) r[x] = v;
  }
  const float* last = advance(d, std::ptrdiff_t(rows - 1) * ds);
  for (int y = rows; y < h; ++y) std::memcpy(advance(d, std::ptrdiff_t(y) * ds), last, sizeof(float) * w);
}

struct Clip {
  int cols, rows, overflowX, overflowY;
};
Clip clipBlock(int w, int h, int imageWidth, int imageHeight, int x, int y) {
  const int ox = std::max(0, x + w - imageWidth);
  const int oy = std::max(0, y + h - imageHeight);
  return {w - ox, h - oy, ox, oy};
}

// Interleaved float region -> host colour samples (the region is scaled in place).
template <class S>
[[nodiscard]] IppStatus floatC3ToHost(float* f, int fs, IppiSize z, int type, void* data, int rowBytes) {
  if (z.width <= 0 || z.height <= 0) return ippStsNoErr;
  zv::checkIpp(scaleC3(f, fs, z, 1.0f / scaleOf(type), false));
  S* dst = static_cast<S*>(data);
  if (!hasExtraChannel(type)) return fromFloatC3(f, fs, dst, rowBytes, z);
  IMG<S, 3> tmp(z.width, z.height);
  const IppStatus st = fromFloatC3(f, fs, tmp.data, tmp.step, z);
  for (int y = 0; y < z.height; ++y) {
    const S* in = tmp.row(y);
    S* out = advance(dst, std::ptrdiff_t(y) * rowBytes);
    for (int x = 0; x < z.width; ++x) {
      out[4 * x + 1] = in[3 * x + 0];
      out[4 * x + 2] = in[3 * x + 1];
      out[4 * x + 3] = in[3 * x + 2];
    }
  }
  return st;
}

// Three float plane regions -> host colour samples (the planes are scaled in place).
template <class S>
[[nodiscard]] IppStatus floatPlanesToHost(float* const planes[3], const int steps[3], IppiSize z, int type,
                            void* data, int rowBytes) {
  if (z.width <= 0 || z.height <= 0) return ippStsNoErr;
  const int pixelSamples = hasExtraChannel(type) ? 4 : 3;
  const int first = hasExtraChannel(type) ? 1 : 0;
  IMG<S, 1> tmp(z.width, z.height);
  IppStatus st = ippStsNoErr;
  for (int k = 0; k < 3; ++k) {
    zv::checkIpp(scaleC1(planes[k], steps[k], z, 1.0f / scaleOf(type), false));
    zv::checkIpp(st = fromFloatC1(planes[k], steps[k], tmp.data, tmp.step, z));
    zv::checkIpp(planeToChannel(tmp.data, tmp.step, static_cast<S*>(data) + first + k, rowBytes, pixelSamples, z));
  }
  return st;
}

}  // namespace

// ---- small functions --------------------------------------------------------------------

int psPixelStep(int type) {
  switch (type) {
    case PS_RGB8: return 3;
    case PS_RGB16: return 6;
    case PS_ARGB8: return 4;
    case PS_ARGB16: return 8;
    case PS_GRAY8: return 1;
    case PS_GRAY16: return 2;
    default: return 0;
  }
}

bool hostRowsFit(const void* data, long long rowBytes, long long rowLength, int sampleBytes) {
  if (!data || rowLength <= 0 || rowBytes <= 0 || rowBytes < rowLength) return false;
  if (sampleBytes == 2)
    return reinterpret_cast<std::uintptr_t>(data) % 2 == 0 && rowBytes % 2 == 0;
  return true;
}

bool psRowsUsable(int type, const void* data, int rowBytes, int width) {
  const int pixel = psPixelStep(type);
  return pixel > 0 && width > 0 &&
         hostRowsFit(data, rowBytes, (long long)width * pixel, psBytesPerSample(type));
}

bool psRgbJobUsable(const PSJob* job) {
  if (!job || job->width <= 0 || job->height <= 0) return false;
  if (job->type != PS_RGB8 && job->type != PS_RGB16) return false;
  return psRowsUsable(job->type, job->src, job->srcRowBytes, job->width) &&
         psRowsUsable(job->type, job->dst, job->dstRowBytes, job->width);
}

const unsigned char* psPixelPtr(int type, const void* data, int rowBytes, int x, int y) {
  const int pixel = psPixelStep(type);
  if (pixel == 0) return nullptr;
  return static_cast<const unsigned char*>(data) + std::ptrdiff_t(y) * rowBytes +
         std::ptrdiff_t(x) * pixel;
}
unsigned char* psPixelPtr(int type, void* data, int rowBytes, int x, int y) {
  return const_cast<unsigned char*>(psPixelPtr(type, static_cast<const void*>(data), rowBytes, x, y));
}

int psChannels(int type) { return isColourType(type) ? 3 : isGreyType(type) ? 1 : 0; }
int psBytesPerSample(int type) { return isSixteenBit(type) ? 2 : 1; }
int psBytesPerPixel(int type) {
  switch (type) {
    case PS_RGB8: return 3;
    case PS_RGB16: return 6;
    case PS_ARGB8: return 4;
    case PS_ARGB16: return 8;
    default: return 0;
  }
}

// ---- host to float ----------------------------------------------------------------------

int psReadBlockC3(int type, const void* data, int rowBytes, int imageWidth, int imageHeight, int x,
                  int y, IMG3<float>& tile) {
  if (type != PS_RGB8 && type != PS_RGB16) return 0;
  const int w = tile.roiWidth, h = tile.roiHeight;
  const Clip c = clipBlock(w, h, imageWidth, imageHeight, x, y);
  if (c.cols <= 0 || c.rows <= 0) return 0;
  const void* src = psPixelPtr(type, data, rowBytes, x, y);
  if (type == PS_RGB8)
    zv::checkIpp(hostToFloatC3<Ipp8u>(type, src, rowBytes, {c.cols, c.rows}, tile.data, tile.step));
  else
    zv::checkIpp(hostToFloatC3<Ipp16u>(type, src, rowBytes, {c.cols, c.rows}, tile.data, tile.step));
  tile.replicateBorder(0, 0, c.overflowX, c.overflowY);
  zv::checkIpp(tile.status = scaleC3(tile.data, tile.step, {w, h}, scaleOf(type), true));
  return 1;
}

namespace {
// Shared body of the two planar block readers.
int readBlockPlanes(int type, const void* data, int rowBytes, int imageWidth, int imageHeight,
                    int x, int y, GIMG<float>* const planes[3], bool withOffset) {
  const int w = planes[0]->roiWidth, h = planes[0]->roiHeight;
  const Clip c = clipBlock(w, h, imageWidth, imageHeight, x, y);
  if (c.cols <= 0 || c.rows <= 0) return 0;
  const void* src = psPixelPtr(type, data, rowBytes, x, y);
  if (isSixteenBit(type))
    hostChannelsToPlanes<Ipp16u>(type, src, rowBytes, {c.cols, c.rows}, {w, h}, planes);
  else
    hostChannelsToPlanes<Ipp8u>(type, src, rowBytes, {c.cols, c.rows}, {w, h}, planes);
  for (int k = 0; k < 3; ++k) {
    GIMG<float>& p = *planes[k];
    if (withOffset)
      p.replicateBorder(0, 0, c.overflowX, c.overflowY);
    else
      replicateByLoops(p.data, p.step, w, h, c.cols, c.rows);
    zv::checkIpp(p.status = scaleC1(p.data, p.step, {w, h}, scaleOf(type), withOffset));
  }
  return 1;
}
}  // namespace

int psReadBlockP3(int type, const void* data, int rowBytes, int imageWidth, int imageHeight, int x,
                  int y, GIMG<float>* const planes[3]) {
  if (type != PS_RGB8 && type != PS_RGB16) return 0;
  return readBlockPlanes(type, data, rowBytes, imageWidth, imageHeight, x, y, planes, true);
}

int psReadBlockPlanes(int type, const void* data, int rowBytes, int imageWidth, int imageHeight,
                      int x, int y, GIMG<float>* const planes[3]) {
  if (!isColourType(type)) return 0;
  return readBlockPlanes(type, data, rowBytes, imageWidth, imageHeight, x, y, planes, false);
}

int psReadBlockC1(int type, const void* data, int rowBytes, int imageWidth, int imageHeight, int x,
                  int y, GIMG<float>& plane) {
  if (!isGreyType(type)) return 0;
  const int w = plane.roiWidth, h = plane.roiHeight;
  const Clip c = clipBlock(w, h, imageWidth, imageHeight, x, y);
  if (c.cols <= 0 || c.rows <= 0) return 0;
  const void* src = psPixelPtr(type, data, rowBytes, x, y);
  if (type == PS_GRAY8)
    zv::checkIpp(toFloatC1(static_cast<const Ipp8u*>(src), rowBytes, plane.data, plane.step, {c.cols, c.rows}));
  else
    zv::checkIpp(toFloatC1(static_cast<const Ipp16u*>(src), rowBytes, plane.data, plane.step, {c.cols, c.rows}));
  replicateByLoops(plane.data, plane.step, w, h, c.cols, c.rows);
  zv::checkIpp(plane.status = scaleC1(plane.data, plane.step, {w, h}, scaleOf(type), false));
  return 1;
}

int psToPlanes(int type, const void* data, int rowBytes, GIMG<float>* const planes[3]) {
  if (!isColourType(type)) return 0;
  // The three planes are of one size (the first plane's region).
  const IppiSize z = planes[0]->roiSize();
  if (isSixteenBit(type))
    hostChannelsToPlanes<Ipp16u>(type, data, rowBytes, z, z, planes);
  else
    hostChannelsToPlanes<Ipp8u>(type, data, rowBytes, z, z, planes);
  for (int k = 0; k < 3; ++k)
    zv::checkIpp(planes[k]->status = scaleC1(planes[k]->data, planes[k]->step, z, scaleOf(type), true));
  return 1;
}

int psRegionToPlanes(int type, const void* data, int rowBytes, int imageWidth, int imageHeight,
                     int x, int y, int width, int height, std::unique_ptr<GIMG<float>> planes[3]) {
  if (!isColourType(type)) return 0;
  for (int k = 0; k < 3; ++k) {
    if (!planes[k] || planes[k]->width != width || planes[k]->height != height) {
      planes[k].reset();
      planes[k] = std::make_unique<GIMG<float>>(width, height);
    }
  }
  GIMG<float>* raw[3] = {planes[0].get(), planes[1].get(), planes[2].get()};
  psToPlanes(type, psPixelPtr(type, data, rowBytes, x, y), rowBytes, raw);
  return 3;
}

int psToC3(int type, const void* data, int rowBytes, int x, int y, IMG3<float>& dst) {
  if (!isColourType(type)) return 0;
  const IppiSize z = dst.roiSize();
  const void* src = psPixelPtr(type, data, rowBytes, x, y);
  if (isSixteenBit(type))
    zv::checkIpp(hostToFloatC3<Ipp16u>(type, src, rowBytes, z, dst.data, dst.step));
  else
    zv::checkIpp(hostToFloatC3<Ipp8u>(type, src, rowBytes, z, dst.data, dst.step));
  zv::checkIpp(dst.status = scaleC3(dst.data, dst.step, z, scaleOf(type), true));
  return 1;
}

int psC1ToPlane(int type, const void* data, int rowBytes, GIMG<float>& dst) {
  if (!isGreyType(type)) return 0;
  const IppiSize z = dst.roiSize();
  if (type == PS_GRAY8)
    zv::checkIpp(toFloatC1(static_cast<const Ipp8u*>(data), rowBytes, dst.data, dst.step, z));
  else
    zv::checkIpp(toFloatC1(static_cast<const Ipp16u*>(data), rowBytes, dst.data, dst.step, z));
  zv::checkIpp(dst.status = scaleC1(dst.data, dst.step, z, scaleOf(type), true));
  return 1;
}

// ---- float to host ----------------------------------------------------------------------

int c3ToPs(IMG3<float>& src, int type, void* data, int rowBytes) {
  if (!isColourType(type)) return 0;
  if (isSixteenBit(type))
    zv::checkIpp(src.status = floatC3ToHost<Ipp16u>(src.data, src.step, src.roiSize(), type, data, rowBytes));
  else
    zv::checkIpp(src.status = floatC3ToHost<Ipp8u>(src.data, src.step, src.roiSize(), type, data, rowBytes));
  return 1;
}

int planesToPs(float* const planes[3], const int steps[3], IppiSize size, int type, void* data,
               int rowBytes) {
  if (!isColourType(type)) return 0;
  if (isSixteenBit(type))
    zv::checkIpp(floatPlanesToHost<Ipp16u>(planes, steps, size, type, data, rowBytes));
  else
    zv::checkIpp(floatPlanesToHost<Ipp8u>(planes, steps, size, type, data, rowBytes));
  return 1;
}

int p3ToPs(GIMG<float>* const planes[3], int type, void* data, int rowBytes) {
  if (!isColourType(type)) return 0;
  float* const ptr[3] = {planes[0]->data, planes[1]->data, planes[2]->data};
  const int steps[3] = {planes[0]->step, planes[1]->step, planes[2]->step};
  return planesToPs(ptr, steps, planes[0]->roiSize(), type, data, rowBytes);
}

int planeToPsC1(GIMG<float>& src, int type, void* data, int rowBytes) {
  if (!isGreyType(type)) return 0;
  const IppiSize z = src.roiSize();
  if (z.width <= 0 || z.height <= 0) return 1;
  zv::checkIpp(scaleC1(src.data, src.step, z, 1.0f / scaleOf(type), false));
  if (type == PS_GRAY8)
    zv::checkIpp(src.status = fromFloatC1(src.data, src.step, static_cast<Ipp8u*>(data), rowBytes, z));
  else
    zv::checkIpp(src.status = fromFloatC1(src.data, src.step, static_cast<Ipp16u*>(data), rowBytes, z));
  return 1;
}

bool probeImageAlloc(int width, int height, int count) {
  const int n = std::min(count, 8);
  if (n <= 0) return true;
  std::vector<std::unique_ptr<IMG3<float>>> images;
  images.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    IMG3<float>* img = new (std::nothrow) IMG3<float>(width, height);
    if (!img) return false;
    images.emplace_back(img);
  }
  return true;
}
