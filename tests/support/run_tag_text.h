// Run tags in test tables: "{parent}" in a case's text stands for this process's parent,
// which plays a run's host for a program run inside the test (a run's blocks are opened
// only by a program its host started).
#pragma once

#include <unistd.h>

#include <string>

namespace zvtest {

inline std::string withParentProcess(const char* text) {
  std::string s = text;
  for (std::size_t at; (at = s.find("{parent}")) != std::string::npos;) s.replace(at, 8, std::to_string(::getppid()));
  return s;
}

}  // namespace zvtest
