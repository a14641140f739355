// A run of an export with one primitive call made to fail (the primitive layer's test
// switch), at several points of the run: the export must answer failure, and the caller's
// buffer must be as it was or wholly written, never a success over a half-done image.
// The switch belongs to the copy of the primitive layer linked into the test, so the
// export's code must be linked in as well (not loaded as a library).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ipp/ipp_fail_switch.h"

namespace zvtest {

struct FailedPrimitiveRun {
  std::function<void()> reset;                     // puts the caller's buffer back as it was
  std::function<int()> run;                        // one call of the export
  std::function<std::vector<unsigned char>()> output;  // the caller's buffer now
  int success = 1;                                 // the export's answer on success
};

// Turns the switch off however the test leaves.
struct FailSwitchOff {
  ~FailSwitchOff() { zvIppFailCallAfter(-1, ippStsNoErr); }
};

// Fails the first, a middle and the last checked call of a clean run, with each status,
// and checks the answers; returns the number of checked calls of the clean run.
inline long long expectFailedPrimitivesFail(const FailedPrimitiveRun& r,
                                            const std::vector<IppStatus>& statuses = {ippStsMemAllocErr,
                                                                                      ippStsSizeErr}) {
  FailSwitchOff off;
  r.reset();
  const std::vector<unsigned char> before = r.output();
  zvIppFailCallAfter(LLONG_MAX, ippStsNoErr);  // count only
  EXPECT_EQ(r.run(), r.success) << "the clean run";
  const long long calls = zvIppCheckedCalls();
  zvIppFailCallAfter(-1, ippStsNoErr);
  const std::vector<unsigned char> done = r.output();
  EXPECT_GT(calls, 0) << "the run reaches no checked primitive";
  if (calls <= 0) return calls;

  const std::set<long long> points{0, calls / 2, calls - 1};
  for (const IppStatus status : statuses)
    for (const long long after : points) {
      r.reset();
      zvIppFailCallAfter(after, status);
      const int answer = r.run();
      const bool fired = zvIppCheckedCalls() > after;
      zvIppFailCallAfter(-1, ippStsNoErr);
      const std::string where = "call " + std::to_string(after) + " of " + std::to_string(calls) +
                                " failing with " + std::to_string(status);
      EXPECT_TRUE(fired) << where << ": the run took another path";
      EXPECT_NE(answer, r.success) << where << ": the failure passed as success";
      const std::vector<unsigned char> out = r.output();
      EXPECT_TRUE(out == before || out == done) << where << ": the caller's buffer is half written";
    }
  return calls;
}

}  // namespace zvtest
