// Loading the decoder module on demand (see video_decoder_module.h). It sits beside the
// program, which finds it through its own run path.
#include <dlfcn.h>

#include <mutex>

#include "tools/video/video_decoder_module.h"

namespace zvvideo {

std::unique_ptr<FrameReader> openVideoReaderModule(const std::string& path, int depth, int maxFrames,
                                                   std::string* error) {
  static std::once_flag once;
  static decltype(&zvvideoOpenVideoReader) open = nullptr;
  static std::string why;
  std::call_once(once, [] {
    void* module = dlopen("libzvvideodecoder.so", RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr) open = reinterpret_cast<decltype(open)>(dlsym(module, "zvvideoOpenVideoReader"));
    if (open == nullptr) {
      const char* text = dlerror();
      why = "cannot load the video decoder: " + std::string(text != nullptr ? text : "no entry point");
    }
  });
  if (open == nullptr) {
    *error = why;
    return nullptr;
  }
  return std::unique_ptr<FrameReader>(open(path.c_str(), depth, maxFrames, error));
}

}  // namespace zvvideo
