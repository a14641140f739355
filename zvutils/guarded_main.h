// Every program's main runs its body through runGuardedMain: an exception that would
// otherwise end the program with an abort (std::bad_alloc on a huge input, a
// library's error) is reported on standard error as "PROGRAM: REASON" and the program
// exits with status 2, the status of every other refused input.
#pragma once

#include <cstdio>
#include <exception>
#include <new>

namespace zv {

inline constexpr int kGuardedMainFailure = 2;

template <class Body>
int runGuardedMain(const char* program, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: not enough memory\n", program);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: stopped by an unexpected failure\n", program);
  }
  return kGuardedMainFailure;
}

}  // namespace zv
