// The free callback of the edge-smoothing engine's jobs.
#include "frontends/glemo/glemo_binding.h"

#include "plugin/trace/zvtrace.h"

namespace glemo {

void glemoMemFreeProc(void* block, void* user) {
  TracePtr("ZQ-memFreeProc, free buffer_p", block);
  memFreeProc(block, user);
}

}  // namespace glemo
