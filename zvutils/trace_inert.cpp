// Inert trace back-end (see trace.h): every entry answers as a trace that is switched
// off. Only the mask is kept, so that resetTraceMask has the effect it promises.
#include "zvutils/trace.h"

namespace {
int g_traceMask = 0;
}

int setTrace(int, const char*) { return 0; }
int getTraceMask() { return 0; }
int resetTraceMask() {
  g_traceMask = 0;
  return 1;
}
int dllTraceText(const char*, const char*) { return 0; }
int dllTraceInt(const char*, int) { return 0; }
int dllTracePtr(const char*, const void*) { return 0; }
int dllTracePGM(const void*, int, int, int, int, int) { return 0; }
int dllTracePPM(const void*, int, int, int, int, int, int) { return 0; }
int onProcessDetach() { return 1; }
int dllTraceOpen() { return 0; }
int dllTraceClose() { return 0; }
int dllTraceFlush() { return 0; }
int dllTraceCounter() { return 0; }
