// Small valid files that declare far more pixels than they plainly hold, made with the
// libraries themselves: TIFFs whose strips are coded without a bound on what they decode
// to (a JPEG stream, zstd, lzma), others whose deflate or LZW data decodes thousands of
// times over, an arithmetic-coded JPEG with a square of noise, and a 1-bit PNG.
#pragma once

#include <png.h>
#include <stdlib.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/jpeg_samples.h"

namespace zvtest {

namespace detail {

// The bytes of a file written through `write` (handed its path), then removed.
template <class WriteFn>
std::string bytesWrittenBy(WriteFn&& write) {
  char name[] = "/tmp/zvbombXXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return {};
  ::close(fd);
  std::string bytes;
  if (write(std::string(name))) {
    std::ifstream in(name, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ::unlink(name);
  return bytes;
}

inline void setTiffLayout(TIFF* t, std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                          std::uint16_t samples, std::uint16_t compression) {
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
}

}  // namespace detail

// The JPEG file with its frame header declaring `height` rows: an arithmetic-coded scan
// decodes the rows past its data from nothing without a word, as a coder of that many
// flat rows would have written them (and coding them costs seconds).
inline std::string withDeclaredHeight(std::string bytes, std::uint16_t height) {
  for (std::size_t at = 2; at + 9 < bytes.size();) {
    const int m = static_cast<unsigned char>(bytes[at + 1]);
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      bytes[at + 5] = char(height >> 8), bytes[at + 6] = char(height & 0xFF);
      break;
    }
    at += 2 + ((std::size_t(static_cast<unsigned char>(bytes[at + 2])) << 8) | static_cast<unsigned char>(bytes[at + 3]));
  }
  return bytes;
}

// A TIFF of one strip holding `stream` as it stands, coded as `compression` says.
inline std::string tiffWithRawStrip(std::uint32_t width, std::uint32_t height, std::uint16_t compression,
                                    const std::string& stream) {
  return detail::bytesWrittenBy([&](const std::string& path) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    detail::setTiffLayout(t, width, height, 8, 3, compression);
    const bool ok = TIFFWriteRawStrip(t, 0, const_cast<char*>(stream.data()), tmsize_t(stream.size())) >= 0;
    TIFFClose(t);
    return ok;
  });
}

// An RGB TIFF (compression 7, or 6) whose one strip is an arithmetic-coded flat JPEG
// stream of width x height without chroma subsampling: 16384 x 16384 in 350 bytes.
inline std::string tiffArithmeticJpegStrip(std::uint32_t width, std::uint16_t height,
                                           std::uint16_t compression = COMPRESSION_JPEG) {
  JpegSample s = JpegSample{}.sized(int(width), 16).arithmeticCoded();
  s.quality = 90;
  return tiffWithRawStrip(width, height, compression, withDeclaredHeight(jpegFlat(s), height));
}

// An uncompressed RGB TIFF of width x height in tiles of tileWidth x tileLength, each
// holding only tileBytes bytes.
inline std::string tiffTiledDeclaring(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth,
                                      std::uint32_t tileLength, std::uint32_t tileBytes) {
  return detail::bytesWrittenBy([&](const std::string& path) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    detail::setTiffLayout(t, width, height, 8, 3, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_TILEWIDTH, tileWidth);
    TIFFSetField(t, TIFFTAG_TILELENGTH, tileLength);
    std::vector<char> data(tileBytes, '\x40');
    bool ok = true;
    for (std::uint32_t i = 0; i < TIFFNumberOfTiles(t) && ok; ++i) ok = TIFFWriteRawTile(t, i, data.data(), tileBytes) >= 0;
    TIFFClose(t);
    return ok;
  });
}

// A zero image of width x height coded by libtiff in one strip (zstd, lzma, deflate, LZW).
inline std::string tiffFlatCoded(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                                 std::uint16_t samples, std::uint16_t compression) {
  if (!TIFFIsCODECConfigured(compression)) return {};
  return detail::bytesWrittenBy([&](const std::string& path) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    detail::setTiffLayout(t, width, height, bits, samples, compression);
    // Fast levels: zeros compress far at any.
    if (compression == COMPRESSION_LZMA) TIFFSetField(t, TIFFTAG_LZMAPRESET, 0);
    std::vector<std::uint8_t> row(std::size_t(width) * samples * bits / 8);
    bool ok = true;
    for (std::uint32_t y = 0; y < height && ok; ++y) ok = TIFFWriteScanline(t, row.data(), y, 0) >= 0;
    TIFFClose(t);
    return ok;
  });
}

// An arithmetic-coded JPEG of width x height at 4:2:0, flat but for a square of noise in
// its corner: at 16384 x 16384 with a square of 200, about 33 KB, enough for the bound on
// arithmetic-coded data.
inline std::string jpegArithmeticNoiseSquare(int width, std::uint16_t height, int square) {
  JpegSample s = JpegSample{}.sized(width, (square + 15) / 16 * 16).subsampled(2).arithmeticCoded();
  s.quality = 90;
  std::vector<std::uint8_t> flat(std::size_t(width) * 3, 128), noisy = flat;
  std::uint32_t state = 12345;
  return withDeclaredHeight(jpegCoded(s, [&](int y) {
    if (y >= square) return flat.data();
    for (int i = 0; i < 3 * square; ++i) {
      state = state * 1664525u + 1013904223u;
      noisy[std::size_t(i)] = std::uint8_t(state >> 24);
    }
    return noisy.data();
  }), height);
}

// A 1-bit grey PNG of zeros at zlib's best level: 16384 x 16384 in about 33 KB.
inline std::string pngFlatOneBit(std::uint32_t width, std::uint32_t height) {
  return detail::bytesWrittenBy([&](const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(f);
      return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row((width + 7) / 8);
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
  });
}

}  // namespace zvtest
