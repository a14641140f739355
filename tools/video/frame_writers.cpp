// Frame writers of the video driver (see frame_stream.h): the .y4m stream, or one PNG file
// a frame named by the output pattern.
#include "tools/video/frame_writers.h"

#include <filesystem>
#include <system_error>

#include "imageio/host_image.h"
#include "tools/video/video_options.h"
#include "tools/video/y4m_file.h"

namespace zvvideo {

namespace {

// Checks output names and writes frames either to a .y4m stream or to numbered PNG files.
// outputNameAllowed() and openFrameWriter() choose by the same suffix, but only the first reports
// a bad pattern or folder, so it belongs before opening; a PNG writer finds a bad pattern at its
// first write().
class PngWriter final : public FrameWriter {
 public:
  explicit PngWriter(const std::string& pattern) : pattern_(pattern) {}
  bool write(const RgbFrame& f, std::string* error) override {
    std::string path;
    if (!framePath(pattern_, next_, &path)) {
      *error = "an output is a .y4m file or a PNG pattern with one %d: " + pattern_;
      return false;
    }
    zvhost::HostImage image;
    // One byte a sample for 8-bit frames, two for deeper ones.
    image.allocate(f.width, f.height, f.depth == 8 ? 1 : 2);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        for (int c = 0; c < 3; ++c) image.setSample(x, y, c, f.at(x, y, c));
    if (!zvhost::writeImage(path, image, error)) return false;
    // Advanced only after a successful write, so a failed frame leaves no gap in the numbers and
    // finish() can tell whether anything was written.
    ++next_;
    return true;
  }
  bool finish(std::string* error) override {
    if (next_ > 0) return true;
    *error = "no frames to write";
    return false;
  }

 private:
  std::string pattern_;
  int next_ = 0;
};

}  // namespace

bool outputNameAllowed(const std::string& output, std::string* error) {
  std::string path;
  // Frame 0 serves as a trial of the pattern; the path it gives is not used.
  if (!output.ends_with(".y4m") && !framePath(output, 0, &path)) {
    *error = "an output is a .y4m file or a PNG pattern with one %d: " + output;
    return false;
  }
  const std::filesystem::path folder = std::filesystem::path(output).parent_path();
  std::error_code ec;
  // A bare file name has no parent path and is accepted. With ec passed, a folder that cannot be
  // examined counts as absent instead of throwing.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    *error = "no folder " + folder.string() + " for " + output;
    return false;
  }
  return true;
}

std::unique_ptr<FrameWriter> openFrameWriter(const std::string& output, const StreamInfo& info) {
  if (output.ends_with(".y4m")) return std::make_unique<Y4mWriter>(output, info);
  return std::make_unique<PngWriter>(output);
}

}  // namespace zvvideo
