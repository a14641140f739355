// The plain YUV conversions (see yuv_conversions.h). The per-pixel formulas are small
// inline functions; the drivers run OpenMP loops over rows of the centred region.
#include "zvutils/yuv_conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "zvutils/planar_conversions.h"

namespace {

// Y, U, V of one pixel, truncated: L = 0.299 R + 0.587 G + 0.114 B, Y = L yScale,
// U = (B - L) uScale, V = (R - L) vScale, in single precision left to right (no fused
// operations on this target).
inline void rgbToYuv(float r, float g, float b, float yScale, float uScale, float vScale, short out[3]) {
  const float l = 0.299f * r + 0.587f * g + 0.114f * b;
  out[0] = short(l * yScale);
  out[1] = short((b - l) * uScale);
  out[2] = short((r - l) * vScale);
}

// R, G, B of Y, U, V, each clamped to 0..top and truncated.
inline void yuvToRgb(float y, float u, float v, float top, int out[3]) {
  const float r = 1.14f * v + y;
  const float g = y - 0.394f * u - 0.581f * v;
  const float b = y + 2.032f * u;
  out[0] = int(std::clamp(r, 0.0f, top));
  out[1] = int(std::clamp(g, 0.0f, top));
  out[2] = int(std::clamp(b, 0.0f, top));
}

inline unsigned hostSample16(const short* row, int i) {
  return std::min<unsigned>(static_cast<unsigned short>(row[i]), 32767u);
}

template <class T>
const T* hostRow(const T* base, int rowBytes, int y) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(base) + std::ptrdiff_t(y) * rowBytes);
}
template <class T>
T* hostRow(T* base, int rowBytes, int y) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(base) + std::ptrdiff_t(y) * rowBytes);
}

// Fills the margins of each plane's ROI around the region by edge replication.
void replicateMargins(GIMG<short>* const planes[3], const zv::CentredRegion& r) {
  const int right = planes[0]->roiWidth - r.width - r.offX;
  const int bottom = planes[0]->roiHeight - r.height - r.offY;
  for (int k = 0; k < 3; ++k) planes[k]->replicateBorder(r.offX, r.offY, right, bottom);
}

// Host pixels of the region -> the Y, U, V planes; pixel(in, x, rgb) reads R, G, B of
// pixel x of a host row.
template <class Host, class Pixel>
void toPlanes(const Host* src, int rowBytes, const zv::CentredRegion& r, GIMG<short>* const planes[3],
              float yScale, float uScale, float vScale, Pixel&& pixel) {
#pragma omp parallel for schedule(static)
  for (int y = 0; y < r.height; ++y) {
    const Host* in = hostRow(src, rowBytes, y);
    short* py = zv::planeAt(*planes[0], r.offX, r.offY + y);
    short* pu = zv::planeAt(*planes[1], r.offX, r.offY + y);
    short* pv = zv::planeAt(*planes[2], r.offX, r.offY + y);
    for (int x = 0; x < r.width; ++x) {
      float rgb[3];
      pixel(in, x, rgb);
      short yuv[3];
      rgbToYuv(rgb[0], rgb[1], rgb[2], yScale, uScale, vScale, yuv);
      py[x] = yuv[0];
      pu[x] = yuv[1];
      pv[x] = yuv[2];
    }
  }
}

// The Y, U, V planes' region -> host pixels: put(out, x, rgb).
template <class Host, class Put>
void fromPlanes(GIMG<short>* const planes[3], Host* dst, int rowBytes, const zv::CentredRegion& r,
                float planeScale, float top, Put&& put) {
#pragma omp parallel for schedule(static)
  for (int y = 0; y < r.height; ++y) {
    Host* out = hostRow(dst, rowBytes, y);
    const short* py = zv::planeAt(*planes[0], r.offX, r.offY + y);
    const short* pu = zv::planeAt(*planes[1], r.offX, r.offY + y);
    const short* pv = zv::planeAt(*planes[2], r.offX, r.offY + y);
    for (int x = 0; x < r.width; ++x) {
      int rgb[3];
      yuvToRgb(py[x] * planeScale, pu[x] * planeScale, pv[x] * planeScale, top, rgb);
      put(out, x, rgb);
    }
  }
}

zv::CentredRegion regionOf(GIMG<short>* const planes[3], int width, int height) {
  return zv::centredRegion(planes[0]->roiWidth, planes[0]->roiHeight, width, height);
}

template <class T>
void flipTopBit(T* data, int step, const IppiSize& roi) {
#pragma omp parallel for schedule(static)
  for (int y = 0; y < roi.height; ++y) {
    auto* row = reinterpret_cast<std::uint16_t*>(hostRow(data, step, y));
    for (int x = 0; x < roi.width; ++x) row[x] = std::uint16_t(row[x] + 0x8000u);
  }
}

// pixel(p0, p1, p2, x) for every pixel of plane 0's ROI, the three planes walked in step.
template <class Pixel>
void forPlaneRows(GIMG<short>* const planes[3], Pixel&& pixel) {
  const int w = planes[0]->roiWidth, h = planes[0]->roiHeight;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    short* p0 = planes[0]->row(y);
    short* p1 = planes[1]->row(y);
    short* p2 = planes[2]->row(y);
    for (int x = 0; x < w; ++x) pixel(p0, p1, p2, x);
  }
}

}  // namespace

int zvIppi16sTo16u(short* data, int step, const IppiSize& roi) {
  flipTopBit(data, step, roi);
  return 1;
}

int zvIppi16uTo16s(unsigned short* data, int step, const IppiSize& roi) {
  flipTopBit(data, step, roi);
  return 1;
}

int zvRGBToYUV(const unsigned char* src, int rowBytes, int width, int height,
               GIMG<short>* const planes[3]) {
  const zv::CentredRegion r = regionOf(planes, width, height);
  if (r.empty()) return 1;
  // 62.976 = 0.492 x 128 and 112.256 = 0.877 x 128.
  toPlanes(src, rowBytes, r, planes, 128.0f, 62.976f, 112.256f,
           [](const unsigned char* in, int x, float rgb[3]) {
             for (int c = 0; c < 3; ++c) rgb[c] = float(in[3 * x + c]);
           });
  replicateMargins(planes, r);
  return 1;
}

int zvRGBToYUV(const short* src, int rowBytes, int width, int height, GIMG<short>* const planes[3]) {
  const zv::CentredRegion r = regionOf(planes, width, height);
  if (r.empty()) return 1;
  toPlanes(src, rowBytes, r, planes, 1.0f, 0.492f, 0.877f, [](const short* in, int x, float rgb[3]) {
    for (int c = 0; c < 3; ++c) rgb[c] = float(hostSample16(in, 3 * x + c));
  });
  replicateMargins(planes, r);
  return 1;
}

int zvYUVToRGB(GIMG<short>* const planes[3], unsigned char* dst, int rowBytes, int width, int height) {
  const zv::CentredRegion r = regionOf(planes, width, height);
  if (r.empty()) return 1;
  fromPlanes(planes, dst, rowBytes, r, 0.0078125f, 255.0f, [](unsigned char* out, int x, const int rgb[3]) {
    for (int c = 0; c < 3; ++c) out[3 * x + c] = (unsigned char)rgb[c];
  });
  return 1;
}

int zvYUVToRGB(GIMG<short>* const planes[3], short* dst, int rowBytes, int width, int height) {
  const zv::CentredRegion r = regionOf(planes, width, height);
  if (r.empty()) return 1;
  fromPlanes(planes, dst, rowBytes, r, 1.0f, 32767.0f, [](short* out, int x, const int rgb[3]) {
    for (int c = 0; c < 3; ++c) out[3 * x + c] = short(rgb[c]);
  });
  return 1;
}

int zvP3RGB2YUV(GIMG<short>* const planes[3]) {
  forPlaneRows(planes, [](short* p0, short* p1, short* p2, int x) {
    short yuv[3];
    rgbToYuv(p0[x], p1[x], p2[x], 1.0f, 0.492f, 0.877f, yuv);
    p0[x] = yuv[0];
    p1[x] = yuv[1];
    p2[x] = yuv[2];
  });
  return 1;
}

int zvP3YUV2RGB(GIMG<short>* const planes[3]) {
  forPlaneRows(planes, [](short* p0, short* p1, short* p2, int x) {
    int rgb[3];
    yuvToRgb(p0[x], p1[x], p2[x], 32767.0f, rgb);
    p0[x] = short(rgb[0]);
    p1[x] = short(rgb[1]);
    p2[x] = short(rgb[2]);
  });
  return 1;
}

void rgbSigmaToYuv(const float in[3], float out[3]) {
  const float r = in[0], g = in[1], b = in[2];
  auto norm = [](float a, float c, float d) { return std::sqrt(a * a + c * c + d * d); };
  out[0] = norm(0.299f * r, 0.587f * g, 0.114f * b);
  out[1] = norm(0.147f * r, 0.289f * g, 0.436f * b);
  out[2] = norm(0.615f * r, 0.515f * g, 0.1f * b);
}

void yuvSigmaToRgb(const float in[3], float out[3]) {
  const float y2 = in[0] * in[0], u2 = in[1] * in[1], v2 = in[2] * in[2];
  auto root = [](float s) { return std::sqrt(std::max(0.0f, s)); };
  out[0] = root(-2.4877f * y2 + 0.0001f * u2 + 3.232f * v2);
  out[1] = root(3.5966f * y2 - 0.2018f * u2 - 0.8386f * v2);
  out[2] = root(-1.2974f * y2 + 5.3491f * u2 + 0.0011f * v2);
}
