// An interleaved RGB host image of 8- or 16-bit samples with its own row padding (so
// that row strides are really used), for the tests of the engine's host-image calls.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "zvutils/host_formats.h"

struct HostPicture {
  int type = PS_RGB8;
  int width = 0, height = 0, rowBytes = 0;
  std::vector<unsigned char> bytes;

  HostPicture(int t, int w, int h, int rowPadding = 8) : type(t), width(w), height(h) {
    rowBytes = 3 * psBytesPerSample(t) * w + rowPadding;
    bytes.assign(std::size_t(rowBytes) * h, 0);
  }
  unsigned sample(int x, int y, int c) const {
    const unsigned char* row = bytes.data() + std::size_t(y) * rowBytes;
    if (type == PS_RGB8) return row[3 * x + c];
    unsigned short v;
    std::memcpy(&v, row + 2 * (3 * x + c), 2);
    return v;
  }
  void set(int x, int y, int c, unsigned v) {
    unsigned char* row = bytes.data() + std::size_t(y) * rowBytes;
    if (type == PS_RGB8) {
      row[3 * x + c] = static_cast<unsigned char>(v);
    } else {
      const unsigned short s = static_cast<unsigned short>(v);
      std::memcpy(row + 2 * (3 * x + c), &s, 2);
    }
  }
  unsigned maxValue() const { return type == PS_RGB8 ? 255u : unsigned(kHost16Max); }
};

// The job of an engine call from src into dst at a decimation, without callbacks.
inline PSJob psJobFor(const HostPicture& src, HostPicture& dst, int decimation = 1) {
  PSJob job{};
  job.type = src.type;
  job.src = const_cast<unsigned char*>(src.bytes.data());
  job.srcRowBytes = src.rowBytes;
  job.dst = dst.bytes.data();
  job.dstRowBytes = dst.rowBytes;
  job.width = src.width;
  job.height = src.height;
  job.decimation = decimation;
  return job;
}
