// Small files whose metadata costs far more than their pixels, built byte by byte: PNGs
// whose compressed texts or profile inflate a thousand times over (one zlib stream, made
// once, repeated in every chunk) and TIFFs whose tags all point at the same block.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/image_file_samples.h"

namespace zvtest {

// The zlib stream of `bytes` letters 'a' (not zeros: libpng takes a text up to its first
// zero byte) at the best level: 16,000,000 of them in 15.5 KB.
inline std::string deflatedLetters(std::uint32_t bytes) {
  const std::string plain(bytes, 'a');
  uLongf size = compressBound(uLong(bytes));
  std::string stream(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                uLong(bytes), 9) != Z_OK)
    return {};
  stream.resize(size);
  return stream;
}

namespace detail {

// The raw deflate stream of `bytes` letters 'a' at the best level, ended with `flush`.
inline std::string rawDeflatedLetters(std::uint32_t bytes, int flush) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string plain(bytes, 'a'), stream(deflateBound(&z, uLong(bytes)) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(plain.data());
  z.avail_in = uInt(bytes);
  z.next_out = reinterpret_cast<Bytef*>(stream.data());
  z.avail_out = uInt(stream.size());
  deflate(&z, flush);
  stream.resize(z.total_out);
  deflateEnd(&z);
  return stream;
}

}  // namespace detail

// The zlib stream of `bytes` letters 'a' whose first `firstInput` bytes inflate to exactly
// 32 KB and end at a block's end: a reader that stops at the first pause of its input
// with its output buffer full (16 or 32 KB) takes what follows for the stream's end, when
// nearly all of it inflates later. A compressed run, a stored block to the boundary, then
// the rest at the best level.
inline std::string deflatedLettersPausingAt(std::uint32_t firstInput, std::uint32_t bytes) {
  constexpr std::uint32_t kFirstOutput = 32768;
  for (std::uint32_t run = kFirstOutput - firstInput; run < kFirstOutput; ++run) {
    const std::string head = detail::rawDeflatedLetters(run, Z_SYNC_FLUSH);
    const std::uint64_t used = 2 + head.size() + 5;  // the zlib header, the run, the stored block's header
    if (used > firstInput || run + (firstInput - used) != kFirstOutput) continue;
    const std::uint32_t stored = firstInput - std::uint32_t(used);
    if (stored > 0xFFFF) continue;
    std::string s("\x78\x01", 2);
    s += head;
    s += char(0);  // a stored block, not the last
    s += char(stored & 0xFF), s += char(stored >> 8), s += char(~stored & 0xFF), s += char((~stored >> 8) & 0xFF);
    s.append(stored, 'a');
    s += detail::rawDeflatedLetters(bytes - kFirstOutput, Z_FINISH);
    const std::string plain(bytes, 'a');
    detail::put32be(&s, std::uint32_t(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(plain.data()),
                                              uInt(bytes))));
    return s;
  }
  return {};
}

namespace detail {

// The IDAT chunk of a width x height 8-bit RGB gradient.
inline std::string pngGradientData(std::uint32_t width, std::uint32_t height) {
  std::string rows;
  for (std::uint32_t y = 0; y < height; ++y) {
    rows += '\0';
    for (std::uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) rows += char((x * 3 + y * 5 + std::uint32_t(c) * 70) & 0xFF);
  }
  uLongf size = compressBound(uLong(rows.size()));
  std::string stream(size, '\0');
  compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
            uLong(rows.size()), 9);
  stream.resize(size);
  return pngChunk("IDAT", stream);
}

}  // namespace detail

enum class PngMetadataChunk { CompressedText, CompressedInternationalText, Profile };

// An 8-bit RGB PNG of width x height holding `chunks` chunks of `kind`, each inflating to
// `inflatedBytes` (a profile: its header declares that size, then letters), before the image
// data or after it.
inline std::string pngWithInflatingChunks(std::uint32_t width, std::uint32_t height, PngMetadataChunk kind,
                                          int chunks, std::uint32_t inflatedBytes, bool afterImageData = false) {
  std::string stream;
  if (kind == PngMetadataChunk::Profile) {
    // An RGB display profile's header without tags: libpng checks no more before it keeps one.
    std::string profile;
    detail::put32be(&profile, inflatedBytes);
    profile += std::string("lcms\x04\x30\0\0mntrRGB XYZ ", 20);
    profile += std::string(12, '\0') + "acsp";
    profile.resize(128, '\0');
    profile += std::string(4, '\0');  // no tags
    profile.resize(inflatedBytes, 'a');
    uLongf size = compressBound(uLong(profile.size()));
    stream.assign(size, '\0');
    compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(profile.data()),
              uLong(profile.size()), 9);
    stream.resize(size);
  } else {
    stream = deflatedLetters(inflatedBytes);
  }
  std::string metadata;
  for (int i = 0; i < chunks; ++i) {
    std::string key = "k";
    key += std::to_string(i);
    switch (kind) {
      case PngMetadataChunk::CompressedText: metadata += detail::pngChunk("zTXt", key + std::string(2, '\0') + stream); break;
      case PngMetadataChunk::CompressedInternationalText:
        metadata += detail::pngChunk("iTXt", key + std::string("\0\1\0\0\0", 5) + stream);
        break;
      case PngMetadataChunk::Profile: metadata += detail::pngChunk("iCCP", key + std::string(2, '\0') + stream); break;
    }
  }
  const std::string image = detail::pngGradientData(width, height);
  return detail::pngHeader(width, height) + (afterImageData ? image + metadata : metadata + image) +
         detail::pngChunk("IEND", "");
}

// An 8-bit RGB PNG of width x height holding `chunks` zTXt chunks of `inflatedBytes` letters
// each, before the image data, whose streams pause (deflatedLettersPausingAt) where a
// reader reading 16 KB of a chunk at a time comes to the end of its first read.
inline std::string pngWithPausingTexts(std::uint32_t width, std::uint32_t height, int chunks,
                                       std::uint32_t inflatedBytes) {
  std::string metadata, stream;
  for (int i = 0; i < chunks; ++i) {
    std::string key = "k";
    key += std::to_string(i);
    const std::string prefix = key + std::string(2, '\0');
    if (i == 0 || key.size() != std::to_string(i - 1).size() + 1)
      stream = deflatedLettersPausingAt(16384 - std::uint32_t(prefix.size()), inflatedBytes);
    metadata += detail::pngChunk("zTXt", prefix + stream);
  }
  return detail::pngHeader(width, height) + metadata + detail::pngGradientData(width, height) +
         detail::pngChunk("IEND", "");
}

// An uncompressed 8-bit RGB TIFF of width x height (classic, or BigTIFF) whose directory
// adds `tags` private tags (60000 on), every one declaring the same block of blockBytes
// bytes as its values: a file of tags x 12 + blockBytes bytes whose tags libtiff reads as
// tags x blockBytes.
inline std::string tiffWithSharedTagValues(std::uint32_t width, std::uint32_t height, std::uint32_t tags,
                                           std::uint32_t blockBytes, bool bigTiff = false) {
  struct Entry {
    std::uint16_t tag, type;
    std::uint64_t count, value;
  };
  const std::uint64_t pixelBytes = std::uint64_t(width) * height * 3;
  const std::uint64_t headerBytes = bigTiff ? 16 : 8;
  const std::uint64_t bitsAt = headerBytes + pixelBytes, blockAt = bitsAt + 6;
  std::uint64_t directory = blockAt + blockBytes;
  directory += directory & 1;
  // Three bits-per-sample values fit in a BigTIFF entry's field.
  const std::uint64_t bits = bigTiff ? 8 | (8u << 16) | (std::uint64_t(8) << 32) : bitsAt;
  std::vector<Entry> entries = {{256, 4, 1, width},       {257, 4, 1, height}, {258, 3, 3, bits},
                                {259, 3, 1, 1},           {262, 3, 1, 2},      {273, 4, 1, headerBytes},
                                {277, 3, 1, 3},           {278, 4, 1, height}, {279, 4, 1, pixelBytes}};
  for (std::uint32_t i = 0; i < tags; ++i) entries.push_back({std::uint16_t(60000 + i), 7, blockBytes, blockAt});
  std::string s = "II";
  const auto put = [&](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
  };
  if (bigTiff) {
    put(43, 2), put(8, 2), put(0, 2), put(directory, 8);
  } else {
    put(42, 2), put(directory, 4);
  }
  for (std::uint64_t i = 0; i < pixelBytes; ++i) s += char((i * 7) & 0xFF);
  put(8, 2), put(8, 2), put(8, 2);
  s.append(blockBytes, 'b');
  s.resize(directory, '\0');
  put(entries.size(), bigTiff ? 8 : 2);
  for (const Entry& e : entries) {
    put(e.tag, 2), put(e.type, 2), put(e.count, bigTiff ? 8 : 4);
    // A short value sits in the first bytes of its field.
    put(e.value, bigTiff ? 8 : 4);
  }
  put(0, bigTiff ? 8 : 4);
  return s;
}

}  // namespace zvtest
