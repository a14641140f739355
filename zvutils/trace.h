// Trace entry points of the engine libraries, with two back-ends: the inert one
// (trace_inert.cpp: every entry answers as a trace that is switched off) and the log of
// the masking library (trace_log.cpp). A program or engine library links exactly one:
// the log when its target sets the property ZV_TRACE_LOG (zvutils/CMakeLists.txt).
#pragma once

// Mask bit 0 (1): text entries; bit 1 (2): image dumps; other bits are kept and returned.
// Stores the mask, takes `folder` when given (the log then lives in "<folder>/zvtrace_log.txt"),
// and with bit 0 writes two entries (its log path, its mask): 1 when both were written, else 0.
// A folder too long for the log path or the dump names is refused (nothing changes, 0).
int setTrace(int mask, const char* folder);
int getTraceMask();
int resetTraceMask();                                  // 1; the trace mask becomes 0
// With bit 0, one numbered entry each: 1 when written, else 0.
int dllTraceText(const char* label, const char* text);
int dllTraceInt(const char* label, int value);
int dllTracePtr(const char* label, const void* pointer);
// With bit 1, one numbered binary dump (grey / three channels) of 8-bit samples
// (sampleType 1) or 16-bit host samples shifted down by 7; pixelStep counts samples.
// 1 when written, 0 when the dumps are off or the file cannot be created; throws
// ERR_TRACE_BUFFER (404) when its row buffer cannot be had.
int dllTracePGM(const void* data, int width, int height, int rowBytes, int pixelStep,
                int sampleType);
int dllTracePPM(const void* data, int width, int height, int rowBytes, int pixelStep,
                int swapOrder, int sampleType);
int onProcessDetach();                                 // 1; called when the library is unloaded
// Entries without arguments that nothing calls; each answers 0 (the log's counter: the
// number the next entry gets).
int dllTraceOpen();
int dllTraceClose();
int dllTraceFlush();
int dllTraceCounter();
