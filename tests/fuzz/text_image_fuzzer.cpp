// Text image files (a debugging format of the image buffer library): a header of two
// sizes, then numbers. The first byte picks the reader; the rest is the file.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "rqlib/src/imgbuf/img_text_files.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Headers up to the documented limit (2^28 pixels) are allowed and cleared when the file
  // ends early: seconds per input under the sanitizers. The unit tests cover that limit;
  // here headers stay below 2^20 samples so the fuzzer spends its time on parsing.
  constexpr long long kMaxPixels = (1LL << 20) / 3;
  long long width = 0, height = 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), std::min<std::size_t>(size - 1, 64));
  if (std::sscanf(text.c_str(), "%lld %lld", &width, &height) == 2 && width > 0 && height > 0 &&
      width > kMaxPixels / height)
    return 0;
  const std::string path = zvfuzz::writeInputFile("image.txt", data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      ImgBuf<float, 1> image;
      readTxt_32f(path.c_str(), image);
      break;
    }
    case 1: {
      ImgBuf<unsigned char, 1> image;
      readTxt_8u(path.c_str(), image);
      break;
    }
    default: {
      ImgBuf<unsigned char, 3> image;
      readTxt_8u(path.c_str(), image);
      break;
    }
  }
  return 0;
}
