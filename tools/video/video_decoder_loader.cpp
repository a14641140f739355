// Loading the decoder module on demand (see video_decoder_module.h). It sits beside the
// program and is opened by its full path: a sanitizer's dlopen searches its own run path,
// not the program's.
#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

#include "tools/video/video_decoder_module.h"

namespace zvvideo {

std::unique_ptr<FrameReader> openVideoReaderModule(const std::string& path, int depth, int maxFrames,
                                                   std::string* error) {
  static std::once_flag once;
  static decltype(&zvvideoOpenVideoReader) open = nullptr;
  static std::string why;
  std::call_once(once, [] {
    // Only the module beside the program: a bare name would be looked up along the
    // library search path, which the environment steers.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string program = n > 0 ? std::string(self, std::size_t(n)) : std::string();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
      why = "cannot load the video decoder: the program's folder is unknown";
      return;
    }
    const std::string path = program.substr(0, slash + 1) + "libzvvideodecoder.so";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
