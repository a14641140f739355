// The decoder module's entry (see video_decoder_module.h).
#include "tools/video/video_decoder_module.h"

#include <exception>

#include "tools/video/video_decoder.h"

extern "C" __attribute__((visibility("default"))) zvvideo::FrameReader* zvvideoOpenVideoReader(const char* path,
                                                                                               int depth, int maxFrames,
                                                                                               std::string* error,
                                                                                               bool quiet) {
  try {
    // Ownership leaves as a raw pointer, which openVideoReaderModule wraps in a unique_ptr again;
    // a failed open passes through as null.
    return zvvideo::openVideoReader(path, depth, maxFrames, error, quiet).release();
  } catch (const std::exception& e) {
    *error = e.what();
    // A thrown failure reaches the caller like a failed open: null, with the exception's text in
    // *error.
    return nullptr;
  }
}
