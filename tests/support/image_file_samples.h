// Image files for the readers' tests: the metadata a photograph's PNG or TIFF file
// typically carries, and small hostile files whose headers declare far more than
// they hold (huge sizes, a chunk of 2 GB), built byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "imageio/image_metadata.h"

namespace zvtest {

inline zvhost::FileMetadata sampleMetadata(bool tiff) {
  zvhost::FileMetadata m;
  if (tiff) {
    m.tiff.texts = {{270, "Sunset over the bay"}, {305, "zvtest"}, {306, "2023:07:14 12:30:45"}, {315, "Ann"},
                    {33432, "(c) Ann"}};
    m.tiff.resolution = zvhost::TiffResolution{300.0f, 240.0f, 2};
    m.tiff.orientation = 1;
    const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    m.tiff.blocks = {{700, std::vector<std::uint8_t>(xmp.begin(), xmp.end())},
                     {34377, std::vector<std::uint8_t>{'8', 'B', 'I', 'M', 4, 4, 0, 0, 0, 0, 0, 0}}};
  } else {
    m.png.gamma = 45455;
    m.png.chromaticities = std::array<std::int32_t, 8>{31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    m.png.physical = zvhost::PngPhysical{2835, 2835, 1};
    m.png.texts = {{-1, "Title", "Sunset", "", ""},
                   {0, "Comment", std::string(300, 'z'), "", ""},
                   {1, "Description", "\xC3\xA9t\xC3\xA9", "fr", "Descr"}};
    m.png.time = zvhost::PngTime{2023, 7, 14, 12, 30, 45};
  }
  return m;
}

namespace detail {

inline void put32be(std::string* s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s->push_back(char((v >> shift) & 0xFF));
}
inline void put16le(std::string* s, std::uint16_t v) {
  s->push_back(char(v & 0xFF));
  s->push_back(char(v >> 8));
}
inline void put32le(std::string* s, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) s->push_back(char((v >> shift) & 0xFF));
}

inline std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

// A chunk whose length field says declaredLength while data holds what it holds.
inline std::string pngChunk(const char* type, const std::string& data, std::uint32_t declaredLength) {
  std::string chunk;
  put32be(&chunk, declaredLength);
  const std::string body = std::string(type, 4) + data;
  chunk += body;
  put32be(&chunk, crc32(body));
  return chunk;
}
inline std::string pngChunk(const char* type, const std::string& data) {
  return pngChunk(type, data, std::uint32_t(data.size()));
}

}  // namespace detail

namespace detail {
inline std::string pngHeader(std::uint32_t width, std::uint32_t height, int bitDepth = 8, int colourType = 2) {
  std::string header;
  put32be(&header, width);
  put32be(&header, height);
  header += char(bitDepth);
  header += char(colourType);
  header += std::string(3, '\0');
  return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
}
}  // namespace detail

// A PNG declaring width x height at bitDepth and colourType whose only image data is
// the zlib stream of ten zero bytes: right CRCs, 68 bytes in all.
inline std::string pngDeclaringDepth(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType) {
  return detail::pngHeader(width, height, bitDepth, colourType) +
         detail::pngChunk("IDAT", std::string("\x78\x9c\x63\x60\x80\x01\x00\x00\x0a\x00\x01", 11)) +
         detail::pngChunk("IEND", "");
}

// An 8-bit RGB PNG declaring width x height with a few bytes of pixel data.
inline std::string pngDeclaring(std::uint32_t width, std::uint32_t height) {
  return detail::pngHeader(width, height) + detail::pngChunk("IDAT", std::string("\x78\x9c\x63\x00\x00", 5)) +
         detail::pngChunk("IEND", "");
}

// A 1 x 1 PNG header followed by a chunk of `type` whose length field claims 0x7fffffff.
inline std::string pngWithGiantChunk(const char* type) {
  return detail::pngHeader(1, 1) + detail::pngChunk(type, std::string(8, '\0'), 0x7fffffffu);
}

// A little-endian, uncompressed TIFF of one strip declaring width x height at `bits`
// per sample (grey with one sample, RGB with three or more), with dataBytes bytes of
// pixel data.
inline std::string tiffDeclaring(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                                 std::uint16_t samples, std::uint32_t dataBytes) {
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  const std::uint32_t photometric = samples >= 3 ? 2 : 1;
  const Entry entries[] = {{256, 4, width}, {257, 4, height},  {258, 3, bits},   {259, 3, 1},        {262, 3, photometric},
                           {273, 4, 0},     {277, 3, samples}, {278, 4, height}, {279, 4, dataBytes}};
  const std::uint32_t count = sizeof entries / sizeof entries[0];
  const std::uint32_t dataAt = 8 + 2 + 12 * count + 4;
  std::string s = "II";
  detail::put16le(&s, 42);
  detail::put32le(&s, 8);
  detail::put16le(&s, std::uint16_t(count));
  for (const Entry& e : entries) {
    detail::put16le(&s, e.tag);
    detail::put16le(&s, e.type);
    detail::put32le(&s, 1);
    const std::uint32_t value = e.tag == 273 ? dataAt : e.value;
    // Several bits-per-sample values would need an array; one value stands for all.
    if (e.type == 3) {
      detail::put16le(&s, std::uint16_t(value));
      detail::put16le(&s, 0);
    } else {
      detail::put32le(&s, value);
    }
  }
  detail::put32le(&s, 0);
  return s + std::string(dataBytes, '\x40');
}

// The same as a grey TIFF with 16 bytes of pixel data.
inline std::string tiffDeclaring(std::uint32_t width, std::uint32_t height, std::uint16_t bits) {
  return tiffDeclaring(width, height, bits, 1, 16);
}

inline bool writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return bool(out);
}

}  // namespace zvtest
