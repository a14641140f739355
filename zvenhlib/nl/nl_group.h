// Pieces shared by the two patch-group filters: the separable Hamming window, the
// excluded square in a distance map and the greedy match, moving patches between
// planes and a group buffer, and protecting read planes that are also written.
#pragma once

#include <memory>
#include <vector>

#include "zvenhlib/nl/fftw_support.h"
#include "zvutils/img.h"

namespace zv::nl {

// Forward and inverse group transforms for each depth depths[i] (i < count) of
// patchWidth x patchHeight patches of patchFloats floats, planned on one scratch
// buffer of 32 patches. Throws ERR_FFT_ALLOC without the buffer, ERR_FFT_PLAN when a
// plan cannot be made.
void makeGroupPlans(const int* depths, int count, int patchWidth, int patchHeight, int patchFloats,
                    FftwPlan* forward, FftwPlan* inverse);

// patch x patch image h(x) h(y) with the Hamming window h of length `patch` (>= 2):
// ones, each row times h, transposed in place, each row times h again.
std::unique_ptr<GIMG<float>> makeHammingWindow(int patch);

// Writes 1e20 over rows v - ey .. v + ey and columns u - ex .. u + ex of the distance
// map, clipped to the map, so that the square can no longer be picked.
void excludeSquare(GIMG<float>& distances, int u, int v, int ex, int ey);

// The greedy match over the distance map of a search window at (winX, winY), into
// group entries x, y, d. startGroup makes the reference (refX, refY) entry 0 at
// distance 0; takeClosestMatch makes the closest candidate left (within searchSize)
// entry k and returns its distance. Each pick excludes the square around it.
void startGroup(GIMG<float>& distances, int refX, int refY, int winX, int winY, int ex, int ey,
                int* x, int* y, float* d);
float takeClosestMatch(GIMG<float>& distances, IppiSize searchSize, int winX, int winY, int ex,
                       int ey, int k, int* x, int* y, float* d);

// Copies n patches at (x[k], y[k]) of src into group slots k * patchFloats, rows
// paddedCols floats apart.
void loadPatches(const GIMG<float>& src, const int* x, const int* y, int n, int patchWidth,
                 int patchHeight, int paddedCols, int patchFloats, float* group);

// Multiplies every patch of the group by window (patchWidth x patchHeight) times scale.
void windowPatches(float* group, int n, const float* window, float scale, int patchWidth,
                   int patchHeight, int paddedCols, int patchFloats);

// Adds patch k of the group into dst at (x[k], y[k]), for k < n. The caller holds the
// output lock.
void addPatches(GIMG<float>& dst, const float* group, const int* x, const int* y, int n,
                int patchWidth, int patchHeight, int paddedCols, int patchFloats);
// Adds the window into dst at (x[k], y[k]), for k < n. The caller holds the lock.
void addWindow(GIMG<float>& dst, const float* window, const int* x, const int* y, int n,
               int patchWidth, int patchHeight);

// True when the regions of two planes share memory.
bool regionsOverlap(const GIMG<float>& a, const GIMG<float>& b);

// Replaces read planes that overlap an output by private copies for one filter call,
// so that accumulating into an output never changes what later patches read.
class ReadPlaneGuard {
public:
  ReadPlaneGuard(GIMG<float>* const* outputs, int outputCount)
      : outputs_(outputs), outputCount_(outputCount) {}
  // The plane itself, or a private copy of its region when an output overlaps it.
  GIMG<float>* stable(GIMG<float>* plane);

private:
  GIMG<float>* const* outputs_;
  int outputCount_;
  std::vector<std::pair<GIMG<float>*, std::unique_ptr<GIMG<float>>>> copies_;
};

}  // namespace zv::nl
