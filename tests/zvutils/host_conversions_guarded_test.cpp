// Host-buffer conversions with the masking library's settings (guarded images by default):
// the routines that go through a work plane name its long side when it cannot be had
// (112 above 5000 columns); refused types return 0 before any image is made; planes of
// another size are released (their guard rows checked) before their replacements are made;
// the chroma gain allocates nothing when it has nothing to do.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/ipp/ipp_memory.h"
#include "tests/support/base_revision_scope.h"
#include "tests/support/param_names.h"
#include "zvutils/auto_level.h"
#include "zvutils/host_formats.h"

namespace {

class HostConversionsGuarded : public zvtest::MaskingSettingsTest {};

// A host image of the type's pixel size with random samples (16-bit ones in 0..32768).
struct HostImage {
  int type, width, height, rowBytes;
  std::vector<std::uint8_t> bytes;
  HostImage(int t, int w, int h) : type(t), width(w), height(h) {
    const int sample = (t == PS_RGB16 || t == PS_ARGB16) ? 2 : 1;
    const int channels = (t == PS_ARGB8 || t == PS_ARGB16) ? 4 : 3;
    rowBytes = w * sample * channels + 2 * sample;
    bytes.resize(std::size_t(rowBytes) * h);
    std::mt19937 rng(unsigned(t * 1000 + w));
    if (sample == 2)
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint16_t v = std::uint16_t(rng() % 32769);
        std::memcpy(&bytes[i], &v, 2);
      }
    else
      for (auto& b : bytes) b = std::uint8_t(rng());
  }
};

// Runs `convert` on a 6000-wide image with every image-row and primitive allocation
// failing: a routine with a work plane throws 112, a refusal returns 0 untouched.
struct ConversionCase {
  const char* name;
  int type;
  std::function<int(HostImage&, GIMG<float>* const planes[3])> convert;
  int expected;  // the result, or the code thrown
};

class ConversionWithoutMemory : public zvtest::MaskingSettingsTest,
                                public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionWithoutMemory, ThrowsTheWorkPlaneCodeOrRefuses) {
  const ConversionCase& c = GetParam();
  HostImage host(c.type, 6000, 3);
  const std::vector<std::uint8_t> before = host.bytes;
  GIMG<float> r(6000, 3), g(6000, 3), b(6000, 3);
  GIMG<float>* planes[3] = {&r, &g, &b};
  int result = -1;
  {
    zv::ImageAllocFailures images(1000, 1000);
    zvIppFailAllocations(1000);
    try {
      result = c.convert(host, planes);
    } catch (int code) {
      result = code;
    }
    zvIppFailAllocations(0);
  }
  EXPECT_EQ(result, c.expected);
  if (c.expected == 0) {
    EXPECT_EQ(host.bytes, before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Routines, ConversionWithoutMemory,
    ::testing::Values(
        ConversionCase{"readBlockP3Rgb8Wide", PS_RGB8,
                       [](HostImage& h, GIMG<float>* const p[3]) {
                         return psReadBlockP3(h.type, h.bytes.data(), h.rowBytes, 5990, 2, 0, 0, p);
                       },
                       ERR_IMAGE_TOO_WIDE},
        ConversionCase{"readTileP3Argb16", PS_ARGB16,
                       [](HostImage& h, GIMG<float>* const p[3]) {
                         return psReadTileP3(h.type, h.bytes.data(), h.rowBytes, 5000, 2, 0, 0, p);
                       },
                       ERR_IMAGE_TOO_WIDE},
        ConversionCase{"toPlanesArgb8", PS_ARGB8,
                       [](HostImage& h, GIMG<float>* const p[3]) {
                         return psToPlanes(h.type, h.bytes.data(), h.rowBytes, p);
                       },
                       ERR_IMAGE_TOO_WIDE},
        ConversionCase{"fromImgP3Rgb16", PS_RGB16,
                       [](HostImage& h, GIMG<float>* const p[3]) {
                         return psFromImgP3(p, h.type, h.bytes.data(), h.rowBytes);
                       },
                       ERR_IMAGE_TOO_WIDE},
        ConversionCase{"fromImgP3Argb8", PS_ARGB8,
                       [](HostImage& h, GIMG<float>* const p[3]) {
                         return psFromImgP3(p, h.type, h.bytes.data(), h.rowBytes);
                       },
                       ERR_IMAGE_TOO_WIDE},
        ConversionCase{"readBlockP3RefusesArgb8", PS_ARGB8,
                       [](HostImage& h, GIMG<float>* const p[3]) {
                         return psReadBlockP3(h.type, h.bytes.data(), h.rowBytes, 6000, 3, 0, 0, p);
                       },
                       0}),
    zvtest::ParamName());

// psToImgC3: RGB converts straight into the image; four-channel types go through a guarded
// work image (112 for 5200 columns without memory); type 7 is refused before any image.
struct ImageTypeCase {
  const char* name;
  int type, expected;
};

class ToImgC3WithoutMemory : public zvtest::MaskingSettingsTest,
                             public ::testing::WithParamInterface<ImageTypeCase> {};

TEST_P(ToImgC3WithoutMemory, ConvertsThrowsOrRefuses) {
  const ImageTypeCase& c = GetParam();
  HostImage host(c.type == 7 ? PS_RGB8 : c.type, 5200, 2);
  IMG3<float> image(5200, 2);
  image.row(1)[3 * 5199 + 2] = -7.0f;
  zv::ImageAllocFailures images(1000, 1000);
  int result = -1;
  try {
    result = psToImgC3(c.type, host.bytes.data(), host.rowBytes, 0, 0, &image);
  } catch (int code) {
    result = code;
  }
  EXPECT_EQ(result, c.expected);
  if (result == 1) {
    EXPECT_GE(image.row(1)[3 * 5199 + 2], 0.0f);
  } else {
    EXPECT_EQ(image.row(1)[3 * 5199 + 2], -7.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, ToImgC3WithoutMemory,
                         ::testing::Values(ImageTypeCase{"rgb8", PS_RGB8, 1}, ImageTypeCase{"rgb16", PS_RGB16, 1},
                                           ImageTypeCase{"argb8", PS_ARGB8, ERR_IMAGE_TOO_WIDE},
                                           ImageTypeCase{"argb16", PS_ARGB16, ERR_IMAGE_TOO_WIDE},
                                           ImageTypeCase{"grey8", 7, 0}),
                         zvtest::ParamName());

TEST_F(HostConversionsGuarded, RegionToPlanesReleasesAPlaneOfAnotherSizeFirst) {
  HostImage host(PS_RGB8, 40, 30);
  std::unique_ptr<GIMG<float>> planes[3] = {std::make_unique<GIMG<float>>(16, 8), nullptr,
                                            std::make_unique<GIMG<float>>(20, 10)};
  GIMG<float>* kept = planes[2].get();
  std::memset(planes[0]->bufferRow(8), 0, sizeof(float));  // a write one row past the plane
  zv::takeEngineError();
  EXPECT_EQ(psRegionToPlanes(PS_RGB8, host.bytes.data(), host.rowBytes, 40, 30, 5, 6, 20, 10, planes), 3);
  EXPECT_EQ(zv::takeEngineError(), ERR_GUARD_WORD) << "the replaced plane's guard row was checked";
  EXPECT_EQ(planes[2].get(), kept) << "a plane of the wanted size is kept";
  for (const auto& p : planes) {
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 20);
    EXPECT_EQ(p->height, 10);
    EXPECT_EQ(p->allocPolicy, zv::ImgAlloc::Guarded);
  }
  EXPECT_FLOAT_EQ(planes[1]->row(0)[0], (host.bytes[std::size_t(6) * host.rowBytes + 15 + 1] + 0.49f) / 256.0f);
}

TEST_F(HostConversionsGuarded, ChromaGainWithoutTargetTakesNoWorkPlane) {
  std::vector<Ipp8u> plane(64 * 64, 140), other(64 * 64, 120);
  zv::ImageAllocFailures images(1000, 1000);
  EXPECT_EQ(zv::chromaAutoGain(plane.data(), 64, {64, 64}, 0), 0);
  EXPECT_EQ(zv::chromaPairAutoGain(plane.data(), other.data(), 64, {64, 64}, 0), 0);
  EXPECT_EQ(plane, std::vector<Ipp8u>(64 * 64, 140));
  int code = 0;
  try {
    zv::chromaAutoGain(plane.data(), 64, {64, 64}, 40);
  } catch (int e) {
    code = e;
  }
  EXPECT_EQ(code, ERR_IMAGE_ALLOC) << "with a target the guarded work plane is needed";
}

}  // namespace
