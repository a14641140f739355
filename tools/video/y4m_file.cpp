// YUV4MPEG2 files (see y4m_file.h). 8-bit colour goes through the platform's studio-range
// conversions; 16-bit colour (0..32767) through the float studio-range matrix on the
// 0..65535 scale of the file's samples.
#include "tools/video/y4m_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

#include "imgbuf/img_buf_p3.h"
#include "platform/ipp/ipp_ycbcr.h"
#include "tools/host/host_image.h"

namespace zvvideo {

namespace {

constexpr char kMagic[] = "YUV4MPEG2";
constexpr std::size_t kMaxLine = 4096;
constexpr float kFileScale16 = 65535.0f;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

enum class Layout { C444, C444p16, C420 };

struct Header {
  int width = 0;
  int height = 0;
  Layout layout = Layout::C420;  // the format's default
};

// One line up to '\n' (not kept); false at the end of the file or for a line too long.
bool readLine(std::FILE* file, std::string* line) {
  line->clear();
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == '\n') return true;
    if (line->size() >= kMaxLine) return false;
    line->push_back(static_cast<char>(c));
  }
  return false;
}

// The frame's bytes, read in pieces so that memory grows only with what the stream holds
// (a header may declare a frame far larger than the file).
bool readFrameBytes(std::FILE* file, std::size_t frameBytes, std::vector<unsigned char>* raw) {
  constexpr std::size_t kPiece = std::size_t(1) << 20;
  raw->clear();
  while (raw->size() < frameBytes) {
    const std::size_t have = raw->size();
    const std::size_t piece = std::min(kPiece, frameBytes - have);
    raw->resize(have + piece);
    if (std::fread(raw->data() + have, 1, piece, file) != piece) return false;
  }
  return true;
}

bool parseHeader(const std::string& line, Header* h, std::string* error) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  if (word != kMagic) {
    *error = "not a YUV4MPEG2 stream";
    return false;
  }
  while (words >> word) {
    const char tag = word[0];
    const std::string value = word.substr(1);
    if (tag == 'W' || tag == 'H') {
      char* end = nullptr;
      errno = 0;
      const long v = std::strtol(value.c_str(), &end, 10);
      if (errno != 0 || end == value.c_str() || *end != '\0' || v < 1 || v > 1000000) {
        *error = "bad frame size in the header";
        return false;
      }
      (tag == 'W' ? h->width : h->height) = static_cast<int>(v);
    } else if (tag == 'C') {
      if (value == "444") h->layout = Layout::C444;
      else if (value == "444p16") h->layout = Layout::C444p16;
      else if (value.rfind("420", 0) == 0) h->layout = Layout::C420;
      else {
        *error = "colour layout " + value + " is not supported (444, 444p16, 420)";
        return false;
      }
    }
  }
  if (h->width == 0 || h->height == 0 || !zvhost::imageSizeAllowed(h->width, h->height)) {
    *error = "missing or too large frame size";
    return false;
  }
  if (h->layout == Layout::C420 && (h->width % 2 != 0 || h->height % 2 != 0)) {
    *error = "4:2:0 frames of odd size are not supported";
    return false;
  }
  return true;
}

// Y, Cb, Cr planes (8-bit) into RGB.
void studioToRgb8(const ImgBufP3<unsigned char>& ycc, RgbFrame* f) {
  ImgBuf<unsigned char, 3> rgb;
  rgb.alloc(ycc.width(), ycc.height());
  const Ipp8u* planes[3] = {ycc.plane[0], ycc.plane[1], ycc.plane[2]};
  ippiYCbCrToRGB_8u_P3C3R(planes, ycc.step, rgb.data, rgb.step, IppiSize{ycc.width(), ycc.height()});
  for (int y = 0; y < f->height; ++y) {
    for (int x = 0; x < 3 * f->width; ++x) f->samples[std::size_t(y) * 3 * f->width + x] = rgb.row(y)[x];
  }
}

template <class T>
void readPlane(const std::vector<T>& data, std::size_t offset, int w, int h, ImgBufP3<float>& dst, int plane) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) dst.at(plane, x, y) = static_cast<float>(data[offset + std::size_t(y) * w + x]);
  }
}

bool readFrames(std::FILE* file, const Header& h, int depth, int maxFrames, std::vector<RgbFrame>* frames,
                std::string* error) {
  const std::size_t lumaSamples = std::size_t(h.width) * h.height;
  const std::size_t chromaSamples = h.layout == Layout::C420 ? lumaSamples / 4 : lumaSamples;
  const std::size_t sampleBytes = h.layout == Layout::C444p16 ? 2 : 1;
  const std::size_t frameBytes = (lumaSamples + 2 * chromaSamples) * sampleBytes;
  std::vector<unsigned char> raw;
  std::string line;
  while (maxFrames <= 0 || int(frames->size()) < maxFrames) {
    if (!readLine(file, &line)) {
      if (std::feof(file) && line.empty()) return true;
      *error = "bad frame header";
      return false;
    }
    if (line.rfind("FRAME", 0) != 0) {
      *error = "bad frame header";
      return false;
    }
    if (!readFrameBytes(file, frameBytes, &raw)) {
      *error = "the stream ends inside a frame";
      return false;
    }
    RgbFrame f(h.width, h.height, depth);
    ImgBufP3<float> ycc;
    ycc.alloc(h.width, h.height);
    if (h.layout == Layout::C444p16) {
      std::vector<std::uint16_t> words(frameBytes / 2);
      for (std::size_t i = 0; i < words.size(); ++i) words[i] = std::uint16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
      for (int p = 0; p < 3; ++p) readPlane(words, p * lumaSamples, h.width, h.height, ycc, p);
      ycc.yCbCrToRgb(0.0f, kFileScale16);
    } else {
      for (int p = 0; p < 3; ++p) {
        const std::size_t offset = p == 0 ? 0 : lumaSamples + (p - 1) * chromaSamples;
        for (int y = 0; y < h.height; ++y) {
          for (int x = 0; x < h.width; ++x) {
            const std::size_t i = p == 0 || h.layout == Layout::C444 ? std::size_t(y) * h.width + x
                                                                      : std::size_t(y / 2) * (h.width / 2) + x / 2;
            ycc.at(p, x, y) = raw[offset + i];
          }
        }
      }
      if (depth == 8) {
        ImgBufP3<unsigned char> ycc8;
        ycc.convertTo(ycc8);
        studioToRgb8(ycc8, &f);
        frames->push_back(std::move(f));
        continue;
      }
      ycc.yCbCrToRgb(0.0f, 255.0f);
    }
    // Float RGB on the file's scale to the frame's depth.
    const float fileTop = h.layout == Layout::C444p16 ? kFileScale16 : 255.0f;
    const float top = static_cast<float>(f.maxValue());
    for (int y = 0; y < h.height; ++y) {
      for (int x = 0; x < h.width; ++x) {
        for (int c = 0; c < 3; ++c)
          f.at(x, y, c) = static_cast<std::uint16_t>(std::clamp(std::round(ycc.at(c, x, y) * top / fileTop), 0.0f, top));
      }
    }
    frames->push_back(std::move(f));
  }
  return true;
}

}  // namespace

bool readY4mStream(std::FILE* file, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error) {
  if (depth != 8 && depth != 16) {
    *error = "depth must be 8 or 16";
    return false;
  }
  std::string line;
  Header header;
  if (!readLine(file, &line)) {
    *error = "not a YUV4MPEG2 stream";
    return false;
  }
  return parseHeader(line, &header, error) && readFrames(file, header, depth, maxFrames, frames, error);
}

bool readY4m(const std::string& path, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = std::strerror(errno);
    return false;
  }
  return readY4mStream(file.get(), depth, maxFrames, frames, error);
}

bool writeY4m(const std::string& path, const std::vector<RgbFrame>& frames, std::string* error) {
  if (frames.empty()) {
    *error = "no frames to write";
    return false;
  }
  const RgbFrame& first = frames.front();
  const bool wide = first.depth == 16;
  const std::string temporary = path + ".part";
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
  if (!file) {
    *error = std::strerror(errno);
    return false;
  }
  std::fprintf(file.get(), "YUV4MPEG2 W%d H%d F25:1 Ip A1:1 %s\n", first.width, first.height, wide ? "C444p16" : "C444");
  const std::size_t area = std::size_t(first.width) * first.height;
  std::vector<unsigned char> out(area * 3 * (wide ? 2 : 1));
  bool ok = true;
  for (const RgbFrame& f : frames) {
    if (f.width != first.width || f.height != first.height || f.depth != first.depth) {
      *error = "frames of different sizes";
      ok = false;
      break;
    }
    if (!wide) {
      ImgBuf<unsigned char, 3> rgb;
      rgb.alloc(f.width, f.height);
      for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < 3 * f.width; ++x) rgb.row(y)[x] = static_cast<unsigned char>(f.samples[std::size_t(y) * 3 * f.width + x]);
      }
      Ipp8u* planes[3] = {out.data(), out.data() + area, out.data() + 2 * area};
      ippiRGBToYCbCr_8u_C3P3R(rgb.data, rgb.step, planes, f.width, IppiSize{f.width, f.height});
    } else {
      ImgBufP3<float> colour;
      colour.alloc(f.width, f.height);
      for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
          for (int c = 0; c < 3; ++c) colour.at(c, x, y) = f.at(x, y, c) * (kFileScale16 / 32767.0f);
        }
      }
      colour.rgbToYCbCr(0.0f, kFileScale16);
      for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < f.height; ++y) {
          for (int x = 0; x < f.width; ++x) {
            const auto v = static_cast<std::uint16_t>(std::clamp(std::round(colour.at(p, x, y)), 0.0f, kFileScale16));
            const std::size_t i = 2 * (p * area + std::size_t(y) * f.width + x);
            out[i] = static_cast<unsigned char>(v & 255);
            out[i + 1] = static_cast<unsigned char>(v >> 8);
          }
        }
      }
    }
    if (std::fputs("FRAME\n", file.get()) < 0 || std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) {
      *error = "cannot write the file";
      ok = false;
      break;
    }
  }
  if (std::fclose(file.release()) != 0 && ok) {
    *error = "cannot write the file";
    ok = false;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    *error = std::strerror(errno);
    ok = false;
  }
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace zvvideo
