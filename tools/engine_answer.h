// A driver's line for an engine's failing answer: memory that ran out is said in words
// (an answer of -898 told a user nothing), every other answer as the driver says it.
#pragma once

#include <cstdio>

#include "zvutils/engine_errors.h"

namespace zvcli {

// True when `result` is the engine's out-of-memory answer, said on standard error as
// "<tool>: not enough memory to <task> (the engine answered <result>)".
inline bool saidOutOfMemory(const char* tool, const char* task, int result) {
  if (!zv::outOfMemoryResult(result)) return false;
  std::fprintf(stderr, "%s: not enough memory to %s (the engine answered %d)\n", tool, task, result);
  return true;
}

}  // namespace zvcli
