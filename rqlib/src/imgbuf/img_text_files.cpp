// Text dumps of image records and their readers, on C stdio. Readers check every scan:
// a damaged header never leads to an allocation, a short file stops the read, and
// writers report output errors (full disk, closed stream) as failures.
#include "img_text_files.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openForWrite(const char* path) {
  FilePtr f(std::fopen(path, "w"));
  if (!f) std::printf("Cannot open file for write: %s\n", path);
  return f;
}

// Closes the stream and tells whether everything written reached the file.
int finishWrite(FilePtr f) {
  const bool streamOk = std::ferror(f.get()) == 0;
  const bool closed = std::fclose(f.release()) == 0;
  return streamOk && closed ? 1 : 0;
}

template <class T, int C, class WriteSample>
int writeImage(const char* path, const ImgBuf<T, C>& image, WriteSample writeSample) {
  FilePtr f = openForWrite(path);
  if (!f) return 0;
  std::FILE* out = f.get();
  std::fprintf(out, "%d %d\n", image.size.width, image.size.height);
  if (image.data != nullptr) {
    for (int y = 0; y < image.size.height; ++y) {
      const T* row = image.row(y);
      for (int x = 0; x < image.size.width; ++x)
        for (int c = 0; c < C; ++c) writeSample(out, row[x * C + c]);
      std::fputc('\n', out);
    }
  }
  return finishWrite(std::move(f));
}

// Reads the header and brings the image to the file's size. Returns false (image
// untouched) when the header is not two sane positive sizes.
template <class T, int C>
bool readHeader(std::FILE* in, const char* path, const char* reader, ImgBuf<T, C>& image) {
  // Scanned wide so that an oversized number cannot wrap into a plausible int.
  long long w = 0;
  long long h = 0;
  if (std::fscanf(in, "%lld %lld", &w, &h) != 2) return false;
  if (w <= 0 || h <= 0 || w > kTxtMaxSide || h > kTxtMaxSide || w * h > kTxtMaxArea) return false;
  const ImgSize fileSize(static_cast<int>(w), static_cast<int>(h));
  if (image.size != fileSize || image.data == nullptr) {
    std::printf("Warning: %s: image size not match %s %d %d\n", reader, path, fileSize.width, fileSize.height);
    image.realloc(fileSize);
  }
  return true;
}

template <class T, int C, class ReadSample>
int readImage(const char* path, const char* reader, ImgBuf<T, C>& image, ReadSample readSample) {
  FilePtr f(std::fopen(path, "r"));
  if (!f) {
    std::printf("Cannot open file for read: %s\n", path);
    return 0;
  }
  if (!readHeader(f.get(), path, reader, image)) return 0;
  const int rowSamples = image.size.width * C;
  for (int y = 0; y < image.size.height; ++y) {
    T* row = image.row(y);
    for (int i = 0; i < rowSamples; ++i) {
      if (!readSample(f.get(), row[i])) {
        // Short or damaged file: the rest of the image is defined as 0 (row by row: a
        // short file may declare a large image).
        std::fill(row + i, row + rowSamples, T{});
        for (int ky = y + 1; ky < image.size.height; ++ky) std::fill_n(image.row(ky), rowSamples, T{});
        return 0;
      }
    }
  }
  return 1;
}

bool readFloat(std::FILE* in, float& v) { return std::fscanf(in, "%e", &v) == 1; }

bool readByte(std::FILE* in, unsigned char& v) {
  int n = 0;
  if (std::fscanf(in, "%d", &n) != 1) return false;
  v = static_cast<unsigned char>(n & 0xff);  // the low 8 bits, no clamping
  return true;
}

void writeFloat(std::FILE* out, float v) { std::fprintf(out, "%e ", static_cast<double>(v)); }
void writeByte(std::FILE* out, unsigned char v) { std::fprintf(out, "%d ", static_cast<int>(v)); }

}  // namespace

int writeTxt_32f(const char* path, const ImgBuf<float, 1>& image) { return writeImage(path, image, writeFloat); }

int writeTxt_32fc(const char* path, const ImgBuf<std::complex<float>, 1>& image) {
  return writeImage(path, image, [](std::FILE* out, const std::complex<float>& v) {
    writeFloat(out, v.real());
    writeFloat(out, v.imag());
  });
}

int writeTxt_8u(const char* path, const ImgBuf<unsigned char, 1>& image) { return writeImage(path, image, writeByte); }
int writeTxt_8u(const char* path, const ImgBuf<unsigned char, 3>& image) { return writeImage(path, image, writeByte); }

int writeTxtArray_8u(const char* path, const unsigned char* bytes, int count) {
  FilePtr f = openForWrite(path);
  if (!f) return 0;
  for (int i = 0; i < count; ++i) writeByte(f.get(), bytes[i]);
  std::fputc('\n', f.get());
  return finishWrite(std::move(f));
}

int readTxt_32f(const char* path, ImgBuf<float, 1>& image) {
  return readImage(path, "readTxt_32f", image, readFloat);
}
int readTxt_8u(const char* path, ImgBuf<unsigned char, 1>& image) {
  return readImage(path, "readTxt_8u", image, readByte);
}
int readTxt_8u(const char* path, ImgBuf<unsigned char, 3>& image) {
  return readImage(path, "readTxt_8u", image, readByte);
}
