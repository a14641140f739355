// The host program's image files (PNG, TIFF and JPEG, chosen by their first bytes): whatever a
// file declares, reading ends in an image or an error, within the documented limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_input_file.h"
#include "imageio/host_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = zvfuzz::writeInputFile("image", data, size);
  zvhost::HostImage image;
  std::string error;
  if (!zvhost::readImage(path, &image, &error)) return 0;
  if (!zvhost::imageSizeAllowed(std::uint64_t(image.width), std::uint64_t(image.height)) ||
      image.pixels.size() != image.rowBytes() * std::size_t(image.height))
    __builtin_trap();
  // What the programs do next with a small image: change its depth both ways.
  if (std::uint64_t(image.width) * std::uint64_t(image.height) <= 4096) {
    zvhost::changeDepth(&image, image.bytesPerChannel == 1 ? 2 : 1);
    zvhost::changeDepth(&image, image.bytesPerChannel == 1 ? 2 : 1);
  }
  return 0;
}
