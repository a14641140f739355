// Diagnostic trace log. When the environment variable ZVTRACE exists, each call
// appends one line to "zvtrace.txt" in the user's documents folder, opening and
// closing the file every time so that lines survive a crash and the shim and its
// program can write to the same file one after the other. Without ZVTRACE nothing
// is touched. The library zvtrace_off offers the same calls doing nothing.
#pragma once

// Starts a new file (truncating it) with the session header and system facts.
void TraceNewSession(const char* text);
// "%s - %d"
void TraceInt(const char* text, int value);
// "%s - %s"
void TraceText(const char* text, const char* value);
// "%s - %p"
void TracePtr(const char* text, const void* value);
// "%s - %e"
void TraceDouble(const char* text, double value);

namespace zvtrace {
// Full path of the trace file, or empty when the documents folder is unavailable.
const char* fileName();
}  // namespace zvtrace
