// The default time limit of a host run, from what it plays and where its window would go.
#include "tools/host/default_time_limit.h"

#include <cstdlib>

namespace zvhost {

namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

DisplayEnvironment displayEnvironment() {
  return {environmentValue("QT_QPA_PLATFORM"), environmentValue("DISPLAY"), environmentValue("WAYLAND_DISPLAY")};
}

bool hasVisibleDisplay(const DisplayEnvironment& env) {
  // The platforms that draw nowhere a person looks.
  if (env.qtPlatform.rfind("offscreen", 0) == 0 || env.qtPlatform.rfind("minimal", 0) == 0) return false;
  return !env.x11Display.empty() || !env.waylandDisplay.empty() || !env.qtPlatform.empty();
}

int defaultTimeLimitSeconds(bool playback, bool dialog, const DisplayEnvironment& env) {
  const bool windowShown = !playback || dialog;
  return windowShown && hasVisibleDisplay(env) ? 0 : kDefaultTimeLimitSeconds;
}

}  // namespace zvhost
