// YUV4MPEG2 files (see y4m_file.h). 8-bit colour goes through the platform's studio-range
// conversions; 16-bit colour (0..32767) through the float studio-range matrix on the
// 0..65535 scale of the file's samples.
#include "tools/video/y4m_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

#include "imgbuf/img_buf_p3.h"
#include "platform/ipp/ipp_ycbcr.h"
#include "imageio/host_image.h"
#include "zvutils/ipp_status.h"

namespace zvvideo {

namespace {

// Moves frames between RGB and YUV4MPEG2 streams one at a time. On the reading side open() parses
// the header line and fixes the byte count of a frame; next() then takes a FRAME line and that
// many bytes, and decodeFrame turns them into RGB at the requested depth. The functions that read
// a whole file are loops over this reader. On the writing side the first frame fixes size and
// depth, data goes to a ".part" file, and finish() renames it to the real name, so finish() must
// be called for the output to appear.
constexpr char kMagic[] = "YUV4MPEG2";
constexpr std::size_t kMaxLine = 4096;
constexpr float kFileScale16 = 65535.0f;

// unique_ptr does not call its deleter on a null pointer, so fclose is never given one, even after
// a failed fopen.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

enum class Layout { C444, C444p16, C420 };

// A width or height of 0 means the tag has not been seen; parseHeader refuses the header if either
// is still 0 at the end.
struct Header {
  int width = 0;
  int height = 0;
  Layout layout = Layout::C420;  // the format's default
  StreamInfo info;
};

// One line up to '\n' (not kept); false at the end of the file or for a line too long.
bool readLine(std::FILE* file, std::string* line) {
  line->clear();
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == '\n') return true;
    // Keeps a stream without line ends from growing the string past 4096 characters. What was read
    // stays in *line, and next() uses that to tell a clean end from a cut line.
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
    // On a short read raw already has the size of the whole piece, not of the bytes received, so
    // its size is only an upper bound. That is why next() reports it with "at most".
    if (std::fread(raw->data() + have, 1, piece, file) != piece) return false;
  }
  return true;
}

// "N:D" with both parts whole numbers; 0:0 (unknown) and anything else malformed give an
// unknown ratio.
Ratio parseRatio(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return {};
  char* end = nullptr;
  errno = 0;
  const long num = std::strtol(text.c_str(), &end, 10);
  // The number must end exactly at the colon: 30000:1001 passes, while 30.5:1 stops at the point
  // and gives an unknown ratio.
  if (errno != 0 || end != text.c_str() + colon) return {};
  const char* denText = text.c_str() + colon + 1;
  const long den = std::strtol(denText, &end, 10);
  if (errno != 0 || end == denText || *end != '\0') return {};
  return reducedRatio(num, den);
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
    // Extraction yields no empty words, so word[0] exists. Tags not handled below are skipped, and
    // a repeated tag replaces the earlier value.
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
      // 420 is matched as a prefix, so names such as 420jpeg and 420mpeg2 are taken as one layout;
      // their different chroma positions are not distinguished when decoding.
      if (value == "444") h->layout = Layout::C444;
      else if (value == "444p16") h->layout = Layout::C444p16;
      else if (value.rfind("420", 0) == 0) h->layout = Layout::C420;
      else {
        *error = "colour layout " + value + " is not supported (444, 444p16, 420)";
        return false;
      }
    } else if (tag == 'F') {
      h->info.frameRate = parseRatio(value);
    } else if (tag == 'A') {
      h->info.pixelAspect = parseRatio(value);
    } else if (tag == 'I') {
      h->info.interlacing = value == "p"   ? Interlacing::Progressive
                            : value == "t" ? Interlacing::TopFirst
                            : value == "b" ? Interlacing::BottomFirst
                            : value == "m" ? Interlacing::Mixed
                                           : Interlacing::Unknown;
    }
  }
  // Runs before any frame size is computed or buffer allocated, so later code works only with
  // dimensions that imageSizeAllowed accepted.
  if (h->width == 0 || h->height == 0 || !zvhost::imageSizeAllowed(h->width, h->height)) {
    *error = "missing or too large frame size";
    return false;
  }
  // Even sides make a quarter of the luma count exact and let x / 2 and y / 2 address every chroma
  // sample without a partial row or column.
  if (h->layout == Layout::C420 && (h->width % 2 != 0 || h->height % 2 != 0)) {
    *error = "4:2:0 frames of odd size are not supported";
    return false;
  }
  return true;
}

std::size_t frameBytesOf(const Header& h) {
  // Widened before multiplying. A 4 x 2 frame has 8 luma samples: 4:2:0 takes 8 + 2 * 2 = 12
  // bytes, 444 takes 24 and 444p16 takes 48.
  const std::size_t lumaSamples = std::size_t(h.width) * h.height;
  const std::size_t chromaSamples = h.layout == Layout::C420 ? lumaSamples / 4 : lumaSamples;
  const std::size_t sampleBytes = h.layout == Layout::C444p16 ? 2 : 1;
  return (lumaSamples + 2 * chromaSamples) * sampleBytes;
}

const char* interlacingTag(Interlacing i) {
  switch (i) {
    case Interlacing::Progressive: return "Ip";
    case Interlacing::TopFirst: return "It";
    case Interlacing::BottomFirst: return "Ib";
    case Interlacing::Mixed: return "Im";
    case Interlacing::Unknown: break;
  }
  return "I?";
}

// Y, Cb, Cr planes (8-bit) into RGB.
void studioToRgb8(const ImgBufP3<unsigned char>& ycc, RgbFrame* f) {
  ImgBuf<unsigned char, 3> rgb;
  rgb.alloc(ycc.width(), ycc.height());
  const Ipp8u* planes[3] = {ycc.plane[0], ycc.plane[1], ycc.plane[2]};
  zv::checkIpp(ippiYCbCrToRGB_8u_P3C3R(planes, ycc.step, rgb.data, rgb.step, IppiSize{ycc.width(), ycc.height()}));
  // The conversion buffer has its own row step, while the frame's samples are packed, so the copy
  // goes row by row.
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

// One frame's bytes (as the header lays them out) into RGB at `depth`.
void decodeFrame(const Header& h, const std::vector<unsigned char>& raw, int depth, RgbFrame* out) {
  const std::size_t lumaSamples = std::size_t(h.width) * h.height;
  const std::size_t chromaSamples = h.layout == Layout::C420 ? lumaSamples / 4 : lumaSamples;
  RgbFrame f(h.width, h.height, depth);
  // Only 8-bit input to 8-bit output takes the integer conversion. Any other pairing goes through
  // float, so that extra precision in the file or the frame is not lost to an 8-bit step in
  // between.
  if (depth == 8 && h.layout != Layout::C444p16) {
    // 8-bit samples straight into the conversion's planes; a 4:2:0 chroma sample covers
    // 2 x 2 pixels.
    ImgBufP3<unsigned char> ycc8;
    ycc8.alloc(h.width, h.height);
    for (int p = 0; p < 3; ++p) {
      // The planes lie one after the other. For a 4 x 2 frame in 4:2:0 they start at bytes 0, 8
      // and 10.
      const std::size_t offset = p == 0 ? 0 : lumaSamples + (p - 1) * chromaSamples;
      const bool full = p == 0 || h.layout == Layout::C444;
      for (int y = 0; y < h.height; ++y) {
        unsigned char* row = &ycc8.at(p, 0, y);
        if (full) {
          std::memcpy(row, raw.data() + offset + std::size_t(y) * h.width, std::size_t(h.width));
        } else {
          // Each chroma row serves two picture rows and each sample two columns: in a frame 8
          // wide, pixel (5, 3) reads index 1 * 4 + 2 = 6 of its plane.
          const unsigned char* half = raw.data() + offset + std::size_t(y / 2) * (h.width / 2);
          for (int x = 0; x < h.width; ++x) row[x] = half[x / 2];
        }
      }
    }
    studioToRgb8(ycc8, &f);
    *out = std::move(f);
    return;
  }
  ImgBufP3<float> ycc;
  ycc.alloc(h.width, h.height);
  if (h.layout == Layout::C444p16) {
    std::vector<std::uint16_t> words(raw.size() / 2);
    // Samples are stored low byte first, and assembling them by hand gives the same value on any
    // host: bytes 0x34, 0x12 become 0x1234.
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
    ycc.yCbCrToRgb(0.0f, 255.0f);
  }
  // Float RGB on the file's scale to the frame's depth.
  const float fileTop = h.layout == Layout::C444p16 ? kFileScale16 : 255.0f;
  // Rescales from the file's range to the frame's, so an 8-bit 255 reaches the top value of a
  // deeper frame. The conversion can leave the range for colours outside RGB, so the result is
  // clamped before the cast.
  const float top = static_cast<float>(f.maxValue());
  for (int y = 0; y < h.height; ++y) {
    for (int x = 0; x < h.width; ++x) {
      for (int c = 0; c < 3; ++c)
        f.at(x, y, c) = static_cast<std::uint16_t>(std::clamp(std::round(ycc.at(c, x, y) * top / fileTop), 0.0f, top));
    }
  }
  *out = std::move(f);
}

}  // namespace

// The file pointer is borrowed: neither State nor Y4mReader closes it, and it has to outlive the
// reader. A maxFrames of 0 or less means no limit.
struct Y4mReader::State {
  State(std::FILE* f, int d, int m) : file(f), depth(d), maxFrames(m) {}
  std::FILE* file;
  int depth;
  int maxFrames;
  Header header;
  std::size_t frameBytes = 0;
  int read = 0;
  bool opened = false;
  std::vector<unsigned char> raw;
};

Y4mReader::Y4mReader(std::FILE* file, int depth, int maxFrames) : state_(std::make_unique<State>(file, depth, maxFrames)) {}
Y4mReader::~Y4mReader() = default;

bool Y4mReader::open(std::string* error) {
  State& s = *state_;
  if (s.depth != 8 && s.depth != 16) {
    *error = "depth must be 8 or 16";
    return false;
  }
  std::string line;
  if (!readLine(s.file, &line)) {
    *error = "not a YUV4MPEG2 stream";
    return false;
  }
  if (!parseHeader(line, &s.header, error)) return false;
  s.frameBytes = frameBytesOf(s.header);
  info_ = s.header.info;
  // A regular file's size tells about how many frames it holds (frame headers without
  // parameters); a pipe does not say.
  const long here = std::ftell(s.file);
  // On a pipe the position is unavailable and the count is left as it was. Otherwise the position
  // must be restored, or the first next() would read at the end. The 6 is the length of "FRAME\n":
  // with 24-byte frames, 300 remaining bytes give 10 frames.
  if (here >= 0 && std::fseek(s.file, 0, SEEK_END) == 0) {
    const long size = std::ftell(s.file);
    if (size > here) info_.frameCount = (size - here) / (long long)(s.frameBytes + 6);
    if (std::fseek(s.file, here, SEEK_SET) != 0) {
      *error = "cannot read the stream";
      return false;
    }
  }
  // Without a count the limit stands in for it, so the figure is an estimate from above; next()
  // may deliver fewer frames.
  if (s.maxFrames > 0 && (info_.frameCount == 0 || info_.frameCount > s.maxFrames)) info_.frameCount = s.maxFrames;
  s.opened = true;
  return true;
}

bool Y4mReader::next(RgbFrame* frame) {
  State& s = *state_;
  // Once a problem is recorded no more is read, since the position inside the stream can no longer
  // be relied on to be the start of a frame.
  if (!s.opened || !problem().empty() || (s.maxFrames > 0 && s.read >= s.maxFrames)) return false;
  std::string line;
  if (!readLine(s.file, &line)) {
    // The end of the file with nothing read is the normal end, so no problem is recorded. A few
    // stray characters before the end, or an overlong line, count as damage.
    if (std::feof(s.file) && line.empty()) return false;
    endEarly("bad frame header after frame " + std::to_string(s.read));
    return false;
  }
  // Only the start of the line is compared, so parameters after FRAME are accepted and ignored.
  if (line.rfind("FRAME", 0) != 0) {
    endEarly("bad frame header after frame " + std::to_string(s.read));
    return false;
  }
  if (!readFrameBytes(s.file, s.frameBytes, &s.raw)) {
    endEarly("the stream ends inside frame " + std::to_string(s.read) + " (" + std::to_string(s.raw.size()) +
             " of its " + std::to_string(s.frameBytes) + " bytes at most)");
    return false;
  }
  decodeFrame(s.header, s.raw, s.depth, frame);
  ++s.read;
  return true;
}

namespace {

// A reader with the file it owns.
class OwnedY4mReader final : public FrameReader {
 public:
  OwnedY4mReader(std::FILE* file, int depth, int maxFrames) : file_(file), reader_(file, depth, maxFrames) {}
  bool open(std::string* error) {
    if (!reader_.open(error)) return false;
    info_ = reader_.info();
    return true;
  }
  bool next(RgbFrame* frame) override {
    if (reader_.next(frame)) return true;
    // Callers see this outer object, so the inner reader's problem has to be handed on; otherwise
    // a damaged stream would look like one that ended normally.
    if (!reader_.problem().empty()) endEarly(reader_.problem());
    return false;
  }

 private:
  // Declared before reader_ so that it is destroyed after it: the reader's borrowed pointer stays
  // valid for the reader's whole life.
  std::unique_ptr<std::FILE, FileCloser> file_;
  Y4mReader reader_;
};

}  // namespace

std::unique_ptr<FrameReader> openY4mReader(const std::string& path, int depth, int maxFrames, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = std::strerror(errno);
    return nullptr;
  }
  auto reader = std::make_unique<OwnedY4mReader>(file, depth, maxFrames);
  // Dropping the reader here also closes the file it owns.
  if (!reader->open(error)) return nullptr;
  return reader;
}

bool readY4mStream(std::FILE* file, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error) {
  Y4mReader reader(file, depth, maxFrames);
  if (!reader.open(error)) return false;
  // Frames are appended to what the vector already holds, and those decoded before a problem
  // remain there when the result is false. Moving from f is fine because next() assigns it a whole
  // new frame.
  for (RgbFrame f; reader.next(&f);) frames->push_back(std::move(f));
  if (reader.problem().empty()) return true;
  *error = reader.problem();
  return false;
}

bool readY4m(const std::string& path, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = std::strerror(errno);
    return false;
  }
  return readY4mStream(file.get(), depth, maxFrames, frames, error);
}

bool readY4mInfo(const std::string& path, StreamInfo* info, std::string* error) {
  // Opening parses just the header, so the depth of 8 has no effect on the answer and no frame is
  // decoded.
  std::unique_ptr<FrameReader> reader = openY4mReader(path, 8, 0, error);
  if (!reader) return false;
  *info = reader->info();
  return true;
}

std::string y4mHeader(int width, int height, int depth, const StreamInfo& info) {
  // Unknown ratios are written as 25 frames a second and square pixels, so the header carries
  // usable numbers in both places.
  const Ratio rate = info.frameRate.known() ? info.frameRate : Ratio{25, 1};
  const Ratio aspect = info.pixelAspect.known() ? info.pixelAspect : Ratio{1, 1};
  return std::string(kMagic) + " W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
         std::to_string(rate.num) + ":" + std::to_string(rate.den) + " " + interlacingTag(info.interlacing) + " A" +
         std::to_string(aspect.num) + ":" + std::to_string(aspect.den) + (depth == 16 ? " C444p16" : " C444");
}

// Once failed is set it is never cleared: later writes are refused and finish() discards the
// partial file, so a stream with a missing frame is not published.
struct Y4mWriter::State {
  State(const std::string& p, const StreamInfo& i) : path(p), info(i), temporary(p + ".part") {}
  std::string path;
  StreamInfo info;
  std::string temporary;
  std::unique_ptr<std::FILE, FileCloser> file;
  int width = 0, height = 0, depth = 0;
  bool failed = false;
  std::vector<unsigned char> out;
  long long flushed = 0;  // bytes handed to the system so far
};

Y4mWriter::Y4mWriter(const std::string& path, const StreamInfo& info) : state_(std::make_unique<State>(path, info)) {}

Y4mWriter::~Y4mWriter() {
  // Never finished: the partial file goes.
  if (state_->file) {
    // The file is closed before its name is removed. After finish() the pointer is empty, so a
    // finished output is left alone.
    state_->file.reset();
    std::remove(state_->temporary.c_str());
  }
}

bool Y4mWriter::write(const RgbFrame& f, std::string* error) {
  State& s = *state_;
  if (s.failed) {
    *error = "cannot write the file";
    return false;
  }
  if (!s.file) {
    // Opened by the first write, because the header needs that frame's size and depth. A writer
    // that gets no frame creates no file.
    s.file.reset(std::fopen(s.temporary.c_str(), "wb"));
    if (!s.file) {
      *error = std::strerror(errno);
      s.failed = true;
      return false;
    }
    s.width = f.width;
    s.height = f.height;
    s.depth = f.depth;
    const std::string header = y4mHeader(f.width, f.height, f.depth, s.info) + "\n";
    if (std::fputs(header.c_str(), s.file.get()) < 0) {
      *error = "cannot write the file";
      s.failed = true;
      return false;
    }
  }
  if (f.width != s.width || f.height != s.height || f.depth != s.depth) {
    *error = "frames of different sizes";
    s.failed = true;
    return false;
  }
  const bool wide = f.depth == 16;
  const std::size_t area = std::size_t(f.width) * f.height;
  s.out.resize(area * 3 * (wide ? 2 : 1));
  if (!wide) {
    ImgBuf<unsigned char, 3> rgb;
    rgb.alloc(f.width, f.height);
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < 3 * f.width; ++x) rgb.row(y)[x] = static_cast<unsigned char>(f.samples[std::size_t(y) * 3 * f.width + x]);
    }
    // The three planes sit back to back in the output buffer without row padding, so the plane
    // step is simply the width.
    Ipp8u* planes[3] = {s.out.data(), s.out.data() + area, s.out.data() + 2 * area};
    zv::checkIpp(ippiRGBToYCbCr_8u_C3P3R(rgb.data, rgb.step, planes, f.width, IppiSize{f.width, f.height}));
  } else {
    ImgBufP3<float> colour;
    colour.alloc(f.width, f.height);
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        // Stretches 0..32767 to the file's 0..65535, so 32767 becomes 65535; decodeFrame applies
        // the inverse.
        for (int c = 0; c < 3; ++c) colour.at(c, x, y) = f.at(x, y, c) * (kFileScale16 / 32767.0f);
      }
    }
    colour.rgbToYCbCr(0.0f, kFileScale16);
    for (int p = 0; p < 3; ++p) {
      for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
          const auto v = static_cast<std::uint16_t>(std::clamp(std::round(colour.at(p, x, y)), 0.0f, kFileScale16));
          // Counts in samples, then doubles for bytes. In a 4 x 2 frame, plane 1, pixel (1, 1) is
          // sample 8 + 4 + 1 = 13, stored at bytes 26 and 27.
          const std::size_t i = 2 * (p * area + std::size_t(y) * f.width + x);
          s.out[i] = static_cast<unsigned char>(v & 255);
          s.out[i + 1] = static_cast<unsigned char>(v >> 8);
        }
      }
    }
  }
  // The flush brings a write error such as a full disk to light at this frame, and hands the bytes
  // to the system, without which the range request below would miss what is still in the stream's
  // buffer.
  if (std::fputs("FRAME\n", s.file.get()) < 0 || std::fwrite(s.out.data(), 1, s.out.size(), s.file.get()) != s.out.size() ||
      std::fflush(s.file.get()) != 0) {
    *error = "cannot write the file";
    s.failed = true;
    return false;
  }
  // The frame's pages start going to the disk now, on the writing thread: a file system that
  // writes out all that is still pending when a file is renamed over another (ext4) would
  // otherwise do it for the whole file in finish(), after the last frame. Only a hint: what
  // it answers changes nothing.
  const long long end = std::ftell(s.file.get());
  if (end > s.flushed) {
    (void)sync_file_range(fileno(s.file.get()), s.flushed, end - s.flushed, SYNC_FILE_RANGE_WRITE);
    s.flushed = end;
  }
  return true;
}

std::string Y4mWriter::partialPath() const { return state_->temporary; }

bool Y4mWriter::finish(std::string* error) {
  State& s = *state_;
  if (!s.file) {
    *error = s.failed ? "cannot write the file" : "no frames to write";
    return false;
  }
  // release() gives up ownership first, so the file is not closed a second time by the pointer.
  // The result of fclose counts, because an error may surface only there.
  const bool closed = std::fclose(s.file.release()) == 0;
  if (s.failed || !closed) {
    *error = "cannot write the file";
    std::remove(s.temporary.c_str());
    return false;
  }
  // The rename comes after the close, and on POSIX it replaces an existing file in one step, so
  // the path shows either the old file or the complete new one.
  if (std::rename(s.temporary.c_str(), s.path.c_str()) != 0) {
    *error = std::strerror(errno);
    std::remove(s.temporary.c_str());
    return false;
  }
  return true;
}

bool writeY4m(const std::string& path, const std::vector<RgbFrame>& frames, std::string* error) {
  if (frames.empty()) {
    *error = "no frames to write";
    return false;
  }
  Y4mWriter writer(path, StreamInfo{{25, 1}, {1, 1}, Interlacing::Progressive, 0});
  // If a write fails, the early return destroys the writer, whose destructor removes the partial
  // file.
  for (const RgbFrame& f : frames)
    if (!writer.write(f, error)) return false;
  return writer.finish(error);
}

}  // namespace zvvideo
