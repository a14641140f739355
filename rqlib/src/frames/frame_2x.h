// CFrame2XP<T>: a frame twice the size of its sources, computed from a window of seven
// source frames by 2x super-resolution under the engine's settings. The luma is doubled
// tile by tile (each tile with 38 samples of context through the 2x tile core, tiles in
// parallel, the progress callback polled once per tile), then optionally edge-enhanced;
// the chroma is doubled by rounded means from the centre's planes, or from their
// per-sample median over three or five frames.
#pragma once

#include "frames/frame_planes.h"
#include "frames/rez_settings.h"

// The 2x result of the tileWidth x tileHeight tile at (x, y) of seven source luma planes
// (clipped to the first's size) written at (2x, 2y) of output. Returns 1; 0 when count is
// not 7 or the tile lies outside the frame (nothing written). Allocations: MemoryException.
template <class T>
int upscale2xTile(const ImgBuf<T, 1>* const* sources, int count, int x, int y, int tileWidth, int tileHeight,
                  ImgBuf<T, 1>* output, const float sigma[4], float amount, const float ownWeight[4],
                  const int keep[2], const float balance[4]);

template <class T>
class CFrame2XP : public CFrameP<T> {
public:
  unsigned char withChroma = 1;       // build the output chroma too
  const Rez2XParams* params = nullptr; // the engine's record, not owned
  RezProgressFn progressFn = nullptr;
  void* user = nullptr;

  using CFrameP<T>::CFrameP;

  // 0 (also when the centre source has no content: the time becomes TIME_NONE and nothing
  // is written), REZ_2X_DEPEND_COUNT (the rule does not ask for 7 sources; nothing
  // written), REZ_INVALID_HANDLE (no settings or a source of another kind),
  // REZ_BAD_CHROMA_MODE (after the luma; chroma untouched) or the non-zero answer of the
  // progress callback that stopped the tiles (a missing callback means go on). A source
  // without content besides the centre switches temporal candidates off; chroma modes 1
  // and 2 then fall back to the centre's chroma when the median needs it. An exception of a
  // tile skips the remaining tiles and passes on after the loop.
  int computeFrame() override;
};

extern template class CFrame2XP<unsigned char>;
extern template class CFrame2XP<short>;
