// CFrame2XP<T>: a frame twice the size of its sources, computed from a window of seven
// source frames by 2x super-resolution under the engine's settings.
#pragma once

#include "frames/frame_planes.h"
#include "frames/rez_settings.h"

template <class T>
class CFrame2XP : public CFrameP<T> {
public:
  unsigned char withChroma = 1;       // build the output chroma too
  const Rez2XParams* params = nullptr; // the engine's record, not owned
  RezProgressFn progressFn = nullptr;
  void* user = nullptr;

  using CFrameP<T>::CFrameP;
};
