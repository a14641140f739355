// A host document as a plain file of its own samples, for hosts that link no image
// library (the 32-bit test host): an 8-byte tag, the width, height and bytes per
// channel as 32-bit little-endian numbers, then the interleaved RGB rows without
// padding (16-bit samples in the host's range, little-endian). Transparency, masks
// and profiles are not kept. The reader checks the declared size against the host's
// document limits and the file's length before it allocates.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "imageio/host_image.h"

namespace zvtest {

inline constexpr char kRawImageTag[8] = {'Z', 'V', 'R', 'A', 'W', 'I', 'M', '1'};
inline constexpr long kRawImageHeaderBytes = 20;

namespace rawimage {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

inline void putU32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline std::uint32_t getU32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace rawimage

inline bool writeRawImage(const std::string& path, const zvhost::HostImage& image, std::string* error) {
  std::unique_ptr<std::FILE, rawimage::FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = "cannot create " + path;
    return false;
  }
  unsigned char header[kRawImageHeaderBytes];
  std::memcpy(header, kRawImageTag, sizeof kRawImageTag);
  rawimage::putU32(header + 8, std::uint32_t(image.width));
  rawimage::putU32(header + 12, std::uint32_t(image.height));
  rawimage::putU32(header + 16, std::uint32_t(image.bytesPerChannel));
  bool ok = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header &&
            std::fwrite(image.pixels.data(), 1, image.pixels.size(), file.get()) == image.pixels.size();
  ok = std::fclose(file.release()) == 0 && ok;
  if (!ok) *error = "cannot write " + path;
  return ok;
}

inline bool readRawImage(const std::string& path, zvhost::HostImage* image, std::string* error) {
  std::unique_ptr<std::FILE, rawimage::FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot open " + path;
    return false;
  }
  unsigned char header[kRawImageHeaderBytes];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
      std::memcmp(header, kRawImageTag, sizeof kRawImageTag) != 0) {
    *error = "not a raw host image: " + path;
    return false;
  }
  const std::uint32_t width = rawimage::getU32(header + 8), height = rawimage::getU32(header + 12);
  const std::uint32_t bpc = rawimage::getU32(header + 16);
  if ((bpc != 1 && bpc != 2) || !zvhost::imageSizeAllowed(width, height)) {
    *error = "raw host image too large or of an unknown depth: " + path;
    return false;
  }
  const std::uint64_t bytes = std::uint64_t(width) * height * 3 * bpc;
  if (std::fseek(file.get(), 0, SEEK_END) != 0 || std::uint64_t(std::ftell(file.get())) != kRawImageHeaderBytes + bytes ||
      std::fseek(file.get(), kRawImageHeaderBytes, SEEK_SET) != 0) {
    *error = "the raw host image's length does not match its size: " + path;
    return false;
  }
  *image = zvhost::HostImage{};
  image->allocate(std::int32_t(width), std::int32_t(height), std::int32_t(bpc));
  if (std::fread(image->pixels.data(), 1, image->pixels.size(), file.get()) != image->pixels.size()) {
    *error = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace zvtest
