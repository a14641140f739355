// Decoding of video files (see video_decoder.h). Every libav object is owned by a
// handle that frees it, so an error on any step releases what was opened.
#include "tools/video/video_decoder.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "tools/host/host_image.h"

namespace zvvideo {

namespace {

struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

class Decoder {
 public:
  Decoder(int depth, int maxFrames, std::vector<RgbFrame>* frames) : depth_(depth), max_(maxFrames), frames_(frames) {}

  bool open(const std::string& path, std::string* error) {
    AVFormatContext* format = nullptr;
    if (int rc = avformat_open_input(&format, path.c_str(), nullptr, nullptr); rc < 0) {
      *error = avError(rc);
      return false;
    }
    format_.reset(format);
    if (int rc = avformat_find_stream_info(format, nullptr); rc < 0) {
      *error = avError(rc);
      return false;
    }
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0 || codec == nullptr) {
      *error = "no video stream that can be decoded";
      return false;
    }
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_ || avcodec_parameters_to_context(codec_.get(), format->streams[stream_]->codecpar) < 0) {
      *error = "cannot set up the decoder";
      return false;
    }
    if (int rc = avcodec_open2(codec_.get(), codec, nullptr); rc < 0) {
      *error = avError(rc);
      return false;
    }
    if (!zvhost::imageSizeAllowed(codec_->width, codec_->height) || codec_->width < 1 || codec_->height < 1) {
      *error = "bad or too large frame size";
      return false;
    }
    return true;
  }

  bool run(std::string* error) {
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame) {
      *error = "out of memory";
      return false;
    }
    while (!done()) {
      const int rc = av_read_frame(format_.get(), packet.get());
      if (rc < 0) break;  // end of file (or an unreadable tail): flush what was sent
      if (packet->stream_index == stream_ && !send(packet.get(), frame.get(), error)) return false;
      av_packet_unref(packet.get());
    }
    return done() || send(nullptr, frame.get(), error);
  }

 private:
  bool done() const { return max_ > 0 && int(frames_->size()) >= max_; }

  bool send(AVPacket* packet, AVFrame* frame, std::string* error) {
    if (int rc = avcodec_send_packet(codec_.get(), packet); rc < 0 && rc != AVERROR_EOF) {
      *error = avError(rc);
      return false;
    }
    while (!done()) {
      const int rc = avcodec_receive_frame(codec_.get(), frame);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) {
        *error = avError(rc);
        return false;
      }
      const bool ok = convert(frame, error);
      av_frame_unref(frame);
      if (!ok) return false;
    }
    return true;
  }

  bool convert(const AVFrame* frame, std::string* error) {
    if (!zvhost::imageSizeAllowed(frame->width, frame->height) || frame->width < 1 || frame->height < 1) {
      *error = "bad or too large frame size";
      return false;
    }
    const AVPixelFormat target = depth_ == 8 ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_RGB48LE;
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), frame->width, frame->height, target,
                                       SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!scaler_) {
      *error = "cannot convert the decoded pixel format";
      return false;
    }
    const int sampleBytes = depth_ == 8 ? 1 : 2;
    std::vector<std::uint8_t> rgb(std::size_t(frame->width) * frame->height * 3 * sampleBytes);
    uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {frame->width * 3 * sampleBytes, 0, 0, 0};
    sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    RgbFrame f(frame->width, frame->height, depth_);
    for (std::size_t i = 0; i < f.samples.size(); ++i) {
      // 16-bit samples 0..65535 onto 0..32767.
      f.samples[i] = depth_ == 8 ? rgb[i] : std::uint16_t((rgb[2 * i] | (rgb[2 * i + 1] << 8)) * 32767u / 65535u);
    }
    frames_->push_back(std::move(f));
    return true;
  }

  int depth_;
  int max_;
  std::vector<RgbFrame>* frames_;
  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecFreer> codec_;
  std::unique_ptr<SwsContext, ScalerFreer> scaler_;
  int stream_ = -1;
};

}  // namespace

bool decodeVideo(const std::string& path, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error) {
  if (depth != 8 && depth != 16) {
    *error = "depth must be 8 or 16";
    return false;
  }
  av_log_set_level(AV_LOG_ERROR);
  Decoder decoder(depth, maxFrames, frames);
  return decoder.open(path, error) && decoder.run(error);
}

}  // namespace zvvideo
