// The time limit a run gets when the command line names none: a run nobody can see (a
// playback without the dialog, or a window with no display to show it on, where a program
// computes by itself) may take long but not for ever, since nobody is there to end it; a
// run in a window on a display is the user's to end.
#pragma once

#include <string>

namespace zvhost {

// A run played back without the dialog may take this long. The noise reduction, the
// slowest, takes about 22 to 42 s for 24 megapixels at 4 threads on a quiet machine, so
// some 3 minutes for 100 megapixels: the default leaves ten times that for a busy machine.
inline constexpr int kDefaultTimeLimitSeconds = 1800;

// What the run's environment says of a display.
struct DisplayEnvironment {
  std::string qtPlatform;  // QT_QPA_PLATFORM
  std::string x11Display;  // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
};
DisplayEnvironment displayEnvironment();

// Whether a window of the run can be seen by anybody.
bool hasVisibleDisplay(const DisplayEnvironment& env);

// The limit in seconds (0: none) for a run without --time-limit.
int defaultTimeLimitSeconds(bool playback, bool dialog, const DisplayEnvironment& env);

}  // namespace zvhost
