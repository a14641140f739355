// Field row extraction and insertion (see field_rows.h): row copies with a doubled frame
// stride on one side.
#include "field_rows.h"

#include <algorithm>
#include <cstddef>

namespace {

// A zero width or height passes: nothing is then copied and the result is still 1. first becomes a
// row offset into the frame, so other values are refused before any pointer is formed.
bool usable(int first, const void* frame, int width, int frameHeight, const void* field) {
  return frame != nullptr && field != nullptr && (first == 0 || first == 1) && width >= 0 && frameHeight >= 0;
}

// `rows` rows of `length` samples, src rows srcStride samples apart, dst rows dstStride.
template <class T>
void copyRows(const T* src, std::ptrdiff_t srcStride, T* dst, std::ptrdiff_t dstStride, int rows,
              std::ptrdiff_t length) {
  // Strides and length count samples, not bytes. std::copy_n needs separate source and destination
  // rows, so frame and field must not overlap.
  for (int i = 0; i < rows; ++i) std::copy_n(src + i * srcStride, length, dst + i * dstStride);
}

template <class T>
int toField(int first, const T* frame, int width, int frameHeight, T* field) {
  if (!usable(first, frame, width, frameHeight, field)) return 0;
  const std::ptrdiff_t row = 3 * static_cast<std::ptrdiff_t>(width);
  // With frameHeight 5 and first 0, 5 / 2 = 2 rows are copied, frame rows 0 and 2; row 4 is left
  // out.
  copyRows(frame + first * row, 2 * row, field, row, frameHeight / 2, row);
  return 1;
}

template <class T>
int toFrame(int first, T* frame, int width, int frameHeight, const T* field) {
  if (!usable(first, frame, width, frameHeight, field)) return 0;
  const std::ptrdiff_t row = 3 * static_cast<std::ptrdiff_t>(width);
  // The doubled stride now lies on the destination: frame rows of the other parity, and the last
  // row of an odd height, keep their samples.
  copyRows(field, row, frame + first * row, 2 * row, frameHeight / 2, row);
  return 1;
}

}  // namespace

int frameRowsToField(int first, const unsigned char* frame, int width, int frameHeight, unsigned char* field) {
  return toField(first, frame, width, frameHeight, field);
}

int frameRowsToField(int first, const short* frame, int width, int frameHeight, short* field) {
  return toField(first, frame, width, frameHeight, field);
}

int fieldToFrameRows(int first, unsigned char* frame, int width, int frameHeight, const unsigned char* field) {
  return toFrame(first, frame, width, frameHeight, field);
}

int fieldToFrameRows(int first, short* frame, int width, int frameHeight, const short* field) {
  return toFrame(first, frame, width, frameHeight, field);
}
