// ICC profiles from the host (the image's) and from the monitor: the display conversion
// sets up its colour transform from them, at both sample sizes and for display rows.
// The first byte says which side the profile stands on; the rest is the profile.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zvutils/icc_transform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool source = (data[0] & 1) == 0;
  const void* profile = data + 1;
  const int bytes = int(size - 1);
  const void* src = source ? profile : nullptr;
  const void* dst = source ? nullptr : profile;
  const int srcSize = source ? bytes : 0;
  const int dstSize = source ? 0 : bytes;

  constexpr int kWidth = 7, kHeight = 3;
  std::vector<std::uint8_t> rows8(kWidth * 3 * kHeight);
  for (std::size_t i = 0; i < rows8.size(); ++i) rows8[i] = std::uint8_t(i * 37);
  std::vector<std::uint16_t> rows16(kWidth * 3 * kHeight);
  for (std::size_t i = 0; i < rows16.size(); ++i) rows16[i] = std::uint16_t(i * 1601 % 32769);
  std::vector<std::uint8_t> display(kWidth * 4 * kHeight, 255);

  try {
    iccConvert(src, srcSize, dst, dstSize, rows8.data(), true, kWidth * 3, kWidth, kHeight);
    iccConvert(src, srcSize, dst, dstSize, rows16.data(), false, kWidth * 6, kWidth, kHeight);
    iccConvertQImage(src, srcSize, dst, dstSize, display.data(), kWidth * 4, kWidth, kHeight);
  } catch (int) {
    // Row buffers that cannot be had: the one exception the calls document.
  }
  return 0;
}
