// The `convert` mode (see video_convert.h).
#include "tools/video/video_convert.h"

#include "frames/frame_output.h"
#include "frames/source_frame.h"
#include "tools/video/argb_pixels.h"

namespace zvvideo {

namespace {

// The picture the source callback hands over.
struct Feed {
  // Borrowed, not owned: convert() points it at its input before each read.
  const RgbFrame* frame = nullptr;
};

// Ignores the frame number, because Feed already holds the right picture; a size other than that
// picture's is refused with 1.
template <class T>
int feedPicture(void* user, int, unsigned char* buffer, int step, int width, int height, int* format) {
  const RgbFrame& f = *static_cast<Feed*>(user)->frame;
  if (width != f.width || height != f.height) return 1;
  toArgb<T>(f, buffer, step);
  *format = 1;
  return 0;
}

}  // namespace

// One source frame of the first frame's size and the output buffer, over the frames of a
// run in order.
class ConverterBase {
 public:
  virtual ~ConverterBase() = default;
  virtual bool convert(const RgbFrame& in, int k, RgbFrame* out, std::string* error) = 0;
};

namespace {

template <class T>
class Converter final : public ConverterBase {
 public:
  // A width or height of 0 or less keeps the first frame's. Grain is scaled for 16-bit samples, so
  // 3 becomes 384. The output buffer has four samples a pixel and is reused for every frame.
  Converter(const RgbFrame& first, const ConvertSettings& settings)
      : source_(0),
        inWidth_(first.width),
        inHeight_(first.height),
        width_(settings.width > 0 ? settings.width : first.width),
        height_(settings.height > 0 ? settings.height : first.height),
        grain_(sizeof(T) == 1 ? settings.grain : settings.grain * 128),
        pixels_(std::size_t(4) * width_ * height_) {
    source_.allocPlanes(first.width, first.height);
    source_.sourceFn = feedPicture<T>;
    // The source keeps the address of a member, so this object must stay where it was built.
    source_.user = &feed_;
  }

  bool convert(const RgbFrame& in, int k, RgbFrame* out, std::string* error) override {
    // The source planes were allocated once, for the first frame's size.
    if (in.width != inWidth_ || in.height != inHeight_) {
      *error = "the frames differ in size";
      return false;
    }
    // Must be set before computeAt, whose callback reads the picture through it.
    feed_.frame = &in;
    if (const int rc = source_.computeAt(k); rc != 0 || source_.empty()) {
      *error = "frame " + std::to_string(k) + " could not be read (" + std::to_string(rc) + ")";
      return false;
    }
    // In bytes, not samples: 1920 pixels take 7680 at 8 bits and 15360 as shorts.
    const int rowBytes = 4 * width_ * static_cast<int>(sizeof(T));
    if (const int rc = convertARGB(source_, pixels_.data(), rowBytes, width_, height_, true, grain_); rc != 0) {
      *error = "frame " + std::to_string(k) + " could not be written (" + std::to_string(rc) + ")";
      return false;
    }
    *out = fromArgb(pixels_.data(), width_, height_, in.depth);
    return true;
  }

 private:
  CFrameYUVfromARGB<T> source_;
  Feed feed_;
  int inWidth_, inHeight_, width_, height_, grain_;
  std::vector<T> pixels_;
};

}  // namespace

// The first frame's depth fixes the sample type for the whole run; any depth but 8 uses short.
FrameConverter::FrameConverter(const RgbFrame& first, const ConvertSettings& settings) {
  if (first.depth == 8) impl_ = std::make_unique<Converter<unsigned char>>(first, settings);
  else impl_ = std::make_unique<Converter<short>>(first, settings);
}

// Defined here, where ConverterBase is complete and can be deleted.
FrameConverter::~FrameConverter() = default;

bool FrameConverter::convert(const RgbFrame& in, int k, RgbFrame* out, std::string* error) {
  return impl_->convert(in, k, out, error);
}

}  // namespace zvvideo
