// Test support: the rows of the programs' address-space limit tables. A row runs a program
// under an address-space limit (RLIMIT_AS) of 0.3, 0.6, 1.5, 2 or 3 GB on every core of the
// machine, with the OpenMP workers' stacks (OMP_STACKSIZE) sized so that the whole team's
// would take twice the limit: a photograph of a megapixel then meets the wall a 24-megapixel
// one meets with the default stacks (the runtime ended the program that could not start its
// threads), for a second or two of processor time a row. The program must compute, or say
// that memory ran out, never end on a line about threads.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace zvtest {

struct AddressLimitRow {
  std::string name;
  double gigabytes;
};

inline std::vector<AddressLimitRow> addressLimitRows() {
  std::vector<AddressLimitRow> rows;
  for (const double gb : {0.3, 0.6, 1.5, 2.0, 3.0}) {
    char name[16];  // "0_3GB": a name a test's may carry as it is
    std::snprintf(name, sizeof name, "%d_%dGB", int(gb), int(gb * 10 + 0.5) % 10);
    rows.push_back({name, gb});
  }
  return rows;
}

inline int machineThreads() { return std::max(1, int(std::thread::hardware_concurrency())); }

// Each worker's stack: twice the limit shared among the machine's threads.
inline long long teamWideStackKb(double gigabytes) {
  return (long long)(gigabytes * 2e9 / machineThreads() / 1024.0);
}

// The environment of a row's program: every core, the wide stacks, idle workers asleep.
inline std::vector<std::string> addressLimitEnv(double gigabytes) {
  return {"OMP_NUM_THREADS=" + std::to_string(machineThreads()), "OMP_STACKSIZE=" + std::to_string(teamWideStackKb(gigabytes)) + "K",
          "OMP_WAIT_POLICY=passive"};
}

inline ChildSetting addressLimitSetting(double gigabytes) {
  ChildSetting setting;
  setting.extraEnv = addressLimitEnv(gigabytes);
  setting.addressSpaceBytes = (long long)(gigabytes * 1e9);
  return setting;
}

// The same as shell words before a command (a host run through the shell): the limit, the
// environment, and the processor time the programs of the run may take.
inline std::string addressLimitShell(double gigabytes, int cpuSeconds) {
  std::string words = "ulimit -v " + std::to_string((long long)(gigabytes * 1e6)) + "; ulimit -t " +
                      std::to_string(cpuSeconds) + "; export";
  for (const std::string& e : addressLimitEnv(gigabytes)) words += " " + e;
  return words + "; ";
}

// A line of the OpenMP runtime or of Qt about a thread it could not start.
inline bool speaksOfThreads(const std::string& err) {
  return err.find("Thread creation") != std::string::npos || err.find("libgomp") != std::string::npos ||
         err.find("QThread") != std::string::npos;
}

}  // namespace zvtest
