// The progress line of a zvvideo run.
#include "tools/video/run_progress.h"

#include <cstdio>

namespace zvvideo {

// Counts finished frames, shown or not, since rate() needs the count, and rewrites one line on
// standard error.
void Progress::frameDone() {
  ++done_;
  if (!shown_) return;
  if (total_ > 0) std::fprintf(stderr, "\rzvvideo: frame %lld of %lld, %.1f fps ", done_, total_, rate());
  else std::fprintf(stderr, "\rzvvideo: frame %lld, %.1f fps ", done_, rate());
  std::fflush(stderr);
}

void Progress::end() const {
  // Without a finished frame no line was begun to end.
  if (shown_ && done_ > 0) std::fputc('\n', stderr);
}

double Progress::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace zvvideo
