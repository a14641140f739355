// CFrameDIP<T>: a deinterlaced frame, computed from the fields of five source frames
// under the engine's deinterlacing settings.
#pragma once

#include "frames/frame_planes.h"
#include "frames/rez_settings.h"

template <class T>
class CFrameDIP : public CFrameP<T> {
public:
  const RezDIParams* params = nullptr; // the engine's record, not owned
  RezProgressFn progressFn = nullptr;
  void* user = nullptr;

  using CFrameP<T>::CFrameP;
};
