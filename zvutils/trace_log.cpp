// Logging trace back-end (see trace.h) of the masking library: numbered text entries
// appended to "<folder>/zvtrace_log.txt", the file opened and closed per entry, and image
// dumps as binary PGM/PPM files "<folder>/img_NNNN.pgm|ppm". Text entries and dump names
// draw from one counter; each entry is made under one lock, so concurrent callers get
// distinct consecutive numbers.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "zvutils/engine_errors.h"
#include "zvutils/trace.h"

namespace {

constexpr std::size_t kFolderBytes = 512;
constexpr std::size_t kDumpNameBytes = 256;
// "/zvtrace_log.txt" and "/img_0000.pgm" after the folder.
constexpr std::size_t kLogSuffix = 16, kDumpSuffix = 13;

struct TraceState {
  std::mutex lock;
  std::atomic<int> mask{0};
  char folder[kFolderBytes] = "/tmp/";
  char logPath[kFolderBytes] = "/tmp//zvtrace_log.txt";
  int traceCounter = 0;
};

TraceState& state() {
  static TraceState s;
  return s;
}

// A folder the log path and every dump name (numbers below 10000) still fit behind.
bool folderFits(const char* folder) {
  const std::size_t n = std::strlen(folder);
  return n + kLogSuffix + 1 <= kFolderBytes && n + kDumpSuffix + 1 <= kDumpNameBytes;
}

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Appends one entry with the current number; the number is used only when written.
template <class... Args>
bool appendEntry(TraceState& s, const char* format, Args... args) {
  File f(std::fopen(s.logPath, "a"));
  if (!f) return false;
  std::fprintf(f.get(), format, s.traceCounter, args...);
  ++s.traceCounter;
  return true;
}

template <class... Args>
int textEntry(const char* format, Args... args) {
  TraceState& s = state();
  if ((s.mask.load() & 1) == 0) return 0;
  std::lock_guard<std::mutex> hold(s.lock);
  return appendEntry(s, format, args...) ? 1 : 0;
}

// A 16-bit host sample (0..32768) as a byte: 7 bits down, the top value kept at 255.
inline unsigned char byteOf15(std::uint16_t v) { return (unsigned char)std::min(v >> 7, 255); }

// Opens the next dump file (its number used up even when it cannot be created) and
// writes the header; null when the dumps are off or the file cannot be created.
File openDump(const char* magic, const char* extension, int width, int height) {
  TraceState& s = state();
  if ((s.mask.load() & 2) == 0) return nullptr;
  char name[kDumpNameBytes];
  int length = 0;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    length = std::snprintf(name, sizeof name, "%s/img_%04d.%s", s.folder, s.traceCounter, extension);
    ++s.traceCounter;
  }
  // setTrace keeps folders short enough; a cut name would write somewhere else.
  if (length < 0 || std::size_t(length) >= sizeof name) return nullptr;
  File f(std::fopen(name, "wb"));
  if (!f) return nullptr;
  std::fputs(magic, f.get());
  std::fputs("# Created by ZV for debugging\n", f.get());
  std::fprintf(f.get(), "%d %d\n", width, height);
  std::fputs("255\n", f.get());
  return f;
}

// Row buffer of a dump; ERR_TRACE_BUFFER when it cannot be had.
std::unique_ptr<unsigned char[]> dumpRow(std::int64_t samples) {
  std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[std::size_t(samples) + 1000]);
  if (!row) throw ERR_TRACE_BUFFER;
  return row;
}

}  // namespace

int setTrace(int mask, const char* folder) {
  TraceState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  // A folder whose names would not fit is refused whole: the trace stays as it was.
  if (folder && !folderFits(folder)) return 0;
  s.mask.store(mask);
  if (folder) std::snprintf(s.folder, sizeof s.folder, "%s", folder);
  // folderFits leaves room for the log name behind the folder.
  if (std::snprintf(s.logPath, sizeof s.logPath, "%s/zvtrace_log.txt", s.folder) >= int(sizeof s.logPath)) return 0;
  if ((mask & 1) == 0) return 0;
  appendEntry(s, "<<<<%d: %s\n -- %s \n>>>>\n", "setTrace - traceFile: ", s.logPath);
  return appendEntry(s, "<<<<%d: %s %d \n>>>>\n", "setTrace - traceMask: ", mask) ? 1 : 0;
}

int getTraceMask() { return state().mask.load(); }

int resetTraceMask() {
  state().mask.store(0);
  return 1;
}

int dllTraceText(const char* label, const char* text) {
  return textEntry("<<<<%d: %s\n -- %s \n>>>>\n", label, text);
}

int dllTraceInt(const char* label, int value) { return textEntry("<<<<%d: %s %d \n>>>>\n", label, value); }

int dllTracePtr(const char* label, const void* pointer) {
  return textEntry("<<<<%d: %s %lx \n>>>>\n", label, (unsigned long)(std::uintptr_t)pointer);
}

int dllTracePGM(const void* data, int width, int height, int rowBytes, int pixelStep, int sampleType) {
  File f = openDump("P5\n", "pgm", width, height);
  if (!f) return 0;
  std::unique_ptr<unsigned char[]> out = dumpRow(std::max(width, 0));
  for (int r = 0; r < height; ++r) {
    const unsigned char* row = static_cast<const unsigned char*>(data) + std::ptrdiff_t(r) * rowBytes;
    const std::uint16_t* row16 = reinterpret_cast<const std::uint16_t*>(row);
    for (int i = 0; i < width; ++i)
      out[i] = sampleType == 1 ? row[std::ptrdiff_t(i) * pixelStep] : byteOf15(row16[std::ptrdiff_t(i) * pixelStep]);
    std::fwrite(out.get(), 1, std::size_t(std::max(width, 0)), f.get());
  }
  return 1;
}

int dllTracePPM(const void* data, int width, int height, int rowBytes, int pixelStep, int swapOrder,
                int sampleType) {
  File f = openDump("P6\n", "ppm", width, height);
  if (!f) return 0;
  const std::int64_t samples = 3 * std::int64_t(std::max(width, 0));
  std::unique_ptr<unsigned char[]> out = dumpRow(samples);
  // Other sample types have no rows: the file holds the header alone.
  if (sampleType != 1 && sampleType != 2) return 1;
  const int first = swapOrder ? 2 : 0, dir = swapOrder ? -1 : 1;
  for (int r = 0; r < height; ++r) {
    const unsigned char* row = static_cast<const unsigned char*>(data) + std::ptrdiff_t(r) * rowBytes;
    const std::uint16_t* row16 = reinterpret_cast<const std::uint16_t*>(row);
    for (int i = 0; i < width; ++i)
      for (int c = 0; c < 3; ++c) {
        const std::ptrdiff_t at = std::ptrdiff_t(i) * pixelStep + first + dir * c;
        out[3 * std::ptrdiff_t(i) + c] = sampleType == 1 ? row[at] : byteOf15(row16[at]);
      }
    std::fwrite(out.get(), 1, std::size_t(samples), f.get());
  }
  return 1;
}

int onProcessDetach() { return 1; }
int dllTraceOpen() { return 0; }
int dllTraceClose() { return 0; }
int dllTraceFlush() { return 0; }
int dllTraceCounter() {
  TraceState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.traceCounter;
}
