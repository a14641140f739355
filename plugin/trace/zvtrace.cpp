// The trace log: one open-write-close per line, switched on by ZVTRACE.
#include "plugin/trace/zvtrace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/system.h"

namespace {

#ifndef ZV_TRACE_DISABLED
// Writes labelled values to a text file in the documents folder. Each call works out the path
// again, opens the file, writes and closes it, so no handle or state is kept between calls. The
// session call truncates the file and the value calls append to it, so a session has to be started
// before the values that belong to it. With ZV_TRACE_DISABLED defined the calls compile to nothing
// and the file name is empty.
std::string tracePath() {
  std::string folder = zvwin::documentsFolder();
  if (folder.empty()) return {};
  return folder + "/zvtrace.txt";
}

// Opens the file when tracing is on; null otherwise.
std::FILE* openTrace(const char* mode) {
  // Only the variable's presence counts, not its value, and it is looked up anew at each call.
  if (!std::getenv("ZVTRACE")) return nullptr;
  std::string path = tracePath();
  if (path.empty()) return nullptr;
  return std::fopen(path.c_str(), mode);
}

// Passing a null pointer to %s is undefined behaviour, so labels and text values go through this
// first.
const char* safe(const char* text) { return text ? text : "(null)"; }
#endif

}  // namespace

void TraceNewSession(const char* text) {
#ifndef ZV_TRACE_DISABLED
  std::FILE* f = openTrace("w");
  if (!f) return;
  zvwin::SystemInfo info = zvwin::systemInfo();
  // Zeros are printed as 0.0 should the version query leave them unset.
  int major = 0, minor = 0;
  zvwin::osVersion(&major, &minor);
  std::fprintf(f, "%s new session\n", safe(text));
  std::fprintf(f, "System Information:\n");
  std::fprintf(f, "===================\n");
  std::fprintf(f, "OEM ID: %u\n", info.oemId);
  std::fprintf(f, "Processor Architecture: %u\n", info.processorArchitecture);
  std::fprintf(f, "CPU Level: %u\n", info.processorLevel);
  std::fprintf(f, "CPU Revision: %u\n", info.processorRevision);
  std::fprintf(f, "Number of CPUs: %u\n", info.numberOfProcessors);
  std::fprintf(f, "Min Address: %lx\n", static_cast<unsigned long>(info.minimumApplicationAddress));
  std::fprintf(f, "Max Address: %lx\n", static_cast<unsigned long>(info.maximumApplicationAddress));
  std::fprintf(f, "Page size: %u\n", info.pageSize);
  std::fprintf(f, "Windows Version: %d.%d\n", major, minor);
  std::fprintf(f, "===================\n");
  std::fclose(f);
#else
  (void)text;
#endif
}

void TraceInt(const char* text, int value) {
#ifndef ZV_TRACE_DISABLED
  // Append mode creates the file when no session was started; a failed open drops the line
  // silently.
  if (std::FILE* f = openTrace("a")) {
    std::fprintf(f, "%s - %d\n", safe(text), value);
    std::fclose(f);
  }
#else
  (void)text, (void)value;
#endif
}

void TraceText(const char* text, const char* value) {
#ifndef ZV_TRACE_DISABLED
  if (std::FILE* f = openTrace("a")) {
    std::fprintf(f, "%s - %s\n", safe(text), safe(value));
    std::fclose(f);
  }
#else
  (void)text, (void)value;
#endif
}

void TracePtr(const char* text, const void* value) {
#ifndef ZV_TRACE_DISABLED
  if (std::FILE* f = openTrace("a")) {
    std::fprintf(f, "%s - %p\n", safe(text), value);
    std::fclose(f);
  }
#else
  (void)text, (void)value;
#endif
}

// %e prints six decimals and an exponent: 0.5 becomes 5.000000e-01.
void TraceDouble(const char* text, double value) {
#ifndef ZV_TRACE_DISABLED
  if (std::FILE* f = openTrace("a")) {
    std::fprintf(f, "%s - %e\n", safe(text), value);
    std::fclose(f);
  }
#else
  (void)text, (void)value;
#endif
}

namespace zvtrace {
const char* fileName() {
  // One buffer per thread: the returned pointer holds until the same thread calls again, and other
  // threads cannot disturb it.
  static thread_local std::string path;
#ifndef ZV_TRACE_DISABLED
  path = tracePath();
#else
  path.clear();
#endif
  return path.c_str();
}
}  // namespace zvtrace
