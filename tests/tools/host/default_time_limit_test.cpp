// A run nobody can see gets the default time limit; a window on a display gets none, as
// the user ends it. The masking program computed without a person through the window road
// on the offscreen platform and waited for ever when stopped.
#include "tools/host/default_time_limit.h"

#include <gtest/gtest.h>

#include "tests/support/param_names.h"

namespace {

struct LimitCase {
  const char* label;
  bool playback, dialog;
  zvhost::DisplayEnvironment env;
  int seconds;
};

class DefaultTimeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DefaultTimeLimit, OnlyARunSomebodySeesHasNone) {
  const LimitCase& c = GetParam();
  EXPECT_EQ(zvhost::defaultTimeLimitSeconds(c.playback, c.dialog, c.env), c.seconds);
}

constexpr int kLimit = zvhost::kDefaultTimeLimitSeconds;

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultTimeLimit,
    ::testing::Values(LimitCase{"windowOnX11", false, true, {"", ":0", ""}, 0},
                      LimitCase{"windowOnWayland", false, true, {"", "", "wayland-0"}, 0},
                      LimitCase{"playbackWithDialogOnX11", true, true, {"xcb", ":1", ""}, 0},
                      LimitCase{"playbackWithoutDialog", true, false, {"", ":0", ""}, kLimit},
                      LimitCase{"windowOffscreen", false, true, {"offscreen", ":0", ""}, kLimit},
                      LimitCase{"windowMinimalPlatform", false, true, {"minimal", "", ""}, kLimit},
                      LimitCase{"windowWithoutAnyDisplay", false, true, {"", "", ""}, kLimit},
                      LimitCase{"playbackWithDialogWithoutDisplay", true, true, {"", "", ""}, kLimit}),
    zvtest::ParamName());

}  // namespace
