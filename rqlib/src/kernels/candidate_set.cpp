// Candidate sets: sorted insertion and range clamps as masked block copies, the blends
// as row loops over the block that accumulate entry after entry in float and round back
// through the platform's conversion (nearest, ties to even, saturating).
#include "candidate_set.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "block_ops.h"
#include "sorted_insert.h"
#include "imgbuf/img_ipp_dispatch.h"
#include "zvutils/ipp_status.h"

using vk::Block;

// Keeps, for each pixel of one block, a short list of candidates ordered by error and finally
// mixes them into an output. Construction allocates and fills the entries, insertion shifts
// candidates in row by row, clamping may then limit the values, and blending weighs the entries by
// error, sums in float and writes rounded means at the block's position. Clamp and blend first
// pull both range ends into 0..count-1: with 4 entries, 2..20 becomes 2..3 and 6..9 becomes 3..3.
// These steps share the set's mask and scratch planes, so calls on one set must not overlap.
EntryRange clampEntryRange(int start, int end, int count) {
  const auto clampOne = [count](int v) { return v <= 0 ? 0 : (v >= count ? count - 1 : v); };
  return EntryRange{clampOne(start), clampOne(end)};
}

// Entries truncate rather than round: with a decay of 10, error 10 gives 255 x exp(-1) = 93.8,
// stored as 93. The decay is squared, so its sign has no effect, and a decay of 0 leaves weight at
// error 0 only.
void fillWeightLut(int (&table)[256], float decay) {
  table[0] = 255;  // also for a decay of 0, whose 0 / 0 has no weight of its own
  for (int e = 1; e < 255; ++e) {
    const double u = double(e) / double(decay);
    const double w = 255.0 * std::exp(-(u * u));
    table[e] = w >= 0 ? static_cast<int>(w) : 0;  // a NaN decay weighs nothing
  }
  table[255] = 0;
}

// Goes through the int table so both forms hold the same numbers; these lie in 0..255, so the cast
// loses nothing.
void fillWeightLut(unsigned char (&table)[256], float decay) {
  int wide[256];
  fillWeightLut(wide, decay);
  for (int e = 0; e < 256; ++e) table[e] = static_cast<unsigned char>(wide[e]);
}

// Linear interpolation between knots whose positions scale with the decay. With decay 8 and error
// 9 the knots around it are 8 and 10, giving 0.36788 + 1 x (0.20961 - 0.36788) / 2 = 0.2887.
float knotWeight(float error, float decay) {
  const float a = decay;
  const float level[13] = {0.0f,  0.15f * a, 0.25f * a, 0.5f * a, a,        1.25f * a, 1.5f * a,
                           1.75f * a, 2.0f * a, 2.25f * a, 3.0f * a, 5.0f * a, 131072.0f};
  static constexpr float kValue[13] = {1.0f,     0.97775f,   0.93941f,    0.7788f,    0.36788f,
                                       0.20961f, 0.1054f,    0.046771f,   0.018316f,  0.0063297f,
                                       0.00012341f, 1.3888e-11f, 1e-11f};
  // Written as a negated test so that zero, negative and NaN errors alike get the full weight.
  if (!(error > level[0])) return kValue[0];
  // The first knot above the error ends the search, so the error is at or above the knot before
  // it. Segments of zero width, as a decay of 0 makes them, can't match, which keeps the division
  // away from 0.
  for (int k = 0; k < 12; ++k)
    if (error < level[k + 1])
      return kValue[k] + (error - level[k]) * (kValue[k + 1] - kValue[k]) / (level[k + 1] - level[k]);
  // Reached from 131072 on; the 16-bit weighing saturates its errors at 32767 and returns inside
  // the loop.
  return kValue[12];
}

namespace {

using U8 = unsigned char;

// A view of the plane's top left samples; it borrows the storage and is valid only while the plane
// keeps its buffer.
template <class T>
Block<T> sizedBlock(ImgBuf<T, 1>& p, const ImgSize& s) {
  return Block<T>{p.data, p.step, s};
}

// The weight of one weighing error after the bias: the 8-bit table, or the 16-bit knots
// of the error saturated to 16 bits and raised to at least 1.
struct ByteWeight {
  const int* table;
  // The bias is an unsigned byte here, so the difference can't pass 255, and the lower bound of 0
  // keeps the index inside the table.
  float operator()(int error, int bias) const { return float(table[std::max(0, error - bias)]); }
};
struct ShortWeight {
  float decay;
  float operator()(int error, int bias) const {
    // The subtraction is done in int because a negative bias can push the difference past the
    // 16-bit range: 32000 - (-2000) is 34000 and becomes 32767.
    const int e = std::clamp(error - bias, -32768, 32767);
    return knotWeight(float(std::max(e, 1)), decay);
  }
};

// One entry's weights into scratch and weightSum, for rows of the block.
template <class T, class Weight>
void weighEntry(const ImgBuf<T, 1>& weighing, const ImgBuf<T, 1>* bias, Weight weight, ImgBuf<float, 1>& scratch,
                ImgBuf<float, 1>& weightSum, const ImgSize& size) {
  // scratch is overwritten for each entry while weightSum keeps growing, so the caller has to
  // accumulate this entry's values before it weighs the next one.
  for (int r = 0; r < size.height; ++r) {
    const T* e = weighing.row(r);
    const T* b = bias != nullptr ? bias->row(r) : nullptr;
    float* w = scratch.row(r);
    float* ws = weightSum.row(r);
    for (int c = 0; c < size.width; ++c) {
      w[c] = weight(int(e[c]), b != nullptr ? int(b[c]) : 0);
      ws[c] += w[c];
    }
  }
}

// acc = own value x ownWeight at the start of a blend.
template <class T>
void startAccumulator(const T* out, float own, float* acc, float* ws, int n) {
  // Assigns instead of adding, which clears whatever an earlier blend left in both planes.
  for (int c = 0; c < n; ++c) {
    acc[c] = float(out[c]) * own;
    ws[c] = own;
  }
}

// acc += w x value.
template <class T>
void accumulateRow(const float* w, const T* v, float* acc, int n) {
  for (int c = 0; c < n; ++c) acc[c] += w[c] * float(v[c]);
}

// dst (float) = acc / ws, or the output's own value where no weight arrived.
template <class T>
void normaliseRow(const float* acc, const float* ws, const T* own, float* dst, int n) {
  // The output's own samples are read here, so they must not be overwritten until the whole block
  // has been normalised.
  for (int c = 0; c < n; ++c) dst[c] = ws[c] != 0.0f ? acc[c] * (1.0f / ws[c]) : float(own[c]);
}

// Rounds a float block into samples of T (nearest, ties to even, saturated).
template <class T>
void roundInto(const ImgBuf<float, 1>& src, T* dst, int dstStep, const ImgSize& size) {
  zv::checkIpp(imgbuf_detail::convertRoi<float, T, 1>(src.data, src.step, dst, dstStep, vk::roiOf(size)));
}

// The output is addressed in its own coordinates, the set's planes from 0. Nothing here checks
// bounds: the block has to lie inside the output.
template <class T>
T* outputRow(ImgBuf<T, 1>& output, int x, int y, int r) {
  return output.row(y + r) + x;
}

// The entry arrays hold 12: a capacity outside 1..12 would leave the arrays or
// make a set without entries.
int checkedCapacity(int n) {
  // Runs in the constructors' initialiser lists, so a bad count throws before any plane is
  // allocated.
  if (n < 1 || n > kMaxCandidates) throw std::invalid_argument("candidate set capacity outside 1..12");
  return n;
}

template <class T>
void allocFilled(ImgBuf<T, 1>& p, const ImgSize& s, T value) {
  p.resize(s);
  p.fill(value);
}

}  // namespace

// ---- one-plane set ------------------------------------------------------------------

template <class T>
CCandidateSet<T>::CCandidateSet(int width, int height, int px, int py, int n, bool second, bool withConfidence)
    : computeConfidence(withConfidence), hasSecondError(second), count(checkedCapacity(n)),
      blockSize(width, height), x(px), y(py) {
  // An empty block leaves the planes unallocated; the other methods return early on the same test.
  if (blockSize.area() == 0) return;
  for (ImgBuf<float, 1>* p : {&accumulator, &weightSum, &scratch, &scratch2}) p->resize(blockSize);
  work.resize(blockSize);
  mask.resize(blockSize);
  // Only the first count entries get storage, and second errors only when the set carries them;
  // indexes beyond that have no samples behind them.
  for (int i = 0; i < count; ++i) {
    allocFilled(errors[i], blockSize, kEmptyError);
    allocFilled(values[i], blockSize, T(0));
    if (hasSecondError) allocFilled(secondErrors[i], blockSize, kEmptyError);
  }
  if (computeConfidence) {
    confidence.resize(blockSize);
    confidence.fill(0);  // a set that never blended shows no weight
  }
}

// Entries lo .. hi take the candidate row by row (sorted_insert.h): the same selects as
// masked copies of each entry and plane over the block, in the same order.
template <class T>
void CCandidateSet<T>::insert(const ImgBuf<T, 1>& error, const ImgBuf<T, 1>& value, const ImgBuf<T, 1>* secondError,
                              int lo, int hi) {
  insertFromRow(error, value, secondError, 0, lo, hi);
}

template <class T>
void CCandidateSet<T>::insertFromRow(const ImgBuf<T, 1>& error, const ImgBuf<T, 1>& value,
                                     const ImgBuf<T, 1>* secondError, int fromRow, int lo, int hi) {
  // An empty run is ignored, but lo and hi are not clamped as they are for clamping and blending:
  // the caller must keep them within 0..count-1.
  if (blockSize.area() == 0 || lo > hi) return;
  const int n = hi - lo + 1;
  // Without a plane passed in, a set that has second errors moves only errors and values, so the
  // plane is needed at each insertion for second errors to stay with their values.
  const bool second = hasSecondError && secondError != nullptr;
  // Instantiated once for each record type. The length of the companion array tells at compile
  // time whether a second error travels along, so the row kernel gets a fixed number of
  // companions.
  const auto rows = [&](auto& row, int y) {
    constexpr bool withSecond = std::extent_v<decltype(row.companion)> == 2;
    // Only the candidate is read from fromRow on; the entries start at row 0. With fromRow 4,
    // candidate row 4 goes into entry row 0.
    row.error = error.row(fromRow + y);
    row.companion[0] = value.row(fromRow + y);
    if constexpr (withSecond) row.companion[1] = secondError->row(fromRow + y);
    for (int j = 0; j < n; ++j) {
      row.errors[j] = errors[lo + j].row(y);
      row.companions[j][0] = values[lo + j].row(y);
      if constexpr (withSecond) row.companions[j][1] = secondErrors[lo + j].row(y);
    }
    vk::insertSortedRow(row, n, mask.row(y), blockSize.width);
  };
  // Both records hold row pointers only and are refilled for each row.
  vk::SortedRow<T, 1> one{};
  vk::SortedRow<T, 2> two{};
  for (int y = 0; y < blockSize.height; ++y) {
    if (second) rows(two, y);
    else rows(one, y);
  }
}

// Changes values only. The errors stay as they are, so the order of the entries and their later
// weights don't move.
template <class T>
void CCandidateSet<T>::clampRange(const ImgBuf<T, 1>& lower, const ImgBuf<T, 1>& upper, int start, int end) {
  if (blockSize.area() == 0) return;
  const EntryRange range = clampEntryRange(start, end, count);
  const Block<U8> m = sizedBlock(mask, blockSize);
  // Bounds are read from their own top left corner, not from the block's position in the output.
  const Block<const T> lo = vk::at(lower, 0, 0, blockSize), hi = vk::at(upper, 0, 0, blockSize);
  for (int i = range.first; i <= range.last; ++i) {
    vk::lessMask<T>(hi, vk::whole(std::as_const(values[i])), m);
    vk::copyMasked<T>(hi, vk::whole(values[i]), vk::asConst(m));
    // Compares the value already limited from above, so the lower bound wins where the bounds
    // cross: 200 with upper 100 and lower 120 becomes 100, then 120.
    vk::lessMask<T>(vk::whole(std::as_const(values[i])), lo, m);
    vk::copyMasked<T>(lo, vk::whole(values[i]), vk::asConst(m));
  }
}

// A weighted mean per pixel. For 8 bits with decay 10 and ownWeight 1, an own value of 10 and one
// entry of value 20 and error 10 give (255 x 10 + 93 x 20) / 348 = 12.67, written as 13.
template <class T>
void CCandidateSet<T>::blendWeighted(float decay, float ownWeight, ImgBuf<T, 1>& output, const ImgBuf<T, 1>* bias,
                                     int start, int end) {
  if (blockSize.area() == 0) return;
  const bool eightBit = sizeof(T) == 1;
  if (eightBit) fillWeightLut(weightLut, decay);
  const EntryRange range = clampEntryRange(start, end, count);
  // Table weights run up to 255 and knot weights up to 1, so the own weight is brought to the same
  // scale; 0.5 becomes 127.5 for 8 bits.
  const float own = eightBit ? 255.0f * ownWeight : ownWeight;
  const int w = blockSize.width, h = blockSize.height;
  for (int r = 0; r < h; ++r) startAccumulator(outputRow(output, x, y, r), own, accumulator.row(r), weightSum.row(r), w);
  for (int i = range.first; i <= range.last; ++i) {
    // Insertion orders by the first error, but a set with second errors weighs by those instead.
    const ImgBuf<T, 1>& weighing = hasSecondError ? secondErrors[i] : errors[i];
    if constexpr (sizeof(T) == 1) weighEntry(weighing, bias, ByteWeight{weightLut}, scratch, weightSum, blockSize);
    else weighEntry(weighing, bias, ShortWeight{decay}, scratch, weightSum, blockSize);
    for (int r = 0; r < h; ++r) accumulateRow(scratch.row(r), values[i].row(r), accumulator.row(r), w);
  }
  // Must come after the last entry, when scratch no longer holds needed weights, and before
  // normalising, which fills scratch again.
  if (computeConfidence) {
    // Divides by all entries of the set, even when a shorter range was blended. Two 8-bit weights
    // of 255 and 93 in a set of 4 give 348 / 4 = 87; a single 16-bit weight of 1 gives 32767 / 4,
    // rounded to 8192.
    const float scale = eightBit ? 1.0f / float(count) : 32767.0f / float(count);
    for (int r = 0; r < h; ++r) {
      const float* ws = weightSum.row(r);
      float* c = scratch.row(r);
      for (int k = 0; k < w; ++k) c[k] = std::max(0.0f, (ws[k] - own) * scale);
    }
    roundInto<T>(scratch, confidence.data, confidence.step, blockSize);
  }
  for (int r = 0; r < h; ++r)
    normaliseRow(accumulator.row(r), weightSum.row(r), outputRow(output, x, y, r), scratch.row(r), w);
  roundInto<T>(scratch, outputRow(output, x, y, 0), output.step, blockSize);
}

// The member templates are defined in this source file, so other users can link against these two
// sample types only.
template class CCandidateSet<unsigned char>;
template class CCandidateSet<short>;

// ---- three-plane set ----------------------------------------------------------------

CCandidateSetP3::CCandidateSetP3(int width, int height, int px, int py, int n, bool second, bool withConfidence)
    : computeConfidence(withConfidence), hasSecondError(second), count(checkedCapacity(n)),
      blockSize(width, height), x(px), y(py) {
  if (blockSize.area() == 0) return;
  accumulator.resize(blockSize);
  for (ImgBuf<float, 1>* p : {&weightSum, &scratch, &spare}) p->resize(blockSize);
  work.resize(blockSize);
  work2.resize(blockSize);
  for (int i = 0; i < count; ++i) {
    allocFilled(errors[i], blockSize, U8(255));
    values[i].resize(blockSize);
    values[i].fill(U8(0));
    if (hasSecondError) allocFilled(secondErrors[i], blockSize, U8(255));
  }
  if (computeConfidence) {
    confidence.resize(blockSize);
    confidence.fill(0);  // a set that never blended shows no weight
  }
}

void CCandidateSetP3::insert(const ImgBuf<U8, 1>& error, const ImgBufP3<U8>& value, const ImgBuf<U8, 1>* secondError,
                             int lo, int hi) {
  insertFromRow(error, value, secondError, 0, lo, hi);
}

void CCandidateSetP3::insertFromRow(const ImgBuf<U8, 1>& error, const ImgBufP3<U8>& value,
                                    const ImgBuf<U8, 1>* secondError, int fromRow, int lo, int hi) {
  if (blockSize.area() == 0 || lo > hi) return;
  const int n = hi - lo + 1;
  const bool second = hasSecondError && secondError != nullptr;
  const auto rows = [&](auto& row, int y) {
    // Companions 0 to 2 are the value's planes and 3 is the second error, so one comparison of
    // errors moves a pixel's whole triple together.
    constexpr bool withSecond = std::extent_v<decltype(row.companion)> == 4;
    row.error = error.row(fromRow + y);
    for (int p = 0; p < 3; ++p) row.companion[p] = &value.at(p, 0, fromRow + y);
    if constexpr (withSecond) row.companion[3] = secondError->row(fromRow + y);
    for (int j = 0; j < n; ++j) {
      row.errors[j] = errors[lo + j].row(y);
      for (int p = 0; p < 3; ++p) row.companions[j][p] = &values[lo + j].at(p, 0, y);
      if constexpr (withSecond) row.companions[j][3] = secondErrors[lo + j].row(y);
    }
    vk::insertSortedRow(row, n, work.row(y), blockSize.width);
  };
  vk::SortedRow<U8, 3> three{};
  vk::SortedRow<U8, 4> four{};
  for (int y = 0; y < blockSize.height; ++y) {
    if (second) rows(four, y);
    else rows(three, y);
  }
}

void CCandidateSetP3::clampRange(const ImgBufP3<U8>& lower, const ImgBufP3<U8>& upper, int start, int end) {
  if (blockSize.area() == 0) return;
  const EntryRange range = clampEntryRange(start, end, count);
  const Block<U8> m = sizedBlock(work, blockSize);
  for (int i = range.first; i <= range.last; ++i) {
    // The mask comes from plane 0 alone and drives all three copies, so a pixel takes the bound's
    // full triple even if its other planes were in range.
    vk::lessMask<U8>(vk::at(upper, 0, 0, 0, blockSize), vk::whole(std::as_const(values[i]), 0), m);
    for (int p = 0; p < 3; ++p) vk::copyMasked<U8>(vk::at(upper, p, 0, 0, blockSize), vk::whole(values[i], p), vk::asConst(m));
    // Has to follow the upper copies, since it tests plane 0 as they left it.
    vk::lessMask<U8>(vk::whole(std::as_const(values[i]), 0), vk::at(lower, 0, 0, 0, blockSize), m);
    for (int p = 0; p < 3; ++p) vk::copyMasked<U8>(vk::at(lower, p, 0, 0, blockSize), vk::whole(values[i], p), vk::asConst(m));
  }
}

void CCandidateSetP3::blendWeighted(float decay, float ownWeight, ImgBufP3<U8>& output, const ImgBuf<U8, 1>* bias,
                                    int start, int end) {
  if (blockSize.area() == 0) return;
  fillWeightLut(weightLut, decay);
  const EntryRange range = clampEntryRange(start, end, count);
  const float own = 255.0f * ownWeight;
  const int w = blockSize.width, h = blockSize.height;
  const auto outRow = [&](int p, int r) { return output.planeRef(p).row(y + r) + x; };
  const auto accRow = [&](int p, int r) { return accumulator.planeRef(p).row(r); };
  for (int r = 0; r < h; ++r) {
    // The weight sum is shared by the planes; setting it three times to the same own weight is
    // harmless because it is assigned, not added.
    for (int p = 0; p < 3; ++p) startAccumulator(outRow(p, r), own, accRow(p, r), weightSum.row(r), w);
  }
  for (int i = range.first; i <= range.last; ++i) {
    const ImgBuf<U8, 1>& weighing = hasSecondError ? secondErrors[i] : errors[i];
    // Called once per entry, outside the plane loop: a call per plane would add each weight to the
    // shared sum three times.
    weighEntry(weighing, bias, ByteWeight{weightLut}, scratch, weightSum, blockSize);
    for (int r = 0; r < h; ++r)
      for (int p = 0; p < 3; ++p) accumulateRow(scratch.row(r), values[i].planeRef(p).row(r), accRow(p, r), w);
  }
  if (computeConfidence) {
    for (int r = 0; r < h; ++r) {
      const float* ws = weightSum.row(r);
      float* c = scratch.row(r);
      for (int k = 0; k < w; ++k) c[k] = std::max(0.0f, (ws[k] - own) * (1.0f / float(count)));
    }
    roundInto<U8>(scratch, confidence.data, confidence.step, blockSize);
  }
  // There is a single scratch plane, so each plane is normalised and rounded into the output
  // before the next one starts.
  for (int p = 0; p < 3; ++p) {
    for (int r = 0; r < h; ++r) normaliseRow(accRow(p, r), weightSum.row(r), outRow(p, r), scratch.row(r), w);
    roundInto<U8>(scratch, outRow(p, 0), output.step, blockSize);
  }
}
