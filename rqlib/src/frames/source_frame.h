// CFrameYUVfromARGB<T>: a source frame, whose content for a time is the caller's
// four-channel picture read through the source callback and turned into YCbCr planes.
#pragma once

#include <cstdint>

#include "frames/frame_planes.h"
#include "frames/rez_settings.h"

template <class T>
class CFrameYUVfromARGB : public CFrameP<T> {
public:
  RezFrameSourceFn sourceFn = nullptr;
  void* user = nullptr;             // the caller's pointer, handed back to sourceFn
  int32_t chromaMedianLevel = 0;    // 0 none, 1..3 median sizes
  int32_t chromaPerField = 0;       // non-zero: the chroma median runs on each field apart

  using CFrameP<T>::CFrameP;
};
