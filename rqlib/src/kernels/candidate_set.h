// Candidate sets: for one block of the frame being made, per pixel the best few candidate
// values ordered by error, optionally clamped into a range, finally blended into the
// output with weights falling off as a Gaussian of the error. One-plane records (8-bit or
// 16-bit values) and the three-plane record (8-bit; plane 0 decides, all planes follow).
//
// Set-up fills every error and second-error plane with the largest error (255 or 32767),
// so any real candidate displaces an empty entry, and every value plane with 0, so an
// empty entry reached through a bias never blends undefined samples; the confidence plane
// starts at 0.
#pragma once

#include "imgbuf/img_buf_p3.h"

inline constexpr int kMaxCandidates = 12;

// Entry range [start, end] clamped to the set's entries.
struct EntryRange {
  int first;
  int last;
};
EntryRange clampEntryRange(int start, int end, int count);

// The 8-bit error-to-weight table: t[e] = trunc(255 exp(-(e / decay)^2)), e = 0..254, and
// t[255] = 0 (an empty entry never weighs).
void fillWeightLut(int (&table)[256], float decay);
// The same table in bytes, for the blends that look weights up with applyLut.
void fillWeightLut(unsigned char (&table)[256], float decay);
// The 16-bit weight: exp(-(e / decay)^2) through knots at 0, 0.15, 0.25, 0.5, 1, 1.25,
// 1.5, 1.75, 2, 2.25, 3 and 5 decays and 131072, linear between them.
float knotWeight(float error, float decay);

// One-plane set, T = unsigned char or short.
template <class T>
class CCandidateSet {
public:
  static constexpr T kEmptyError = sizeof(T) == 1 ? T(255) : T(32767);

  bool computeConfidence;  // the blend also writes the confidence plane
  bool hasSecondError;     // entries carry second errors that the blend weighs by
  int count;               // entries in use, 1..12
  ImgSize blockSize;
  int x, y;                // the block's position in the output plane
  int lutSize = 256;
  int weightLut[256] = {};
  ImgBuf<float, 1> accumulator, weightSum, scratch, scratch2;
  ImgBuf<T, 1> errors[kMaxCandidates];
  ImgBuf<T, 1> values[kMaxCandidates];
  ImgBuf<T, 1> secondErrors[kMaxCandidates];
  ImgBuf<T, 1> work;
  ImgBuf<unsigned char, 1> mask;
  ImgBuf<T, 1> confidence;  // mean candidate weight of the last blend

  // Allocates every plane at width x height (none for a zero area), in the record's
  // order; the members release in the reverse order. A count outside 1..12 throws
  // std::invalid_argument; MemoryException leaves nothing allocated.
  CCandidateSet(int width, int height, int x, int y, int count, bool hasSecondError, bool computeConfidence);

  // Per pixel, (error, value, second error) into the sorted run lo..hi.
  void insert(const ImgBuf<T, 1>& error, const ImgBuf<T, 1>& value, const ImgBuf<T, 1>* secondError, int lo, int hi);
  // The same with the candidate's planes read from row fromRow on (planes made over more
  // rows than the block).
  void insertFromRow(const ImgBuf<T, 1>& error, const ImgBuf<T, 1>& value, const ImgBuf<T, 1>* secondError,
                     int fromRow, int lo, int hi);
  // Entries start..end (clamped) held between lower and upper (upper applied first).
  void clampRange(const ImgBuf<T, 1>& lower, const ImgBuf<T, 1>& upper, int start, int end);
  // Output block at (x, y) = weighted mean of its own value (weight ownWeight, 255 x
  // ownWeight for 8 bits) and of entries start..end; bias (may be null) is subtracted
  // from the weighing errors first. Where every weight is 0 the output keeps its value.
  void blendWeighted(float decay, float ownWeight, ImgBuf<T, 1>& output, const ImgBuf<T, 1>* bias, int start, int end);
};

// Three-plane set of 8-bit values.
class CCandidateSetP3 {
public:
  using U8 = unsigned char;

  bool computeConfidence;
  bool hasSecondError;
  int count;
  ImgSize blockSize;
  int x, y;
  int lutSize = 256;
  int weightLut[256] = {};
  ImgBufP3<float> accumulator;
  ImgBuf<float, 1> weightSum, scratch, spare;
  ImgBuf<U8, 1> errors[kMaxCandidates];
  ImgBufP3<U8> values[kMaxCandidates];
  ImgBuf<U8, 1> secondErrors[kMaxCandidates];
  ImgBuf<U8, 1> work, work2;
  ImgBuf<U8, 1> confidence;

  // As the one-plane set's constructor.
  CCandidateSetP3(int width, int height, int x, int y, int count, bool hasSecondError, bool computeConfidence);

  void insert(const ImgBuf<U8, 1>& error, const ImgBufP3<U8>& value, const ImgBuf<U8, 1>* secondError, int lo, int hi);
  void insertFromRow(const ImgBuf<U8, 1>& error, const ImgBufP3<U8>& value, const ImgBuf<U8, 1>* secondError,
                     int fromRow, int lo, int hi);
  // Plane 0 compares; where it is out of range all three planes take the bound's.
  void clampRange(const ImgBufP3<U8>& lower, const ImgBufP3<U8>& upper, int start, int end);
  void blendWeighted(float decay, float ownWeight, ImgBufP3<U8>& output, const ImgBuf<U8, 1>* bias, int start, int end);
};
