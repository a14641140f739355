// JPEG files for the readers' tests, written with libjpeg the ways cameras and editors
// write them (baseline or progressive, chroma subsampled or not, grey, CMYK, restart
// markers, a profile, an Exif block with an orientation), and the Exif block itself.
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
  std::vector<std::uint8_t> icc;
  std::vector<std::uint8_t> exif;  // APP1 payload

  JpegSample sized(int w, int h) const { JpegSample s = *this; s.width = w, s.height = h; return s; }
  JpegSample grey() const { JpegSample s = *this; s.components = 1; return s; }
  JpegSample cmyk() const { JpegSample s = *this; s.components = 4; return s; }
  JpegSample inProgression() const { JpegSample s = *this; s.progressive = true; return s; }
  JpegSample subsampled(int how) const { JpegSample s = *this; s.subsampling = how; return s; }
  JpegSample restartingEvery(int rows) const { JpegSample s = *this; s.restartRows = rows; return s; }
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

// The sample's source (or the given pixels) coded as a JPEG file's bytes.
inline std::string jpegBytes(const JpegSample& s, std::vector<std::uint8_t> pixels = {}) {
  if (pixels.empty()) pixels = jpegSource(s);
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
  if (s.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  if (!s.exif.empty()) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, s.exif.data(), unsigned(s.exif.size()));
  if (!s.icc.empty()) jpeg_write_icc_profile(&cinfo, s.icc.data(), unsigned(s.icc.size()));
  const std::size_t rowBytes = std::size_t(s.width) * s.components;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = pixels.data() + cinfo.next_scanline * rowBytes;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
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

// A small baseline file with `count` application markers of `bytes` bytes each (profile
// markers, APP2) after its start: far more marker data than picture.
inline std::string jpegWithMarkers(int count, std::uint16_t bytes) {
  const std::string picture = jpegBytes(JpegSample{}.sized(8, 8));
  std::string marker = "\xFF\xE2";
  marker += char((bytes + 2) >> 8);
  marker += char((bytes + 2) & 0xFF);
  marker += std::string(bytes, 'x');
  std::string file = picture.substr(0, 2);
  file.reserve(picture.size() + std::size_t(count) * marker.size());
  for (int i = 0; i < count; ++i) file += marker;
  return file + picture.substr(2);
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
