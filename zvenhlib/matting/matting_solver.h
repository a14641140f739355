// Closed-form alpha matting over 3x3 windows: from a tri-map (or a known mask and the
// current mask values) and three 8-bit colour planes, the matting Laplacian restricted to
// the band around the pixels to compute, with the known pixels as soft constraints of
// weight 255, solved as one sparse symmetric positive definite system:
//   (L + K) x = K v / 255,   alpha = clamp(255 x, 0, 255).
// The band is every pixel within Chebyshev distance 2 of a pixel to compute (windows are
// centred on interior pixels only); its pixels, known or not, are the unknowns, numbered
// in row-major pixel order. A known-mask byte counts as known wherever it is not 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "zvutils/img.h"

class MattingSolver {
public:
  std::unique_ptr<float[]> values;          // window affinities, upper triangle incl. diagonal (COO)
  std::unique_ptr<float[]> diagSum;         // width x height: the degree of every pixel
  std::unique_ptr<int[]> rowPixel;          // COO row of each entry (a pixel index)
  std::vector<std::int64_t> centreRowEntry; // first COO entry of the windows centred on each row (height + 1)
  std::unique_ptr<int[]> colPixel;          // COO column of each entry (>= the row)
  std::unique_ptr<int[]> pixelToUnknown;    // width x height: system index of a band pixel
  std::unique_ptr<unsigned char[]> knownValue;   // n: 255 known (the constraint weight) or 0
  std::unique_ptr<unsigned char[]> targetValue;  // n: the pixel's value in the tri-map or mask
  // 1 direct factorisation, 0 conjugate gradients; 2 the direct factorisation on a thread
  // of its own with the conjugate gradients alongside on the calling thread (one thread
  // fewer), whose answer stands when the factorisation fails (a large system, two threads
  // or more and memory for both systems; else as 1).
  unsigned char useDirect = 1;
  std::unique_ptr<float[]> solution;        // n: right-hand side, solution, then alpha 0..255
  double epsilon = 1e-7;                    // regulariser of the window colour covariance
  unsigned char lowLevel = 0;               // tri-map level the rescale maps to 0
  unsigned char highLevel = 255;            // tri-map level the rescale maps to 255
  float postFilter = 0.0f;                  // sharpening strength; sharpens only above 0.2

  // Sizes of the last solve, for callers and tests.
  std::int64_t unknownCount = 0;            // n, the band pixels
  std::int64_t entryRoom = 0;               // COO entries allocated by the Laplacian builder
  double laplacianSeconds = 0.0;            // wall time of the last Laplacian build
  double assemblySeconds = 0.0;             // of the last assembly (sort, merge, rows)
  double solveSeconds = 0.0;                // of the last solve

  // Test seam: when set, sees the compressed rows (one-based upper triangle) and the
  // right-hand side right before the solve; exactly one of the value arrays is not null.
  std::function<void(std::int64_t n, const int* rowStart, const int* columns, const float* valuesF,
                     const double* valuesD)>
      systemObserver;

  MattingSolver() = default;
  ~MattingSolver() = default;
  MattingSolver(const MattingSolver&) = delete;
  MattingSolver& operator=(const MattingSolver&) = delete;

  // ---- the system (one solve: growBand on a copy of the known mask, buildLaplacian,
  // assembleAndSolve) ----

  // One 3x3 erosion (minimum) of the mask's ROI in place, edges replicated.
  static void growBand(GIMG<unsigned char>& mask);
  // The window affinities of every interior pixel whose band-centre byte is 0, from three
  // colour planes sharing one row step. 0 built, 4 when no window is to be processed.
  // Throws ERR_MATTING_ALLOC (130) after releasing every array when memory is missing.
  int buildLaplacian(const GIMG<unsigned char>& bandCentre, const unsigned char* const planes[3], int planeStep,
                     std::int64_t& entryCount);
  // Sorts and merges the entries, erodes the band-centre mask to the band, indexes the
  // band, builds the compressed rows and solves; leaves alpha 0..255 in `solution`.
  void assembleAndSolve(int width, int height, std::int64_t entryCount, const GIMG<unsigned char>& known,
                        GIMG<unsigned char>& bandCentre, const GIMG<unsigned char>& target);

  // ---- entry points ----

  // One-pass entry: solves the tri-map in place (levels rescaled first, known = exactly 0
  // or 255), sharpens when postFilter > 0.2. Always 0.
  int solve(const unsigned char* const planes[3], int planeStep, int width, int height, unsigned char* trimap,
            int trimapStep);
  // Region entry: every pixel whose known byte is 0 receives its alpha in `mask`. 0
  // solved, 4 nothing to solve (also for a missing buffer or a side below 3).
  int solveTile(const unsigned char* const planes[3], int planeStep, int width, int height, const unsigned char* known,
                int knownStep, unsigned char* mask, int maskStep);
  // The core of the one-pass entry, in place on the tri-map image: 0 solved, 2 size
  // outside 10 .. 25,000,000 pixels, 4 nothing to solve.
  int computeAlpha(const unsigned char* const planes[3], int planeStep, int width, int height,
                   GIMG<unsigned char>& trimap);
  // Post step of the one-pass entry: G + (a - G) E / 64 with G the 5x5 Gaussian of the
  // alpha and E the gain that falls from about 4 (flat) to 1 (range 255).
  void sharpenAlpha(GIMG<unsigned char>& alpha) const;

  // ---- sisters of the live routines (no caller in the engines) ----

  // buildLaplacian over one interleaved RGB image (3 bytes a pixel); room for 81 entries
  // a window.
  int buildLaplacianRGB(const GIMG<unsigned char>& bandCentre, const unsigned char* rgb, int rgbStep,
                        std::int64_t& entryCount);
  // buildLaplacian over three float planes (rows stepped with the first plane's step),
  // samples taken as they are; room for 81 entries a window.
  int buildLaplacianFloat(const GIMG<unsigned char>& bandCentre, const GIMG<float>* const planes[3],
                          std::int64_t& entryCount);
  // computeAlpha over float planes: only the upper size bound (2 above 25,000,000 pixels).
  int computeAlphaFloat(const GIMG<float>* const planes[3], int width, int height, GIMG<unsigned char>& trimap);

  // Releases every array.
  void releaseAll() noexcept;

  static constexpr std::int64_t kMinPixels = 10;
  static constexpr std::int64_t kMaxPixels = 25000000;
};

// Known mask of a tri-map: with `rescaled` the levels are rescaled first and the known
// pixels are those at 0 or 255; without, those at or below lowLevel or at or above
// highLevel of the unscaled tri-map. 255 known, 0 to compute.
void buildKnownMask(GIMG<unsigned char>& trimap, GIMG<unsigned char>& known, unsigned char lowLevel,
                    unsigned char highLevel, bool rescaled);
// The level rescale in place: v - low (saturating), times m = min(255, 16320 / (high -
// low)) scaled by 2^6. Only when 0 < high - low < 255; otherwise nothing changes.
void rescaleLevels(GIMG<unsigned char>& trimap, unsigned char lowLevel, unsigned char highLevel);
// Walks the band in row-major order: every band pixel takes the next solution value,
// written (truncated) only where its known byte is 0.
void writeBackAlpha(const float* solution, const GIMG<unsigned char>& band, const GIMG<unsigned char>& known,
                    GIMG<unsigned char>& out);
