// Host rows <-> padded 15-bit planes without a colour transform (see planar_conversions.h).
// One OpenMP loop over the rows of the centred region; the sample rule is picked once.
#include "zvutils/planar_conversions.h"

#include <cstdint>
#include <cstring>

namespace {

// Rows of the centred region: body(hostRow, y, region), hostRow being the bytes of host
// row y.
template <class HostByte, class Body>
void forRegionRows(HostByte* host, int rowBytes, const zv::CentredRegion& r, Body&& body) {
#pragma omp parallel for schedule(static)
  // Widening y before the multiplication keeps the byte offset of a far row from overflowing int.
  for (int y = 0; y < r.height; ++y) body(host + std::ptrdiff_t(y) * rowBytes, y);
}

// Copies through memcpy because a host row is handled as plain bytes and may start at an odd
// address, where a direct 16-bit read would be undefined.
inline std::uint16_t loadU16(const unsigned char* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void storeU16(unsigned char* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace

// The ROI size of planes[0] sets the region for all three planes, so they must share it. A 4 x 6
// image in 10 x 10 planes lands at offset (3, 2). An empty region counts as success and writes
// nothing.
int zvRGBPSToP3(int is16bit, const unsigned char* src, int rowBytes, int width, int height,
                GIMG<short>* const planes[3]) {
  const zv::CentredRegion r = zv::centredRegion(planes[0]->roiWidth, planes[0]->roiHeight, width, height);
  if (r.empty()) return 1;
  if (is16bit) {
    forRegionRows(src, rowBytes, r, [&](const unsigned char* in, int y) {
      for (int k = 0; k < 3; ++k) {
        short* out = zv::planeAt(*planes[k], r.offX, r.offY + y);
        // A sample of 32768 would turn negative in a short, hence the cap.
        for (int x = 0; x < r.width; ++x) out[x] = short(std::min<int>(loadU16(in + 2 * (3 * x + k)), 32767));
      }
    });
  } else {
    forRegionRows(src, rowBytes, r, [&](const unsigned char* in, int y) {
      for (int k = 0; k < 3; ++k) {
        short* out = zv::planeAt(*planes[k], r.offX, r.offY + y);
        for (int x = 0; x < r.width; ++x) out[x] = short(in[3 * x + k] << 7);
      }
    });
  }
  return 1;
}

int zvRGBP3ToPS(GIMG<short>* const planes[3], int is16bit, unsigned char* dst, int rowBytes, int width,
                int height) {
  const zv::CentredRegion r = zv::centredRegion(planes[0]->roiWidth, planes[0]->roiHeight, width, height);
  if (r.empty()) return 1;
  if (is16bit) {
    forRegionRows(dst, rowBytes, r, [&](unsigned char* out, int y) {
      for (int k = 0; k < 3; ++k) {
        const short* in = zv::planeAt(*planes[k], r.offX, r.offY + y);
        // Without the clamp a slightly negative sample would wrap to near white: -1 would be
        // stored as 65535.
        for (int x = 0; x < r.width; ++x) storeU16(out + 2 * (3 * x + k), std::uint16_t(std::max<short>(in[x], 0)));
      }
    });
  } else {
    forRegionRows(dst, rowBytes, r, [&](unsigned char* out, int y) {
      for (int k = 0; k < 3; ++k) {
        const short* in = zv::planeAt(*planes[k], r.offX, r.offY + y);
        // The shift truncates, so 255 gives 1. The largest short, 32767, gives 255, so no upper
        // clamp is needed.
        for (int x = 0; x < r.width; ++x) out[3 * x + k] = (unsigned char)(std::max<short>(in[x], 0) >> 7);
      }
    });
  }
  return 1;
}
