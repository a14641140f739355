// One call of the loaded edge-smoothing export with the program's argument list, for the
// tests of the engine library: the settings (the program's defaults with four cleaning
// passes) and the job around two host pictures.
#pragma once

#include <dlfcn.h>

#include "rqdll/src/glemo/zviglemo30.h"
#include "tests/support/engine_library.h"
#include "tests/support/host_picture.h"
#include "zvutils/host_formats.h"

namespace zvtest::glemo {

using GlemoFn = decltype(&zvGlemoRGB2);

struct Settings {
  int mode = 1, passes = 4;
  float thresholds[3] = {0.05f, 0.05f, 0.05f};
  float radius = 8.0f;
  float weights[3] = {1, 1, 1};
  float edgeRadius = 1.5f, edgeSharpness = 1.0f;
  int accent = 0;
  float edgeEps = 0.025f, texture = 0.0f, textureExponent = 1.0f, textureSize = 2.0f;
};

inline PSJob jobFor(const HostPicture& src, HostPicture& dst, int decimation = 1) {
  return psJobFor(src, dst, decimation);
}

inline int call(GlemoFn smooth, PSJob& job, const Settings& s) {
  return smooth(&job, s.mode, s.passes, s.thresholds, s.radius, s.weights, s.edgeRadius, s.edgeSharpness, s.accent,
                s.edgeEps, s.texture, s.textureExponent, s.textureSize);
}

}  // namespace zvtest::glemo
