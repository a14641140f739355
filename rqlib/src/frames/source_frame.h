// CFrameYUVfromARGB<T>: a source frame, whose content for a time is the caller's
// four-channel picture read through the source callback and turned into YCbCr planes,
// the chroma optionally smoothed by a median (on whole frames or on each field).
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

  // Reads the picture for the frame's time: 0; REZ_NO_SOURCE_FN without a callback;
  // REZ_NO_FRAME, REZ_SOURCE_REFUSED or REZ_SOURCE_FAILED for the callback's answers 9901,
  // 517 or any other non-zero value; REZ_BAD_FORMAT for an answer 0 whose format is not 1
  // or 2 (the format starts at 0). The planes change only on success. MemoryException
  // when the picture buffer or a work image cannot be allocated.
  int computeFrame() override;

  // Median of plane p in place: level 1 the 3 x 3 cross, 2 the 5 x 5 cross, 3 the 7 x 7
  // square, leaving a border of `level` rows and columns (per field: of field rows, so
  // rows of the two parities never mix). 0 (level 0: nothing done; a plane or field too
  // small for the median is left alone); REZ_OUT_OF_RANGE for a plane not in use or a
  // level outside 0..3.
  int medianChroma(int p, int level, int perField);
};

extern template class CFrameYUVfromARGB<unsigned char>;
extern template class CFrameYUVfromARGB<short>;
