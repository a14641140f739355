// The edge-smoothing engine library, its exports and the free callback of its jobs.
#include "frontends/glemo/glemo_binding.h"

#include "plugin/trace/zvtrace.h"

namespace glemo {

ZvEngineSpec edgeSmoothingEngineSpec() {
  ZvEngineSpec spec;
  spec.baseName = QStringLiteral("zviglemo30");
  spec.exports = {QStringLiteral("zvGlemoRGB2"), QStringLiteral("PSImageICC2QImage")};
  return spec;
}

void glemoMemFreeProc(void* block, void* user) {
  TracePtr("ZQ-memFreeProc, free buffer_p", block);
  memFreeProc(block, user);
}

}  // namespace glemo
