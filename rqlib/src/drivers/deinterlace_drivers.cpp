// Deinterlacing drivers: the field table, the field reads in their order, one algorithm
// call, the field-pair write; the block driver adds the missing lines' chroma.
#include "drivers/deinterlace_drivers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

#include "di/nine_field_deinterlace.h"
#include "frameio/frame_fields.h"
#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_copy.h"
#include "zvutils/ipp_status.h"

namespace drivers {
namespace {

using U8 = unsigned char;

// Rows: (centreEven, topFieldFirst) = (1, 1), (1, 0), (0, 1), (0, 0); columns: F0, F-1 .. F-4,
// F+1 .. F+4 as {frame, start row}.
constexpr FieldSource kFieldTable[4][9] = {
    {{2, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}},
    {{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {3, 1}, {3, 0}, {4, 1}, {4, 0}},
    {{2, 1}, {2, 2}, {1, 1}, {1, 2}, {0, 1}, {3, 2}, {3, 1}, {4, 2}, {4, 1}},
    {{2, 1}, {1, 2}, {1, 1}, {0, 2}, {0, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}},
};

// Where field k sits in the algorithms' order F0, F-1 .. F-4, F+1 .. F+4.
constexpr int slotOf(int k) { return k == 0 ? 0 : (k < 0 ? -k : 4 + k); }

// The fields are read F0, F+1 .. F+4, F-1 .. F-4.
constexpr int kReadOrder[9] = {0, 1, 2, 3, 4, -1, -2, -3, -4};

// Margin of the block driver's field blocks: columns each side, field lines above and below.
constexpr int kBlockMargin = 38;

bool framesGiven(const U8* const* frames) {
  if (frames == nullptr) return false;
  for (int f = 0; f < 5; ++f)
    if (frames[f] == nullptr) return false;
  return true;
}

bool finite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

bool settingsFinite(const DeinterlaceSettings& s) {
  return finite({s.sigma, s.ownWeight, s.balance, s.chromaWeight, s.dirErrorSigma, s.motionErrorSigma});
}

// Packed RGB frames whose field rows (two frame rows) have an int step.
bool rgbFramesUsable(unsigned char* const frames[5], int width, int height) {
  return framesGiven(frames) && width >= 0 && height >= 0 && width <= INT_MAX / 6;
}

// The RGB drivers' course: twelve field-size images, the nine fields read by the table,
// `algorithm(fields, current, missing)`, the pair written back into frames[2].
template <class Algorithm>
int deinterlaceRgb(unsigned char* const frames[5], int width, int height, const FieldOrder& order, bool convert,
                   Algorithm&& algorithm) {
  const int hh = height / 2;
  if (width == 0 || hh == 0) return 1;
  ImgBufP3<U8> field[9], current(width, hh), missing(width, hh), work(width, hh);
  readFieldsRGB(frames, width, height, order, field, work);
  FieldBlock<ImgBufP3<U8>> fields{};
  for (int i = 0; i < 9; ++i) fields.f[i] = &field[i];
  algorithm(fields, current, missing);
  writeFieldPairRGB(current, missing, frames[2], width, height, order.centreEven ? 0 : 1, convert, work);
  return 1;
}

bool argbFramesUsable(const ArgbFrames& f) {
  const auto stepUsable = [&](int step) { return step >= 4LL * f.width && step <= INT_MAX / 2; };
  if (!framesGiven(f.frames) || f.steps == nullptr || f.output == nullptr || f.width < 1 || f.height < 1 ||
      !stepUsable(f.outputStep))
    return false;
  for (int k = 0; k < 5; ++k)
    if (!stepUsable(f.steps[k])) return false;
  return true;
}

// Plane c of dst = the rounded mean (ties to even) of plane c of src rows r and r + 1, for
// rows first .. last and `columns` from column x: the chroma of the missing lines between
// the centre's lines.
void meanOfLinePairs(const ImgBufP3<U8>& src, ImgBufP3<U8>& dst, int c, int x, int first, int last, int columns) {
  zv::checkIpp(ippiAdd_8u_C1RSfs(&src.at(c, x, first), src.step, &src.at(c, x, first + 1), src.step, &dst.at(c, x, first),
                                 dst.step, IppiSize{columns, last - first + 1}, 1));
}

// Rows first .. last of a luma plane into plane 0 of dst, `columns` from column x.
void copyLuma(const ImgBuf<U8, 1>& src, ImgBufP3<U8>& dst, int x, int first, int last, int columns) {
  zv::checkIpp(ippiCopy_8u_C1R(&src.at(x, first), src.step, &dst.at(0, x, first), dst.step, IppiSize{columns, last - first + 1}));
}

}  // namespace

FieldSource deinterlaceFieldSource(bool centreEven, bool topFieldFirst, int k) {
  const int row = (centreEven ? 0 : 2) + (topFieldFirst ? 0 : 1);
  return kFieldTable[row][slotOf(k)];
}

void readFieldsRGB(unsigned char* const frames[5], int width, int height, const FieldOrder& order,
                   ImgBufP3<U8> (&fields)[9], ImgBufP3<U8>& work) {
  for (ImgBufP3<U8>& f : fields) f.alloc(width, height / 2);
  for (int k : kReadOrder) {
    const FieldSource s = deinterlaceFieldSource(order.centreEven != 0, order.topFieldFirst != 0, k);
    rgbFieldToYCbCr(frames[s.frame], width, height, s.startRow, fields[slotOf(k)], work);
  }
}

int deinterlaceFramesRGB(unsigned char* const frames[5], int width, int height, const FieldOrder& order,
                         const NineFieldSettings& s) {
  if (!rgbFramesUsable(frames, width, height) || !finite({s.missingSigma, s.currentSigma})) return 0;
  return deinterlaceRgb(frames, width, height, order, s.mode == 0, [&](const auto& f, auto& current, auto& missing) {
    sr_DI9YFieldYCbCr(f.at(0), f.at(-1), f.at(-2), f.at(-3), f.at(-4), f.at(1), f.at(2), f.at(3), f.at(4), current,
                      missing, s.mode == 1 ? 1 : 0, s.currentSigma, s.missingSigma, 1.0f, 0.05f, s.listSize);
  });
}

int deinterlaceCoreFramesRGB(unsigned char* const frames[5], int width, int height, const FieldOrder& order,
                             const DeinterlaceSettings& s) {
  if (!rgbFramesUsable(frames, width, height) || !settingsFinite(s)) return 0;
  return deinterlaceRgb(frames, width, height, order, !s.weightMap,
                        [&](const auto& f, auto& current, auto& missing) { deinterlaceCoreP3(f, current, missing, s); });
}

int deinterlaceFramesARGBBlock(const ArgbFrames& f, int x, int y, int bw, int bh, const FieldOrder& order,
                               const DeinterlaceSettings& s) {
  if (!argbFramesUsable(f) || x < 0 || y < 0 || x >= f.width || y >= f.height || bw < 2 || bh < 2 || y % 2 != 0 ||
      !settingsFinite(s))
    return 0;
  const int bwc = std::min(bw, f.width - x), bhc = std::min(bh, f.height - y);
  const int lines = bhc / 2, m = kBlockMargin;
  const int W = bwc + 2 * m, H = (lines + 2 * m + 1) & ~1;
  ImgBuf<U8, 1> luma[9], current, missing;
  for (ImgBuf<U8, 1>& plane : luma) plane.alloc(W, H);
  current.alloc(W, H);
  missing.alloc(W, H);
  ImgBufP3<U8> centre(W, H), between(W, H), work(W, H);

  const int p = order.centreEven ? 0 : 1, bx = x - m, by = y - 2 * m;
  for (int k : kReadOrder) {
    const FieldSource src = deinterlaceFieldSource(order.centreEven != 0, order.topFieldFirst != 0, k);
    argbFieldBlockToY(f.frames[src.frame], f.steps[src.frame], f.width, f.height, bx, by, src.startRow,
                      luma[slotOf(k)]);
    if (k == 0) argbFieldBlockToYCbCr(f.frames[2], f.steps[2], f.width, f.height, bx, by, p, centre, work);
  }
  FieldBlock<ImgBuf<U8, 1>> fields{};
  for (int i = 0; i < 9; ++i) fields.f[i] = &luma[i];
  deinterlaceCore(fields, current, missing, s);

  // Lines m - 1 .. m + lines: the block's lines, the one below it and the missing line
  // above it (row 0 of a frame whose centre field starts at row 1).
  const int first = m - 1, last = m + lines;
  copyLuma(current, centre, m, first, last, bwc);
  copyLuma(missing, between, m, first, last, bwc);
  for (int c = 1; c < 3; ++c) meanOfLinePairs(centre, between, c, m, first, last, bwc);
  writeFieldPairARGBBlock(centre, between, m, m, f.output, f.outputStep, f.width, f.height, x, y, bwc, bhc, p,
                          !s.weightMap, work);
  return 1;
}

}  // namespace drivers
