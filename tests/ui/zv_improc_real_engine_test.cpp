// The holder against the adjustment engine library itself: the display exports resolve
// by name and convert as the framework's plain conversions do when no profile is given.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/param_names.h"
#include "ui/zv_image_data.h"
#include "ui/zv_improc.h"

namespace {

// Runs one padded host image through the real engine library and through the plain conversion, and
// requires both outputs to match byte for byte. The holder is built from a spec naming two display
// exports and the folder ZV_REAL_ENGINE_DIR. Each case gives a sample depth and a size, from which
// the test derives row lengths and synthetic samples.
struct DisplayCase {
  const char* label;
  int type;
  int width, height;
};

class RealEngineDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(RealEngineDisplay, MatchesThePlainConversion) {
  const DisplayCase& c = GetParam();
  ZvEngineSpec spec;
  spec.baseName = QStringLiteral("zvibrivo40");
  spec.exports = {QStringLiteral("PSImageICC2QImage"), QStringLiteral("PSImage2QImage")};
  spec.searchFolders = {QStringLiteral(ZV_REAL_ENGINE_DIR)};
  spec.useLoaderPath = false;
  ZvImProc holder(spec);
  ASSERT_NE(holder.PSImageICC2QImage, nullptr);

  const int bpp = c.type == PS_RGB16 ? 6 : 3;
  // Four bytes of padding end each row, so 37 pixels of 3 bytes give 115 and 19 pixels of 6 bytes
  // give 118. A conversion that ignored rowBytes would drift from the second row on.
  const int rowBytes = c.width * bpp + 4;
  std::vector<unsigned char> host(static_cast<std::size_t>(rowBytes) * c.height);
  // Sample pairs only: an odd-sized buffer's last byte stays 0.
  for (std::size_t i = 0; i + 1 < host.size(); i += 2) {
    // The modulus keeps samples within 0 to 32768. For i = 2 the value is 31370, which the 8-bit
    // case splits into the bytes 138 and 122.
    const unsigned short v = static_cast<unsigned short>((i * 2654435761u) % 32769);
    if (c.type == PS_RGB16)
      std::memcpy(&host[i], &v, 2);
    else
      host[i] = static_cast<unsigned char>(v), host[i + 1] = static_cast<unsigned char>(v >> 8);
  }
  // Output rows carry 4 bytes per pixel and no padding, so comparing the whole vectors leaves no
  // byte out.
  std::vector<unsigned char> viaEngine(static_cast<std::size_t>(c.width) * 4 * c.height, 0);
  std::vector<unsigned char> plain(viaEngine.size(), 0);
  PSImage image{};
  image.type = c.type;
  image.data = host.data();
  image.rowBytes = rowBytes;
  image.width = c.width;
  image.height = c.height;
  qunsetenv("ZV_MONITOR_ICC");
  EXPECT_EQ(holder.PS2QImage(nullptr, &image, viaEngine.data(), c.width * 4, c.width, c.height, 1.0f), 1);
  if (c.type == PS_RGB16)
    rgb16ToQImage(c.width, c.height, reinterpret_cast<const unsigned short*>(host.data()), rowBytes, plain.data(),
                  c.width * 4);
  else
    rgb8ToQImage(c.width, c.height, host.data(), rowBytes, plain.data(), c.width * 4);
  EXPECT_EQ(viaEngine, plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealEngineDisplay,
                         ::testing::Values(DisplayCase{"eightBit", PS_RGB8, 37, 11},
                                           DisplayCase{"sixteenBit", PS_RGB16, 19, 7}),
                         zvtest::ParamName());

}  // namespace
