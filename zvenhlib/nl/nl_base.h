// CNLBase: the block walk shared by the non-local-means block filters.
// It slides reference patches over a plane, and for each one computes the squared
// distance to every patch of a surrounding search window, summed over one to three
// matching planes: ||P - Q||^2 = sum P^2 + sum Q^2 - 2 sum PQ, the energies from
// integral images of the squared planes and the cross term for all window positions
// at once from one FFT correlation. The integral images are held in double: in float
// their corners grow with the plane (about 1e6 on a few megapixels, a step of 0.06),
// and the box sums taken from them would swamp the distances of close matches. A subclass decides what is done with each patch
// (TFdoABlock). The walk runs over chunks of contiguous row bands laid out by the plane's
// geometry; chunks of one parity write disjoint rows and run at once, so the result
// does not depend on the thread count.
#pragma once

#include <memory>

#include "zvenhlib/nl/fftw_support.h"
#include "zvutils/img.h"

namespace zv {
class ExceptionCarrier;
}

class CNLBase {
public:
  static constexpr int kMaxMatchChannels = 3;
  // Most chunks of one walk: up to four of one parity run at once.
  static constexpr int kMaxChunks = 8;
  // Result for a refused call (bad counts or geometry).
  static constexpr int kRefused = 4;

  // 8 x 8 patches, step 3, 32 x 32 window.
  CNLBase();
  // Square patch and window; the step is int(patch / 3.0 + 0.5) (8 -> 3, 12 -> 4, 16 -> 5).
  CNLBase(int patch, int window);
  virtual ~CNLBase();
  CNLBase(const CNLBase&) = delete;
  CNLBase& operator=(const CNLBase&) = delete;

  // Patch 8 x 8, step 3, window 32 x 32; releases the integral images. The window
  // plans are rebuilt when the window size changes (they must always fit it).
  int resetDefaults();

  // The block walk over match[0]'s region; 0 when done, kRefused when n is outside
  // 1..3, a plane is missing or of another size, or the geometry is unusable (see
  // checkGeometry). Exceptions thrown on the walk's threads are carried out and
  // rethrown here after every chunk has stopped.
  int proc(GIMG<float>* const* match, int n);
  // Fills the integral images of the squared planes (allocSSI first); 0, or kRefused.
  int computeSSI(GIMG<float>* const* match, int n);
  // (Re)allocates the integral images: nothing for n outside 1..3; all replaced when n
  // differs from matchChannels; otherwise missing ones or ones of another size.
  void allocSSI(int width, int height, int n);

  // 0 when a width x height plane can be walked with the current fields, else
  // kRefused: patch and step at least 1, window at least patch + step (so every
  // reference patch lies in its own window), window and patch as planned at
  // construction, and the plane at least as large as the window.
  int checkGeometry(int width, int height) const;

  // Chunks of the walk over a plane of `height` rows: the most (up to kMaxChunks) for
  // which chunks c and c + 2 write no common row; at most 2 when no such layout exists.
  int chunkCount(int height) const;
  // Top row of the search window of band b.
  int windowTop(int b, int height) const;

  // Sum of squares of match plane c over the patch with top-left corner (x0, y0).
  double boxSum(int c, int x0, int y0) const;
  const GIMG<double>* integralImage(int c) const { return ssi[c].get(); }

  // Geometry (callers may overwrite the steps before proc).
  int patchWidth, patchHeight;
  int stepX, stepY;
  int windowWidth, windowHeight;

  int ssiWidth = 0, ssiHeight = 0;
  int matchChannels = 0;

  // FFT size (the window size) and floats per row of an in-place FFT buffer.
  int fftCols = 0, fftRows = 0, paddedCols = 0;

protected:
  // Per-chunk scratch of the walk: the distance map, and per matching plane an energy
  // image and the window and patch spectra.
  struct SlotScratch {
    SlotScratch(const CNLBase& base, int n);
    std::unique_ptr<GIMG<float>> distances;
    std::unique_ptr<GIMG<float>> energy[kMaxMatchChannels];
    zv::nl::FftwBuffer windowSpectrum[kMaxMatchChannels];
    zv::nl::FftwBuffer patchSpectrum[kMaxMatchChannels];
  };

  // One workspace per chunk; TFdoABlock receives the chunk's own.
  virtual void* newWorkspace() = 0;
  // Filters the patch at (refX, refY) given the window at (winX, winY) and its distance
  // map: sample (u, v) is the distance to the patch at (winX + u, winY + v), meaningful
  // for u <= windowWidth - patchWidth, v <= windowHeight - patchHeight (refEnergy
  // elsewhere). The map may be overwritten. The result is not examined.
  virtual int TFdoABlock(void* workspace, int refX, int refY, int winX, int winY, float refEnergy,
                         GIMG<float>& distances) = 0;
  // Releases a workspace; may throw (after releasing) when it finds damage.
  virtual void freeWorkspace(void* workspace) = 0;

  // Energies of every candidate patch of the window at (winX, winY) and the window
  // spectra, per matching plane.
  void prepareWindow(GIMG<float>* const* match, int n, int winX, int winY, SlotScratch& s) const;
  // Distance map of the patch at (refX, refY) against the prepared window into
  // s.distances; returns the patch's sum of squares over all matching planes.
  float blockDistance(GIMG<float>* const* match, int n, int refX, int refY, SlotScratch& s) const;

  // Patch size the object (and its subclass's plans) was built for.
  int plannedPatchWidth() const { return plannedPatchWidth_; }
  int plannedPatchHeight() const { return plannedPatchHeight_; }

private:
  void makePlans();
  void walkSlot(int slot, int bandsPerSlot, GIMG<float>* const* match, int n,
                zv::ExceptionCarrier& carrier);

  std::unique_ptr<GIMG<double>> ssi[kMaxMatchChannels];
  zv::nl::FftwPlan planForward_, planInverse_;
  int plannedPatchWidth_ = 0, plannedPatchHeight_ = 0;
};
