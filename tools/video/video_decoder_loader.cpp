// Loading the decoder module on demand (see video_decoder_module.h). It sits beside the
// program and is opened by its full path: a sanitizer's dlopen searches its own run path,
// not the program's.
#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "tools/video/video_decoder_module.h"

namespace zvvideo {

std::unique_ptr<FrameReader> openVideoReaderModule(const std::string& path, int depth, int maxFrames,
                                                   std::string* error, bool quiet) {
  static std::once_flag once;
  static decltype(&zvvideoOpenVideoReader) open = nullptr;
  static std::string why;
  std::call_once(once, [] {
    // Only the module beside the program: a bare name would be looked up along the
    // library search path, which the environment steers.
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !program.has_parent_path()) {
      why = "cannot load the video decoder: the program's folder is unknown";
      return;
    }
    const std::string path = (program.parent_path() / ZV_VIDEO_DECODER_MODULE).string();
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
  return std::unique_ptr<FrameReader>(open(path.c_str(), depth, maxFrames, error, quiet));
}

}  // namespace zvvideo
