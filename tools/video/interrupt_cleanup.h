// What an interrupted run leaves behind: the file being written until the run completes it
// (a .y4m output's OUTPUT.part) goes when the program is ended by Ctrl+C, SIGTERM or a
// closed terminal, and the program then ends as the signal would have ended it. OUTPUT
// itself, renamed over only once complete, stays as it was.
#pragma once

#include <string>

namespace zvvideo {

// From now on, `path` (empty: nothing) is removed on SIGINT, SIGTERM or SIGHUP, in place of
// the one named before. Installs the handlers on first use; false when the path is too long
// to be kept for the handler or a handler cannot be installed (then nothing is removed).
bool removeOnInterrupt(const std::string& path);

}  // namespace zvvideo
