// Host rows <-> padded 15-bit planes without a colour transform: exact round trips (the
// 16-bit host white returns as 32767), negatives written as 0, the centred placement that
// leaves the other plane pixels alone, images larger than the planes, and any non-zero
// 16-bit flag selecting the 16-bit path.
#include "zvutils/planar_conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/base_revision_scope.h"
#include "tests/support/host_picture.h"
#include "tests/support/param_names.h"

namespace {

HostPicture picture(bool sixteen, int width, int height) {
  return HostPicture(sixteen ? PS_RGB16 : PS_RGB8, width, height, 4);
}

struct Planes {
  GIMG<short> r, g, b;
  GIMG<short>* p[3];
  Planes(int w, int h, short fill) : r(w, h), g(w, h), b(w, h), p{&r, &g, &b} {
    for (GIMG<short>* plane : p)
      for (int y = 0; y < h; ++y) std::fill_n(plane->row(y), w, fill);
  }
};

// ---- round trips -------------------------------------------------------------------------

struct TripCase {
  const char* name;
  int is16bit;  // the flag as passed
};

class PlanarRoundTrip : public zvtest::SecondRevisionTest, public ::testing::WithParamInterface<TripCase> {};

// Every sample value through the planes and back: exact, except that the 16-bit host
// values above 32767 return as 32767.
TEST_P(PlanarRoundTrip, EverySampleComesBack) {
  const TripCase& c = GetParam();
  const bool sixteen = c.is16bit != 0;
  const int w = sixteen ? 256 : 32, h = sixteen ? 130 : 8;  // 33280 or 768 samples
  HostPicture in = picture(sixteen, w, h), out = picture(sixteen, w, h);
  unsigned next = 0;
  const unsigned top = sixteen ? 33000 : 255;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) in.set(x, y, k, std::min(next++ % (top + 1), top));
  Planes planes(w, h, 0);
  ASSERT_EQ(zvRGBPSToP3(c.is16bit, in.bytes.data(), in.rowBytes, w, h, planes.p), 1);
  ASSERT_EQ(zvRGBP3ToPS(planes.p, c.is16bit, out.bytes.data(), out.rowBytes, w, h), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) {
        const unsigned v = in.sample(x, y, k);
        ASSERT_EQ(out.sample(x, y, k), sixteen ? std::min(v, 32767u) : v) << x << "," << y;
        ASSERT_EQ(unsigned(planes.p[k]->row(y)[x]), sixteen ? std::min(v, 32767u) : v * 128);
      }
}

INSTANTIATE_TEST_SUITE_P(Flags, PlanarRoundTrip,
                         ::testing::Values(TripCase{"eightBit", 0}, TripCase{"sixteenBit", 1},
                                           TripCase{"flagTwoIsSixteenBit", 2}, TripCase{"negativeFlag", -1}),
                         zvtest::ParamName());

// ---- planes to host --------------------------------------------------------------------

struct WriteCase {
  const char* name;
  int is16bit;
  short sample;
  unsigned expected;
};

class PlanarWrite : public zvtest::SecondRevisionTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(PlanarWrite, NegativesAreZero) {
  const WriteCase& c = GetParam();
  Planes planes(3, 2, c.sample);
  HostPicture out = picture(c.is16bit != 0, 3, 2);
  ASSERT_EQ(zvRGBP3ToPS(planes.p, c.is16bit, out.bytes.data(), out.rowBytes, 3, 2), 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(out.sample(x, y, k), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanarWrite,
                         ::testing::Values(WriteCase{"eightNegative", 0, -5, 0},
                                           WriteCase{"eightLowest", 0, -32768, 0},
                                           WriteCase{"eightTop", 0, 32767, 255},
                                           WriteCase{"eightRoundsDown", 0, 255, 1},
                                           WriteCase{"sixteenNegative", 1, -1, 0},
                                           WriteCase{"sixteenTop", 1, 32767, 32767}),
                         zvtest::ParamName());

// ---- placement ---------------------------------------------------------------------------

struct PlaceCase {
  const char* name;
  int is16bit;
  int width, height, planeW, planeH;
  int x0, y0, w, h;  // the plane pixels written and the host part used
};

class PlanarPlacement : public zvtest::SecondRevisionTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlanarPlacement, WritesTheCentredRegionOnly) {
  const PlaceCase& c = GetParam();
  const bool sixteen = c.is16bit != 0;
  HostPicture in = picture(sixteen, c.width, c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int k = 0; k < 3; ++k) in.set(x, y, k, (x * 3 + y * 7 + k) % 200 + 1);
  Planes planes(c.planeW, c.planeH, -77);
  ASSERT_EQ(zvRGBPSToP3(c.is16bit, in.bytes.data(), in.rowBytes, c.width, c.height, planes.p), 1);
  for (int y = 0; y < c.planeH; ++y)
    for (int x = 0; x < c.planeW; ++x)
      for (int k = 0; k < 3; ++k) {
        const bool inside = x >= c.x0 && x < c.x0 + c.w && y >= c.y0 && y < c.y0 + c.h;
        const short v = planes.p[k]->row(y)[x];
        if (!inside) {
          ASSERT_EQ(v, -77) << x << "," << y;
          continue;
        }
        const unsigned host = in.sample(x - c.x0, y - c.y0, k);
        ASSERT_EQ(unsigned(v), sixteen ? host : host * 128) << x << "," << y;
      }
  // Back into a host image: only the used part is written.
  HostPicture out = picture(sixteen, c.width, c.height);
  const std::vector<unsigned char> before = out.bytes;
  ASSERT_EQ(zvRGBP3ToPS(planes.p, c.is16bit, out.bytes.data(), out.rowBytes, c.width, c.height), 1);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(out.sample(x, y, k), x < c.w && y < c.h ? in.sample(x, y, k) : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanarPlacement,
    ::testing::Values(PlaceCase{"hundredByFiftyIn128", 0, 100, 50, 128, 128, 14, 39, 100, 50},
                      PlaceCase{"hundredByFiftyIn128Sixteen", 1, 100, 50, 128, 128, 14, 39, 100, 50},
                      PlaceCase{"largerImageCutAtTheCorner", 0, 40, 30, 32, 16, 0, 0, 32, 16},
                      PlaceCase{"tallerImageOnly", 1, 20, 30, 32, 16, 6, 0, 20, 16}),
    zvtest::ParamName());

}  // namespace
