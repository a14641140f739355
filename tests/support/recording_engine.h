// Test support for the recording engine libraries of the front-end tests (a product's
// exports that keep their arguments for the test and answer as it asks): the arguments
// kept, output rows of one value, a display conversion of one grey, and the names the
// tests reach a recording engine by.
#pragma once

#include <cstddef>
#include <cstring>

namespace zvtest {

// lib<library>.so and its export returning the record of the calls and the answers.
struct RecordingEngineNames {
  const char* library;
  const char* state;
};

// An argument array of the call into the state's array of its size.
template <class T, std::size_t N>
void keep(T (&kept)[N], const T* given) {
  std::memcpy(kept, given, sizeof kept);
}

// The first bytes of each of height rows of rowBytes set to value.
inline void fillRows(void* data, std::ptrdiff_t rowBytes, int height, std::size_t bytes, unsigned char value) {
  for (int y = 0; y < height; ++y) std::memset(static_cast<unsigned char*>(data) + y * rowBytes, value, bytes);
}

// A display image of width x height 32-bit pixels of one grey, enough for a window.
inline void fillDisplay(unsigned char* dst, int dstRowBytes, int width, int height, unsigned char grey) {
  fillRows(dst, dstRowBytes, height, 4 * std::size_t(width), grey);
}

}  // namespace zvtest
