// The masking program's engine binding on the framework's holder: the masking library with
// its six mask exports, the state every engine call of the program shares (whether a mask
// was ever computed, the compute quality, the hardness levels) and the alpha computation
// over a region with its progress reports.
#pragma once

#include <QImage>
#include <QRect>

#include "rqdll/src/matuk/zvimatuk20.h"
#include "ui/zv_improc.h"

namespace matuk {

// The masking library and its exports in the order they are resolved, each with the text
// thrown when it is missing.
ZvEngineSpec maskingEngineSpec();

// What the binding needs of the window that shows the progress.
class ProgressDisplay {
public:
  virtual ~ProgressDisplay() = default;
  // done == total hides the bar.
  virtual void showProgress(int done, int total) = 0;
};

// The engine's progress callback: user is a ProgressDisplay (or null); never asks to stop.
int progressProc(int done, int total, void* user);

class ZvImProc : public ::ZvImProc {
public:
  // Loads the library and resolves the six exports; throws ZvTextError when one is missing.
  explicit ZvImProc(const ZvEngineSpec& spec = maskingEngineSpec());

  unsigned char computed = 0;     // set by the first successful computation, never cleared
  unsigned char highQuality = 0;  // compute quality handed to the engine
  unsigned char keepLevel = 255;  // mask values at or above it are fully kept
  unsigned char cutLevel = 0;     // at or below it fully cut

  decltype(&::zvMaskBBox) zvMaskBBox = nullptr;
  decltype(&::zvKeepCutToAlpha) zvKeepCutToAlpha = nullptr;
  decltype(&::zvFloodFillAlpha) zvFloodFillAlpha = nullptr;
  decltype(&::zvDrawLine8u) zvDrawLine8u = nullptr;
  decltype(&::zvShowImageAlpha) zvShowImageAlpha = nullptr;
  decltype(&::zvScaleAlpha) zvScaleAlpha = nullptr;

  // Computes the alpha of `region` (clipped to the mask) in place in the mask; `local`
  // takes a fixed band of 4 pixels around it along. 0 computed (or an empty region: no
  // engine call), 3 nothing to compute (too few KEEP or CUT pixels), 4 not enough memory
  // for the solve, 1 the engine failed otherwise.
  int computeAlpha(const QRect& region, QImage& colour, QImage& mask, ProgressDisplay* window, bool local);

  static constexpr int kComputed = 0, kEngineError = 1, kNothingToCompute = 3, kOutOfMemory = 4;
};

// The results of the mask editing exports checked: an engine failure inside (answered as
// its code - 1000) is thrown as that code (-1000 for any other failure), as the program's
// engine failures are; other results pass through.
int checkedEngineResult(int result);

}  // namespace matuk
