// YUV4MPEG2 streams of the video driver: the first byte picks the depth the frames are
// read at; the rest is the stream. At most four frames are read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/video/y4m_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::FILE* file = ::fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb");
  if (!file) return 0;
  std::vector<zvvideo::RgbFrame> frames;
  std::string error;
  zvvideo::readY4mStream(file, data[0] % 2 ? 16 : 8, 4, &frames, &error);
  std::fclose(file);
  return 0;
}
