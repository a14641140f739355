// Every program's main runs its body through runGuardedMain: an exception that would
// otherwise end the program with an abort (std::bad_alloc on a huge input, a
// library's error) is reported on standard error as "PROGRAM: REASON" and the program
// exits with status 2, the status of every other refused input.
#pragma once

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "zvutils/engine_errors.h"

namespace zv {

// Exit statuses of every tool: the work done; the work failed (an engine's answer, a
// result that cannot be written); bad input refused (a command line, a file that
// cannot be used). An exception caught here counts as refused input.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kGuardedMainFailure = kExitBadInput;

// A command line that cannot be run gets one line, which points at --help.
inline int refuseCommandLine(const char* program, const char* reason) {
  std::fprintf(stderr, "%s: %s (see %s --help)\n", program, reason, program);
  return kExitBadInput;
}

// "-h" or "--help" anywhere on the command line: usage goes to standard output and true
// comes back, before anything else is done (an argument named "--help" is never a file).
inline bool answerHelp(int argc, char** argv, const char* usage) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      std::fflush(stdout);
      return true;
    }
  return false;
}

template <class Body>
int runGuardedMain(const char* program, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: not enough memory\n", program);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
  } catch (int code) {
    // An engine stage the program runs itself throws the engine's codes.
    if (outOfMemoryResult(exportResultFor(code)))
      std::fprintf(stderr, "%s: not enough memory\n", program);
    else
      std::fprintf(stderr, "%s: stopped by an engine failure (%d)\n", program, code);
  } catch (...) {
    std::fprintf(stderr, "%s: stopped by an unexpected failure\n", program);
  }
  return kGuardedMainFailure;
}

}  // namespace zv
