// Field reads and writes (see frame_fields.h) as the whole-frame and block readers and
// writers over every other row: a field is a frame whose rows lie two frame rows apart.
#include "frame_fields.h"

#include <algorithm>
#include <climits>

#include "frame_readers.h"
#include "frame_rows.h"
#include "frame_writers.h"
#include "imgbuf/img_buf_blocks.h"
#include "platform/ipp/ipp_ycbcr.h"
#include "zvutils/ipp_status.h"

using frameio_detail::rowAt;

namespace {

// A packed RGB frame whose field rows (two frame rows) still have an int step.
bool rgbFieldUsable(const unsigned char* frame, int width, int height, int startRow) {
  return frame != nullptr && width >= 1 && width <= INT_MAX / 6 && startRow >= 0 && startRow < height;
}

// ARGB rows whose doubled step fits an int.
bool argbStepUsable(const unsigned char* frame, int step, int width) {
  return frame != nullptr && width >= 1 && step >= 4LL * width && step <= INT_MAX / 2;
}

// The field rows of a geometry as a frame of their own: its row 0 is frame row g.y0, its
// rows two frame rows apart.
const unsigned char* fieldRows(const unsigned char* frame, int step, BlockGeometry& g) {
  const unsigned char* first = rowAt(frame, step, g.y0);
  g.y0 = 0;
  return first;
}

// Frame rows first, first + 2, ... below height.
int linesFrom(int first, int height) { return first < height ? (height - first + 1) / 2 : 0; }

}  // namespace

int rgbFieldToYCbCr(const unsigned char* frame, int width, int height, int startRow, ImgBufP3<unsigned char>& field,
                    ImgBufP3<unsigned char>& work) {
  if (!rgbFieldUsable(frame, width, height, startRow) || field.empty()) return 0;
  const long long row = 3LL * width;
  // The row reader repeats the last row it reads into the lines below it.
  return rgbRowsToYCbCr(frame + startRow * row, static_cast<int>(2 * row), width, linesFrom(startRow, height), field,
                        work) == 0;
}

int writeFieldPairRGB(const ImgBufP3<unsigned char>& first, const ImgBufP3<unsigned char>& second,
                      unsigned char* frame, int width, int height, int startRow, bool convert,
                      ImgBufP3<unsigned char>& work) {
  if (!rgbFieldUsable(frame, width, height, startRow) || first.empty() || second.empty()) return 0;
  const long long row = 3LL * width;
  writeRGBRows(first, frame + startRow * row, 2 * row, width, linesFrom(startRow, height), convert, work);
  if (startRow + 1 < height)
    writeRGBRows(second, frame + (startRow + 1) * row, 2 * row, width, linesFrom(startRow + 1, height), convert, work);
  return 1;
}

int argbFieldBlockToY(const unsigned char* frame, int step, int width, int height, int bx, int by, int startRow,
                      ImgBuf<unsigned char, 1>& luma) {
  if (!argbStepUsable(frame, step, width) || luma.empty()) return 0;
  BlockGeometry g = fieldBlockGeometry(bx, by, startRow, luma.width(), luma.height(), width, height);
  if (!g.overlaps()) return 0;
  const unsigned char* rows = fieldRows(frame, step, g);
  frameio_detail::argbLumaInside(rows, 2LL * step, g, luma);
  return 1;
}

int argbFieldBlockToYCbCr(const unsigned char* frame, int step, int width, int height, int bx, int by, int startRow,
                          ImgBufP3<unsigned char>& target, ImgBufP3<unsigned char>& work) {
  if (!argbStepUsable(frame, step, width) || target.empty()) return 0;
  BlockGeometry g = fieldBlockGeometry(bx, by, startRow, target.width(), target.height(), width, height);
  if (!g.overlaps()) return 0;
  const unsigned char* rows = fieldRows(frame, step, g);
  frameio_detail::argbColourInside(rows, 2LL * step, g, work, target.size);
  const Ipp8u* const planes[3] = {work.plane[0], work.plane[1], work.plane[2]};
  zv::checkIpp(ippiRGBToYCbCr_8u_P3R(planes, work.step, target.plane, target.step, IppiSize{target.width(), target.height()}));
  return 1;
}

FieldPairLines fieldPairLines(int height, int y, int bh, int startRow) {
  FieldPairLines n;
  if (height < 1 || y < 0 || bh < 1 || startRow < 0) return n;
  const long long below = static_cast<long long>(height) - y - startRow;  // frame rows from the first line on
  const long long most = bh / 2 + (static_cast<long long>(y) + bh >= height ? 1 : 0);
  n.first = static_cast<int>(std::clamp<long long>((below + 1) / 2, 0, most));
  n.second = static_cast<int>(std::clamp<long long>(below / 2, 0, most));
  n.secondAbove = (y == 0 && startRow == 1) ? 1 : 0;
  return n;
}

int writeFieldPairARGBBlock(const ImgBufP3<unsigned char>& first, const ImgBufP3<unsigned char>& second, int px,
                            int py, unsigned char* output, int outputStep, int width, int height, int x, int y,
                            int bw, int bh, int startRow, bool convert, ImgBufP3<unsigned char>& work) {
  if (!argbStepUsable(output, outputStep, width) || x < 0 || y < 0 || x >= width || y >= height || startRow < 0 ||
      first.empty() || first.size != second.size || px < 0 || py < 0 || px >= first.width() ||
      py >= first.height())
    return 0;
  const FieldPairLines lines = fieldPairLines(height, y, bh, startRow);
  const int fieldStep = 2 * outputStep;
  // Each image as a block of a frame whose rows are the field's rows from its first line.
  const auto writeLines = [&](const ImgBufP3<unsigned char>& image, int imageRow, long long frameRow, int count) {
    if (count <= 0 || imageRow < 0) return;
    writeARGBBlock(image, px, imageRow, rowAt(output, outputStep, frameRow), fieldStep, width, count, x, 0, bw, count,
                   convert, work);
  };
  writeLines(first, py, static_cast<long long>(y) + startRow, lines.first);
  writeLines(second, py, static_cast<long long>(y) + startRow + 1, lines.second);
  if (lines.secondAbove) writeLines(second, py - 1, 0, 1);
  return 1;
}
