// The masking engine library as the tests load it: from the build's output folder only,
// never through the loader's search path, so a stray copy elsewhere is never picked up.
#pragma once

#include <QString>

#include "frontends/matuk/matuk_binding.h"

namespace matuktest {

inline ZvEngineSpec realEngine() {
  ZvEngineSpec spec = matuk::maskingEngineSpec();
  spec.searchFolders = {QStringLiteral(ZV_MASK_ENGINE_DIR)};
  spec.useLoaderPath = false;
  return spec;
}

// One holder for the process, as the program has.
inline matuk::ZvImProc& engine() {
  static matuk::ZvImProc proc(realEngine());
  return proc;
}

}  // namespace matuktest
