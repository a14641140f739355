// Test support of the detail exports' tests: the program's decomposition settings, host
// picture records, engine creation, and a synthetic picture.
#pragma once

#include "rqdll/src/finora/finora_live_engines.h"
#include "tests/support/host_picture.h"

namespace finoratest {

// Turns a HostPicture into an engine: create wraps the picture through recordOf and hands it to
// zvFinoraCreate with the three-element settings below, while gradient supplies a repeatable
// picture computed from the coordinates alone.
inline const float kLambda[3] = {0.1f, 0.6f, 3.2f};
inline const float kAlpha[3] = {1.2f, 1.2f, 1.2f};
inline const float kOverlap[3] = {0.1f, 0.17f, 0.3f};
inline const float kZero3[3] = {0.0f, 0.0f, 0.0f};

// The record borrows the picture's bytes instead of copying them, so the picture must outlive the
// record. The const_cast is needed because the record's data pointer is not const.
inline PSImage recordOf(const HostPicture& p) {
  return PSImage{p.type, 0, const_cast<unsigned char*>(p.bytes.data()), p.rowBytes, p.width, p.height, 0};
}

inline FinoraEngine* create(const HostPicture& p, int* status, const EngineCallbacks* cb = nullptr,
                            int block = 384) {
  const PSImage img = recordOf(p);
  return zvFinoraCreate(cb, &img, 0, kLambda, kAlpha, block, kOverlap, status);
}

inline HostPicture gradient(int type, int w, int h) {
  HostPicture p(type, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      p.set(x, y, 0, (x * 7 + y) % (p.maxValue() + 1));
      p.set(x, y, 1, (x * y + 13) % (p.maxValue() + 1));
      p.set(x, y, 2, (y * 5) % (p.maxValue() + 1));
    }
  return p;
}

}  // namespace finoratest
