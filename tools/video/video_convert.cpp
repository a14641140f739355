// The `convert` mode (see video_convert.h).
#include "tools/video/video_convert.h"

#include "frames/frame_output.h"
#include "frames/source_frame.h"
#include "tools/video/argb_pixels.h"

namespace zvvideo {

namespace {

// The picture the source callback hands over.
struct Feed {
  const RgbFrame* frame = nullptr;
};

template <class T>
int feedPicture(void* user, int, unsigned char* buffer, int step, int width, int height, int* format) {
  const RgbFrame& f = *static_cast<Feed*>(user)->frame;
  if (width != f.width || height != f.height) return 1;
  toArgb<T>(f, buffer, step);
  *format = 1;
  return 0;
}

template <class T>
bool convertAll(const std::vector<RgbFrame>& in, const ConvertSettings& settings, std::vector<RgbFrame>* out,
                std::string* error) {
  const RgbFrame& first = in.front();
  const int width = settings.width > 0 ? settings.width : first.width;
  const int height = settings.height > 0 ? settings.height : first.height;
  const int grain = sizeof(T) == 1 ? settings.grain : settings.grain * 128;
  CFrameYUVfromARGB<T> source(0);
  source.allocPlanes(first.width, first.height);
  Feed feed;
  source.sourceFn = feedPicture<T>;
  source.user = &feed;
  std::vector<T> pixels(std::size_t(4) * width * height);
  for (std::size_t k = 0; k < in.size(); ++k) {
    if (in[k].width != first.width || in[k].height != first.height) {
      *error = "the frames differ in size";
      return false;
    }
    feed.frame = &in[k];
    if (const int rc = source.computeAt(static_cast<int>(k)); rc != 0 || source.empty()) {
      *error = "frame " + std::to_string(k) + " could not be read (" + std::to_string(rc) + ")";
      return false;
    }
    const int rowBytes = 4 * width * static_cast<int>(sizeof(T));
    if (const int rc = convertARGB(source, pixels.data(), rowBytes, width, height, true, grain); rc != 0) {
      *error = "frame " + std::to_string(k) + " could not be written (" + std::to_string(rc) + ")";
      return false;
    }
    out->push_back(fromArgb(pixels.data(), width, height, first.depth));
  }
  return true;
}

}  // namespace

bool convertFrames(const std::vector<RgbFrame>& in, const ConvertSettings& settings, std::vector<RgbFrame>* out,
                   std::string* error) {
  if (in.empty()) {
    *error = "no frames";
    return false;
  }
  return in.front().depth == 8 ? convertAll<unsigned char>(in, settings, out, error)
                               : convertAll<short>(in, settings, out, error);
}

}  // namespace zvvideo
