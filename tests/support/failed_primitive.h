// A run of an export with one primitive call made to fail (the primitive layer's test
// switch), at several points of the run: the export must answer failure, and the caller's
// buffer must be as it was or wholly written, never a success over a half-done image.
// The switch belongs to each copy of the primitive layer: by default the one linked into
// the test (the export's code linked in as well); a loaded library's own copy is reached
// through its hidden symbols (LoadedLibrary::failSwitch).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ipp/ipp_fail_switch.h"
#include "zvutils/engine_errors.h"

namespace zvtest {

// The two calls of a copy of the switch.
struct FailSwitch {
  void (*failCallAfter)(long long, IppStatus) = &zvIppFailCallAfter;
  long long (*checkedCalls)() = &zvIppCheckedCalls;
};

struct FailedPrimitiveRun {
  std::function<void()> reset;                     // puts the caller's buffer back as it was
  std::function<int()> run;                        // one call of the export
  std::function<std::vector<unsigned char>()> output;  // the caller's buffer now
  int success = 1;                                 // the export's answer on success
  FailSwitch failSwitch;                           // the copy the export's code uses
  // False for an export whose steps are stated to work in the caller's buffer (an
  // in-place frame driver): its failure is still checked, its buffer is not.
  bool wholeOrNothing = true;
  // The answer expected for a primitive failing with the status; unset: any failure.
  std::function<int(IppStatus)> answerFor;
};

// The answer of an export that converts the engine's code (code - 1000): the check of a
// primitive's status throws 108 for a failed allocation and 105 for any other error.
inline int convertedAnswer(IppStatus status) {
  return (status == ippStsMemAllocErr ? ERR_SCRATCH_ALLOC : ERR_PRIMITIVE) - 1000;
}

// Turns the switch off however the test leaves.
struct FailSwitchOff {
  FailSwitch s;
  ~FailSwitchOff() { s.failCallAfter(-1, ippStsNoErr); }
};

// Fails the first, a middle and the last checked call of a clean run, with each status,
// and checks the answers; returns the number of checked calls of the clean run.
inline long long expectFailedPrimitivesFail(const FailedPrimitiveRun& r,
                                            const std::vector<IppStatus>& statuses = {ippStsMemAllocErr,
                                                                                      ippStsSizeErr}) {
  const FailSwitch& sw = r.failSwitch;
  FailSwitchOff off{sw};
  r.reset();
  const std::vector<unsigned char> before = r.output();
  sw.failCallAfter(LLONG_MAX, ippStsNoErr);  // count only
  EXPECT_EQ(r.run(), r.success) << "the clean run";
  const long long calls = sw.checkedCalls();
  sw.failCallAfter(-1, ippStsNoErr);
  const std::vector<unsigned char> done = r.output();
  EXPECT_GT(calls, 0) << "the run reaches no checked primitive";
  if (calls <= 0) return calls;

  const std::set<long long> points{0, calls / 2, calls - 1};
  for (const IppStatus status : statuses)
    for (const long long after : points) {
      r.reset();
      sw.failCallAfter(after, status);
      const int answer = r.run();
      const bool fired = sw.checkedCalls() > after;
      sw.failCallAfter(-1, ippStsNoErr);
      const std::string where = "call " + std::to_string(after) + " of " + std::to_string(calls) +
                                " failing with " + std::to_string(status);
      EXPECT_TRUE(fired) << where << ": the run took another path";
      EXPECT_NE(answer, r.success) << where << ": the failure passed as success";
      if (r.answerFor) {
        EXPECT_EQ(answer, r.answerFor(status)) << where;
      }
      const std::vector<unsigned char> out = r.output();
      if (r.wholeOrNothing) {
        EXPECT_TRUE(out == before || out == done) << where << ": the caller's buffer is half written";
      }
    }
  return calls;
}

}  // namespace zvtest
