// JPEG files for the readers' tests, written with libjpeg the ways cameras and editors
// write them (baseline or progressive, Huffman- or arithmetic-coded, chroma subsampled
// or not, grey, CMYK, restart markers, a profile, an Exif block with an orientation),
// damaged the ways files come damaged, storms of small markers, and the Exif block itself.
// The test pictures are smooth or made of flat 8 x 8 blocks, so the coded samples stay
// within a few levels of the source.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses size_t and FILE without declaring them
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace zvtest {

struct JpegSample {
  int width = 32, height = 24;
  int components = 3;  // 1 grey, 3 colour, 4 CMYK
  bool progressive = false;
  int subsampling = 0;  // 0 none, 1 two by one, 2 two by two
  int restartRows = 0;  // restart markers every so many rows of blocks
  int quality = 95;
  bool arithmetic = false;
  // Progressive in the fewest bits a block: one DC scan of every component without
  // successive approximation (a flat picture codes it in a bit a block), then each
  // component's AC coefficients in one scan.
  bool leanProgression = false;
  std::vector<std::uint8_t> icc;
  std::vector<std::uint8_t> exif;  // APP1 payload

  JpegSample sized(int w, int h) const { JpegSample s = *this; s.width = w, s.height = h; return s; }
  JpegSample grey() const { JpegSample s = *this; s.components = 1; return s; }
  JpegSample cmyk() const { JpegSample s = *this; s.components = 4; return s; }
  JpegSample inProgression() const { JpegSample s = *this; s.progressive = true; return s; }
  JpegSample subsampled(int how) const { JpegSample s = *this; s.subsampling = how; return s; }
  JpegSample restartingEvery(int rows) const { JpegSample s = *this; s.restartRows = rows; return s; }
  JpegSample arithmeticCoded() const { JpegSample s = *this; s.arithmetic = true; return s; }
  JpegSample inLeanProgression() const { JpegSample s = *this; s.leanProgression = true; return s; }
  JpegSample withProfile(std::vector<std::uint8_t> p) const { JpegSample s = *this; s.icc = std::move(p); return s; }
  JpegSample withExif(std::vector<std::uint8_t> e) const { JpegSample s = *this; s.exif = std::move(e); return s; }
};

// A gentle slope over the picture, different in each channel.
inline std::uint8_t smoothSample(int x, int y, int c, int width, int height) {
  return std::uint8_t(40 + 100 * x / std::max(1, width - 1) + 60 * y / std::max(1, height - 1) + 25 * c);
}

// The sample's source: width x height pixels of `components` samples.
inline std::vector<std::uint8_t> jpegSource(const JpegSample& s) {
  std::vector<std::uint8_t> pixels(std::size_t(s.width) * s.height * s.components);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int c = 0; c < s.components; ++c)
        pixels[(std::size_t(y) * s.width + x) * s.components + c] = smoothSample(x, y, c, s.width, s.height);
  return pixels;
}

// Codes the sample's layout with each row given by row(y) as a JPEG file's bytes.
template <class RowFn>
std::string jpegCoded(const JpegSample& s, RowFn&& row) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(s.width);
  cinfo.image_height = JDIMENSION(s.height);
  cinfo.input_components = s.components;
  cinfo.in_color_space = s.components == 1 ? JCS_GRAYSCALE : s.components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, s.quality, TRUE);
  if (s.components == 3) {
    cinfo.comp_info[0].h_samp_factor = s.subsampling == 0 ? 1 : 2;
    cinfo.comp_info[0].v_samp_factor = s.subsampling == 2 ? 2 : 1;
  }
  cinfo.restart_in_rows = s.restartRows;
  cinfo.arith_code = s.arithmetic;
  if (s.progressive) jpeg_simple_progression(&cinfo);
  jpeg_scan_info lean[1 + 4] = {};
  if (s.leanProgression) {
    lean[0].comps_in_scan = s.components;
    for (int c = 0; c < s.components; ++c) {
      lean[0].component_index[c] = c;
      lean[1 + c].comps_in_scan = 1;
      lean[1 + c].component_index[0] = c;
      lean[1 + c].Ss = 1;
      lean[1 + c].Se = 63;
    }
    cinfo.scan_info = lean;
    cinfo.num_scans = 1 + s.components;
  }
  jpeg_start_compress(&cinfo, TRUE);
  if (!s.exif.empty()) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, s.exif.data(), unsigned(s.exif.size()));
  if (!s.icc.empty()) jpeg_write_icc_profile(&cinfo, s.icc.data(), unsigned(s.icc.size()));
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW line = row(int(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

// The sample's source (or the given pixels) coded as a JPEG file's bytes.
inline std::string jpegBytes(const JpegSample& s, std::vector<std::uint8_t> pixels = {}) {
  if (pixels.empty()) pixels = jpegSource(s);
  const std::size_t rowBytes = std::size_t(s.width) * s.components;
  return jpegCoded(s, [&](int y) { return pixels.data() + std::size_t(y) * rowBytes; });
}

// One flat colour (R, G, B; the first for grey) over the sample's layout, coded row by
// row without the whole picture in memory: at 16384 x 16384, arithmetic-coded at quality
// 90 with 2 x 2 chroma subsampling, a valid file of 213 bytes.
inline std::string jpegFlat(const JpegSample& s, std::uint8_t r = 128, std::uint8_t g = 120, std::uint8_t b = 110) {
  std::vector<std::uint8_t> line(std::size_t(s.width) * s.components);
  const std::uint8_t colour[4] = {r, g, b, 0};
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = colour[i % std::size_t(s.components)];
  return jpegCoded(s, [&](int) { return line.data(); });
}

// The 213-byte file above: decoding it whole takes 805 MB of samples.
inline std::string jpegFlatArithmeticBomb() {
  JpegSample s = JpegSample{}.sized(16384, 16384).subsampled(2).arithmeticCoded();
  s.quality = 90;
  return jpegFlat(s);
}

// The file without its last two bytes, the end marker.
inline std::string withoutEndMarker(std::string bytes) {
  if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\xFF\xD9") == 0) bytes.resize(bytes.size() - 2);
  return bytes;
}

// A progressive file cut where its last scan begins, so that the end marker and that
// scan are missing.
inline std::string progressiveWithoutLastScan(const JpegSample& s) {
  const std::string whole = jpegBytes(s.inProgression());
  return whole.substr(0, whole.rfind("\xFF\xDA"));
}

// One marker segment: its code (0xE1 for APP1, 0xFE for a comment, ...), its length and
// its payload (at most 65533 bytes).
inline std::string jpegMarker(int code, const std::string& payload) {
  const std::size_t length = payload.size() + 2;
  std::string segment = "\xFF";
  segment += char(code);
  segment += char(length >> 8);
  segment += char(length & 0xFF);
  return segment + payload;
}

// The payload of an ICC-named APP2 marker: piece `number` of `count`, then `data`.
inline std::string profilePiece(int number, int count, const std::string& data = {}) {
  return std::string("ICC_PROFILE", 12) + char(number) + char(count) + data;
}

// Where a storm of markers goes into a file.
enum class MarkerPlace {
  AfterTheStart,     // straight after the start marker, before the file's own application markers
  BeforeTheTables,   // after the file's own application markers, before its first table
  BeforeTheEnd,      // after the last scan, before the end marker
};

// The file with `count` markers at `place`, the i-th being marker(i) (a whole segment, see
// jpegMarker): small markers by the ten thousand, which libjpeg's saving of markers took
// time in the square of their count to read.
template <class MarkerFn>
std::string jpegWithManyMarkers(const std::string& file, int count, MarkerPlace place, MarkerFn&& marker) {
  std::size_t at = 2;
  if (place == MarkerPlace::BeforeTheTables) at = file.find("\xFF\xDB");
  if (place == MarkerPlace::BeforeTheEnd) at = file.size() - 2;
  std::string storm;
  for (int i = 0; i < count; ++i) storm += marker(i);
  return file.substr(0, at) + storm + file.substr(at);
}

// A small baseline file whose profile is split into `count` chunks written in the order
// of `numbers` (1-based chunk numbers; a number may be left out, repeated or out of
// range), each chunk saying it is one of `count`.
inline std::string jpegWithProfileChunks(const std::vector<std::uint8_t>& profile, int count,
                                         const std::vector<int>& numbers) {
  const std::string picture = jpegBytes(JpegSample{}.sized(8, 8));
  const std::size_t piece = (profile.size() + std::size_t(count) - 1) / std::size_t(count);
  std::string file = picture.substr(0, 2);
  for (int number : numbers) {
    const std::size_t from = std::min(profile.size(), piece * std::size_t(std::max(0, number - 1)));
    const std::size_t to = std::min(profile.size(), from + piece);
    file += jpegMarker(0xE2, profilePiece(number, count,
                                          std::string(reinterpret_cast<const char*>(profile.data()) + from, to - from)));
  }
  return file + picture.substr(2);
}

inline bool writeJpegSample(const std::string& path, const JpegSample& s, std::vector<std::uint8_t> pixels = {}) {
  const std::string bytes = jpegBytes(s, std::move(pixels));
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// A small baseline (or progressive) file whose frame header declares width x height.
inline std::string jpegDeclaring(std::uint16_t width, std::uint16_t height, bool progressive = false) {
  JpegSample sample = JpegSample{}.sized(16, 16);
  std::string bytes = jpegBytes(progressive ? sample.inProgression() : sample);
  const std::size_t frame = bytes.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
  if (frame == std::string::npos) return bytes;
  bytes[frame + 5] = char(height >> 8), bytes[frame + 6] = char(height & 0xFF);
  bytes[frame + 7] = char(width >> 8), bytes[frame + 8] = char(width & 0xFF);
  return bytes;
}

// A progressive file cut off halfway through its scans.
inline std::string jpegCutShort() {
  const std::string whole = jpegBytes(JpegSample{}.sized(64, 64).inProgression());
  return whole.substr(0, whole.size() / 2);
}

// An Exif block (little- or big-endian) whose first directory holds a description and
// the orientation.
inline std::vector<std::uint8_t> exifBlock(int orientation, bool bigEndian = false) {
  std::vector<std::uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> (8 * (bigEndian ? bytes - 1 - i : i))));
  };
  b.push_back(bigEndian ? 'M' : 'I');
  b.push_back(bigEndian ? 'M' : 'I');
  put(42, 2);
  put(8, 4);  // the first directory follows the header
  put(2, 2);  // two entries
  const std::string text = "Harbour at dawn";
  // tag, type, count, value or offset: the description, then the orientation (a short)
  put(0x010E, 2);
  put(2, 2);
  put(std::uint32_t(text.size() + 1), 4);
  put(8 + 2 + 2 * 12 + 4, 4);
  put(0x0112, 2);
  put(3, 2);
  put(1, 4);
  put(std::uint32_t(orientation), 2);
  put(0, 2);
  put(0, 4);  // no further directory
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}

}  // namespace zvtest
