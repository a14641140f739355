// Deinterlace core of a field block: the missing lines of the centre field F0 (those half
// way between its rows y and y + 1) from the block of F0 and the co-located blocks of the
// four fields before (F-1 .. F-4) and after it (F+1 .. F+4), fields of odd distance
// having the other parity. The line average of F0 is the spatial estimate; directional
// averages of F0 and motion-compensated samples of the neighbours along a searched
// displacement compete per pixel in a candidate set, ranked by how well they agree with
// the smoothed fields, and are blended with the estimate by their weight errors.
//
// All eleven planes share one size W x H; results come for the block region, the
// (W - 64) x (H - 64) rectangle 32 samples in (the margin the candidates reach into).
#pragma once

#include <functional>

#include "imgbuf/img_buf_p3.h"

// Parameters of one call.
struct DeinterlaceSettings {
  float sigma = 0.f;      // below 0.50001 only the line average; else the blend's width, and
                          // its integer part the allowance added to the directional errors
  float ownWeight = 0.f;  // weight of the spatial estimate (8-bit: a fraction of 255),
                          // floored at 1e-5 so that no pixel divides 0 by 0
  int listSize = 0;       // candidates kept per pixel, 1 .. 6
  float balance = 0.f;    // below 0.95 directional candidates, above 0.05 motion candidates
  bool weightMap = false; // the set's weight map over both outputs' block regions
  // Three planes only: chroma weight (64ths of its value) and the Gaussian widths that
  // smooth the rank errors of directional and motion candidates (above 0.8).
  float chromaWeight = 0.f;
  float dirErrorSigma = 0.f;
  float motionErrorSigma = 0.f;
  // Three planes only: when above 0, the height of the stripes of the block region the
  // call works on one after another in place of its own (every height gives the same
  // outputs).
  int stripeRows = 0;
  // Three planes only: how the stripes run, the caller's work sharing (every item once,
  // any thread, back when all are done; the stripes write apart); null, one after another.
  void (*runItems)(int count, const std::function<void(int)>& item) = nullptr;
};

// The fields of one block: F0, then F-1 .. F-4, then F+1 .. F+4.
template <class Field>
struct FieldBlock {
  const Field* f[9];
  const Field& at(int time) const { return *f[time == 0 ? 0 : time < 0 ? -time : 4 + time]; }
};

// current becomes a copy of F0, missing the lines between F0's rows: everywhere the line
// average of F0 rows y and y + 1 (the last row repeats F0's last row), and inside the block
// region the blend. Returns 1; 0 when the block region is smaller than 2 x 2, the list size
// is outside 1 .. 6 or the fields differ in size (missing a copy of F0). inserted, when
// given, receives the number of candidates the set took. The 8-bit weights and the 16-bit
// ones follow the candidate sets' tables. Allocations: MemoryException.
int deinterlaceCore(const FieldBlock<ImgBuf<unsigned char, 1>>& fields, ImgBuf<unsigned char, 1>& current,
                    ImgBuf<unsigned char, 1>& missing, const DeinterlaceSettings& settings, int* inserted = nullptr);
int deinterlaceCore(const FieldBlock<ImgBuf<short, 1>>& fields, ImgBuf<short, 1>& current, ImgBuf<short, 1>& missing,
                    const DeinterlaceSettings& settings, int* inserted = nullptr);

// Three planes (Y, Cb, Cr): the spatial estimate is the kernel interpolation half way
// down (its outer three rows and columns the line average of F0, as the one-plane forms),
// luma decides, the chroma distances join the weight errors when the chroma weight is
// above 8/64, the whole-row motion search reaches four velocities either side, and the
// weight map goes into the Cr planes.
int deinterlaceCoreP3(const FieldBlock<ImgBufP3<unsigned char>>& fields, ImgBufP3<unsigned char>& current,
                      ImgBufP3<unsigned char>& missing, const DeinterlaceSettings& settings, int* inserted = nullptr);

// The positional forms of the engine: F0, F-1 .. F-4, F+1 .. F+4, outputs, then the scalars.
int deinterlaceCore(const ImgBuf<unsigned char, 1>& f0, const ImgBuf<unsigned char, 1>& fm1,
                    const ImgBuf<unsigned char, 1>& fm2, const ImgBuf<unsigned char, 1>& fm3,
                    const ImgBuf<unsigned char, 1>& fm4, const ImgBuf<unsigned char, 1>& fp1,
                    const ImgBuf<unsigned char, 1>& fp2, const ImgBuf<unsigned char, 1>& fp3,
                    const ImgBuf<unsigned char, 1>& fp4, ImgBuf<unsigned char, 1>& current,
                    ImgBuf<unsigned char, 1>& missing, float sigma, float ownWeight, int listSize, float balance,
                    int weightMap);
int deinterlaceCore(const ImgBuf<short, 1>& f0, const ImgBuf<short, 1>& fm1, const ImgBuf<short, 1>& fm2,
                    const ImgBuf<short, 1>& fm3, const ImgBuf<short, 1>& fm4, const ImgBuf<short, 1>& fp1,
                    const ImgBuf<short, 1>& fp2, const ImgBuf<short, 1>& fp3, const ImgBuf<short, 1>& fp4,
                    ImgBuf<short, 1>& current, ImgBuf<short, 1>& missing, float sigma, float ownWeight, int listSize,
                    float balance, int weightMap);
// errorSigmas: directional then motion (may be null: no smoothing).
int deinterlaceCoreP3(const ImgBufP3<unsigned char>& f0, const ImgBufP3<unsigned char>& fm1,
                      const ImgBufP3<unsigned char>& fm2, const ImgBufP3<unsigned char>& fm3,
                      const ImgBufP3<unsigned char>& fm4, const ImgBufP3<unsigned char>& fp1,
                      const ImgBufP3<unsigned char>& fp2, const ImgBufP3<unsigned char>& fp3,
                      const ImgBufP3<unsigned char>& fp4, ImgBufP3<unsigned char>& current,
                      ImgBufP3<unsigned char>& missing, float sigma, float ownWeight, float chromaWeight,
                      int listSize, float balance, const float* errorSigmas, int weightMap);
