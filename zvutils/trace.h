// Trace entry points of the engine libraries. In this back-end they are inert, so that
// exports and the load routine can call them unconditionally; the results are those of
// a trace that is switched off.
#pragma once

int setTrace(int mask, const char* folder);            // 0
int getTraceMask();                                    // 0
int resetTraceMask();                                  // 1; the trace mask becomes 0
int dllTraceText(const char* label, const char* text); // 0
int dllTraceInt(const char* label, int value);         // 0
int dllTracePtr(const char* label, const void* pointer);  // 0
int dllTracePGM(const void* data, int width, int height, int rowBytes, int pixelStep,
                int sampleType);                       // 0
int dllTracePPM(const void* data, int width, int height, int rowBytes, int pixelStep,
                int swapOrder, int sampleType);        // 0
int onProcessDetach();                                 // 1; called when the library is unloaded
// Entries without arguments that nothing calls; each answers 0.
int dllTraceOpen();
int dllTraceClose();
int dllTraceFlush();
int dllTraceCounter();
