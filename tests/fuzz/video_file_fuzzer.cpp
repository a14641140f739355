// Video files the driver decodes through FFmpeg (any container and codec it knows): the
// first byte picks the depth the frames are read at; the rest is the file. At most two
// frames are decoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input_file.h"
#include "tools/video/video_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string path = zvfuzz::writeInputFile("clip.bin", data + 1, size - 1);
  std::vector<zvvideo::RgbFrame> frames;
  std::string error;
  zvvideo::decodeVideo(path, data[0] % 2 ? 16 : 8, 2, &frames, &error);
  return 0;
}
