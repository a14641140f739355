// Library load sequence and the set-up entry points shared by the engine libraries.
#include "zvutils/library_entry.h"

#include "platform/ipp/ipp_cpu.h"
#include "platform/ipp/ipp_init.h"
#include "zvutils/memory_budget.h"
#include "zvutils/progress.h"
#include "zvutils/trace.h"

namespace zv {

void libraryAttach(const BaseRevision& revision, void (*prepareEnvironment)() noexcept) noexcept {
  holdThreadHeapsUnderLimit();
  setTrace(0, nullptr);
  resetTraceMask();
  if (prepareEnvironment) prepareEnvironment();
  progressReset();
  dllTraceInt("ippStaticInit", int(ippGetCpuType()));
  dllTraceInt("ippStaticInit", int(ippStaticInit()));
  // Switching this thread's denormal handling on cannot fail, and loading goes on
  // regardless: nothing may be thrown out of the library's entry.
  (void)ippSetFlushToZero(1, nullptr);
  (void)ippSetDenormAreZeros(1);
  installBaseRevision(revision);
}

void libraryDetach() noexcept { onProcessDetach(); }

int setupLib(int mask, const char* folder) noexcept {
  if (mask < 0) return 0;
  return setTrace(mask, folder);
}

int debugTrace(int mask, const char* folder) noexcept { return setTrace(mask, folder); }

}  // namespace zv
