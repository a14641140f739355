// Processor time, for bounds that load on the machine does not move: a test that guards
// against a hang or a runaway loop measures the work done, not the wall time a shared
// machine stretches.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace zvtest {

// The threads a call or child may use: OMP_NUM_THREADS when set (its first level), else the
// cores.
inline int callThreads() {
  if (const char* env = std::getenv("OMP_NUM_THREADS")) {
    const int n = std::atoi(env);
    if (n > 0) return n;
  }
  return std::max(1, int(std::thread::hardware_concurrency()));
}

// This process's processor seconds, summed over its threads.
inline double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The processor seconds (user and system) of this process's children that have ended and
// been waited for, and of theirs, so far: the difference around a run is its work.
inline double endedChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// A live child's processor seconds (user and system, over its threads), 0 once it is gone.
inline double childCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold spaces and parentheses: the fields start after its last ')'.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  const char* p = stat.c_str() + close + 1;
  // utime and stime are the 14th and 15th fields; the text after ')' starts at the 3rd.
  for (int field = 3; field < 14 && *p; ++field) {
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;
  }
  char* end = nullptr;
  const double user = std::strtod(p, &end);
  const double system = std::strtod(end, nullptr);
  return (user + system) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace zvtest
