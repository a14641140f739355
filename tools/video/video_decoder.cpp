// Decoding of video files (see video_decoder.h). Every libav object is owned by a
// handle that frees it, so an error on any step releases what was opened.
#include "tools/video/video_decoder.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "imageio/host_image.h"
#include "imageio/pixel_limit.h"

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

// A stream's label read as FFmpeg's own decoders and filters read it: `tt` and `tb` top
// field first, `bb` and `bt` bottom (FFmpeg labels every top-first stream it writes `tb`).
Interlacing interlacingOf(AVFieldOrder order) {
  switch (order) {
    case AV_FIELD_PROGRESSIVE: return Interlacing::Progressive;
    case AV_FIELD_TT:
    case AV_FIELD_TB: return Interlacing::TopFirst;
    case AV_FIELD_BB:
    case AV_FIELD_BT: return Interlacing::BottomFirst;
    default: return Interlacing::Unknown;
  }
}

class Decoder final : public FrameReader {
 public:
  Decoder(int depth, int maxFrames) : depth_(depth), max_(maxFrames) {}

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
    const AVStream* stream = format->streams[stream_];
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_ || avcodec_parameters_to_context(codec_.get(), stream->codecpar) < 0) {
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
    // A video coding bounds nothing a frame holds (a still image in a TIFF or JPEG file
    // opens as a video of one frame): past the pixel limit frames are refused.
    if (!zvhost::imageCostAllowed("video", std::uint64_t(codec_->width), std::uint64_t(codec_->height), 0, 0, false,
                                  error))
      return false;
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!packet_ || !frame_) {
      *error = "out of memory";
      return false;
    }
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    info_.frameRate = reducedRatio(rate.num, rate.den);
    const AVRational aspect = stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio
                                                                   : stream->codecpar->sample_aspect_ratio;
    info_.pixelAspect = reducedRatio(aspect.num, aspect.den);
    info_.interlacing = interlacingOf(stream->codecpar->field_order);
    declared_ = stream->nb_frames > 0 ? stream->nb_frames : 0;
    info_.frameCount = declared_;
    if (max_ > 0 && (info_.frameCount == 0 || info_.frameCount > max_)) info_.frameCount = max_;
    return true;
  }

  bool next(RgbFrame* out) override {
    if (done() || !problem().empty()) return false;
    while (true) {
      const int rc = avcodec_receive_frame(codec_.get(), frame_.get());
      if (rc == 0) {
        const Damage damage = damageOf(frame_.get());
        if (damage == Damage::CutShort) {
          av_frame_unref(frame_.get());
          return stop("the file ends inside the data of frame " + std::to_string(packets_));
        }
        std::string error;
        const bool ok = convert(frame_.get(), out, &error);
        av_frame_unref(frame_.get());
        if (!ok) return stop(error);
        ++decoded_;
        if (damage == Damage::Concealed) noteDamaged(decoded_);
        return true;
      }
      if (rc == AVERROR_EOF) {
        // Packets, not frames, are compared with the count: a decoder may drop a frame
        // that an edit list leaves out.
        std::string why = readFailure_;
        if (declared_ > packets_)
          why += (why.empty() ? "" : "; ") + std::string("the file declares ") + std::to_string(declared_) +
                 " frames and holds " + std::to_string(packets_);
        return why.empty() ? false : stop(why);
      }
      if (rc != AVERROR(EAGAIN)) return stop(avError(rc));
      if (flushed_) return false;
      if (!sendNextPacket()) return false;
    }
  }

 private:
  bool done() const { return max_ > 0 && decoded_ >= max_; }

  bool stop(const std::string& why) {
    endEarly("decoding stopped after frame " + std::to_string(decoded_) + ": " + why);
    return false;
  }

  // Reads the next packet of the video stream into `packet`; false at the end of the file or
  // where it cannot be read further (readFailure_ then says why).
  bool readStreamPacket(AVPacket* packet) {
    while (true) {
      const int rc = av_read_frame(format_.get(), packet);
      if (rc < 0) {
        if (rc != AVERROR_EOF) readFailure_ = "the file cannot be read further (" + avError(rc) + ")";
        else if (format_->pb && format_->pb->error < 0) readFailure_ = "the file cannot be read further (" + avError(format_->pb->error) + ")";
        return false;
      }
      if (packet->stream_index == stream_) return true;
      av_packet_unref(packet);
    }
  }

  // Ends the stream: the decoder gives out what it holds.
  bool flush() {
    flushed_ = true;
    if (int s = avcodec_send_packet(codec_.get(), nullptr); s < 0 && s != AVERROR_EOF) return stop(avError(s));
    return true;
  }

  // Hands the decoder the next packet of the stream, or the end of the stream (flushing
  // what it holds) when the file ends or cannot be read further.
  bool sendNextPacket() {
    if (following_) {
      av_packet_move_ref(packet_.get(), following_.get());
      following_.reset();
    } else if (!readStreamPacket(packet_.get())) {
      return flush();
    }
    if (packet_->flags & AV_PKT_FLAG_CORRUPT) {
      // A packet flagged damaged is the file's end when nothing follows it: one cut short
      // would decode into a frame whose rest is made up. Within the stream (two recordings
      // joined, a transport stream that lost some of its packets) the decoder decodes on and
      // conceals what was lost, and the frame it gives is named as damaged.
      following_.reset(av_packet_alloc());
      if (!following_) return stop("out of memory");
      if (!readStreamPacket(following_.get())) {
        following_.reset();
        av_packet_unref(packet_.get());
        const std::string why = "the file ends inside the data of frame " + std::to_string(packets_ + 1);
        readFailure_ = readFailure_.empty() ? why : why + "; " + readFailure_;
        return flush();
      }
      damagedTimes_.push_back(timeOf(packet_.get()));
    }
    ++packets_;
    lastTime_ = timeOf(packet_.get());
    const int s = avcodec_send_packet(codec_.get(), packet_.get());
    av_packet_unref(packet_.get());
    if (s < 0 && s != AVERROR_EOF) return stop(avError(s));
    return true;
  }

  static std::int64_t timeOf(const AVPacket* p) { return p->pts != AV_NOPTS_VALUE ? p->pts : p->dts; }

  enum class Damage { None, Concealed, CutShort };

  // A frame decoded from a packet flagged damaged (matched by its time stamp), or one its
  // decoder concealed errors in, is concealed damage; but where the decoder concealed errors
  // in the file's last packet, the file was cut short inside it (a container without frame
  // sizes, such as a transport stream, does not flag it).
  Damage damageOf(const AVFrame* frame) {
    const bool decoderSays = (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || frame->decode_error_flags != 0;
    const std::int64_t time = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->pkt_dts;
    if (time != AV_NOPTS_VALUE && decoderSays && flushed_ && time == lastTime_) return Damage::CutShort;
    for (auto it = damagedTimes_.begin(); it != damagedTimes_.end(); ++it)
      if (*it == time && time != AV_NOPTS_VALUE) {
        damagedTimes_.erase(it);
        return Damage::Concealed;
      }
    return decoderSays ? Damage::Concealed : Damage::None;
  }

  bool convert(const AVFrame* frame, RgbFrame* out, std::string* error) {
    if (!zvhost::imageSizeAllowed(frame->width, frame->height) || frame->width < 1 || frame->height < 1) {
      *error = "bad or too large frame size";
      return false;
    }
    if (decoded_ == 0) {
      // The first picture's own flags, else the stream's label (the decoder's, which holds
      // the container's unless the bitstream said more).
      if (frame->interlaced_frame)
        info_.interlacing = frame->top_field_first ? Interlacing::TopFirst : Interlacing::BottomFirst;
      else if (codec_->field_order != AV_FIELD_UNKNOWN)
        info_.interlacing = interlacingOf(codec_->field_order);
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
    rgb_.resize(std::size_t(frame->width) * frame->height * 3 * sampleBytes);
    uint8_t* planes[4] = {rgb_.data(), nullptr, nullptr, nullptr};
    int strides[4] = {frame->width * 3 * sampleBytes, 0, 0, 0};
    sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    RgbFrame f(frame->width, frame->height, depth_);
    for (std::size_t i = 0; i < f.samples.size(); ++i) {
      // 16-bit samples 0..65535 onto 0..32767.
      f.samples[i] = depth_ == 8 ? rgb_[i] : std::uint16_t((rgb_[2 * i] | (rgb_[2 * i + 1] << 8)) * 32767u / 65535u);
    }
    *out = std::move(f);
    return true;
  }

  int depth_;
  int max_;
  long long decoded_ = 0;
  long long declared_ = 0;
  long long packets_ = 0;
  bool flushed_ = false;
  std::string readFailure_;
  std::vector<std::uint8_t> rgb_;
  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecFreer> codec_;
  std::unique_ptr<SwsContext, ScalerFreer> scaler_;
  std::unique_ptr<AVPacket, PacketFreer> packet_;
  std::unique_ptr<AVPacket, PacketFreer> following_;  // read after a damaged packet, not yet sent
  std::vector<std::int64_t> damagedTimes_;            // of damaged packets sent, their frames not yet out
  std::int64_t lastTime_ = AV_NOPTS_VALUE;            // of the last packet sent
  std::unique_ptr<AVFrame, FrameFreer> frame_;
  int stream_ = -1;
};

}  // namespace

std::unique_ptr<FrameReader> openVideoReader(const std::string& path, int depth, int maxFrames, std::string* error) {
  if (depth != 8 && depth != 16) {
    *error = "depth must be 8 or 16";
    return nullptr;
  }
  av_log_set_level(AV_LOG_ERROR);
  auto decoder = std::make_unique<Decoder>(depth, maxFrames);
  if (!decoder->open(path, error)) return nullptr;
  return decoder;
}

bool decodeVideo(const std::string& path, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error) {
  std::unique_ptr<FrameReader> reader = openVideoReader(path, depth, maxFrames, error);
  if (!reader) return false;
  for (RgbFrame f; reader->next(&f);) frames->push_back(std::move(f));
  if (reader->problem().empty()) return true;
  *error = reader->problem();
  return false;
}

}  // namespace zvvideo
