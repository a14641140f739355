// Decoding of video files (see video_decoder.h). Every libav object is owned by a
// handle that frees it, so an error on any step releases what was opened.
#include "tools/video/video_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "imageio/host_image.h"
#include "imageio/pixel_limit.h"
#include "tools/video/damage_spread.h"
#include "tools/video/transport_losses.h"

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

// Codings whose B-pictures no other picture is predicted from (in H.264 and its successors
// a B-picture may be a reference).
bool bPicturesUnreferenced(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_H263:
    case AV_CODEC_ID_H263P:
    case AV_CODEC_ID_VC1:
    case AV_CODEC_ID_WMV3: return true;
    default: return false;
  }
}

// Where the file's end cuts a transport stream: on a whole packet, inside the video's data
// (inside one of its packets, or inside another's while the video's last packet goes on),
// or inside a packet of another stream or a table with the video's data whole.
enum class TransportEnd { Whole, InsideVideo, InsideOther };

// A packet handed to the decoder: its time stamp, its number in the stream, and whether it
// came from damaged data. A decoder holds a frame for a few packets at most, so the last
// kHeld of them are enough to tell which one a frame came from.
struct Sent {
  std::int64_t time;
  long long index;
  bool damaged;
};
constexpr std::size_t kHeld = 64;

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
    following_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!packet_ || !following_ || !frame_) {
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
    transport_ = std::string_view(format->iformat->name) == "mpegts";
    if (std::int64_t size = 0; transport_ && format->iformat->priv_class != nullptr &&
                               av_opt_get_int(format->priv_data, "ts_packetsize", 0, &size) >= 0 &&
                               (size == 188 || size == 192 || size == 204))
      transportPacketSize_ = int(size);
    // A transport stream's video is cut into frames by a parser, seen or not while it is read.
    if (AVCodecParserContext* parser = transport_ ? av_parser_init(codec->id) : nullptr) {
      resplit_ = true;
      av_parser_close(parser);
    }
    // Where the parser re-cuts the stream, its packets' own flags are read beside it, from a
    // file that can be read twice (not a pipe); where they cannot be, the flags the parser
    // passes on still name what they can.
    if (transport_ && resplit_ && format->pb != nullptr && (format->pb->seekable & AVIO_SEEKABLE_NORMAL))
      static_cast<void>(losses_.open(path, format->iformat, stream->id));
    videoPid_ = stream->id;
    bUnreferenced_ = bPicturesUnreferenced(codec->id);
    info_.frameCount = declared_;
    if (max_ > 0 && (info_.frameCount == 0 || info_.frameCount > max_)) info_.frameCount = max_;
    return true;
  }

  bool next(RgbFrame* out) override {
    if (done() || !problem().empty()) return false;
    while (true) {
      const int rc = avcodec_receive_frame(codec_.get(), frame_.get());
      if (rc == 0) {
        const Sent* from = sentPacketOf(frame_.get());
        const Damage damage = damageOf(frame_.get(), from);
        if (damage == Damage::CutShort) {
          av_frame_unref(frame_.get());
          return stop("the file ends inside the data of frame " + std::to_string(packets_));
        }
        if (damage == Damage::AfterTheCut) {
          av_frame_unref(frame_.get());
          return stop(endingReason());
        }
        // Without a time that matches, the frame is taken for one of the last packet sent.
        const DamageSpread::Frame told{decoded_ + 1, from != nullptr ? from->index : packets_,
                                       damage == Damage::Concealed,
                                       frame_->key_frame != 0 || frame_->pict_type == AV_PICTURE_TYPE_I,
                                       !(bUnreferenced_ && frame_->pict_type == AV_PICTURE_TYPE_B)};
        std::string error;
        const bool ok = convert(frame_.get(), out, &error);
        av_frame_unref(frame_.get());
        if (!ok) return stop(error);
        ++decoded_;
        for (const long long named : spread_.frameOut(told)) noteDamaged(named);
        return true;
      }
      if (rc == AVERROR_EOF) {
        const std::string why = endingReason();
        return why.empty() ? false : stop(why);
      }
      if (rc != AVERROR(EAGAIN)) {
        if (!refuse(rc)) return false;
        continue;
      }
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

  // Why the stream ended early once the decoder has given out all it holds; empty when it
  // ended with the file. Packets, not frames, are compared with the count: a decoder may
  // drop a frame that an edit list leaves out.
  std::string endingReason() const {
    std::string why = refusedRun_ > 1 ? refusal_ : std::string();
    const auto add = [&why](const std::string& part) {
      if (!part.empty()) why += (why.empty() ? "" : "; ") + part;
    };
    add(readFailure_);
    if (declared_ > packets_)
      add("the file declares " + std::to_string(declared_) + " frames and holds " + std::to_string(packets_));
    if (readFailure_.empty()) add(containerStop());
    return why;
  }

  // A video frame's time (AV_TIME_BASE) at the stream's rate, 1/25 s where it is not known.
  std::int64_t framePeriod() const {
    const AVRational rate = format_->streams[stream_]->avg_frame_rate;
    return rate.num > 0 && rate.den > 0 ? av_rescale(AV_TIME_BASE, rate.den, rate.num) : AV_TIME_BASE / 25;
  }

  // Where the container could be read no further before the file's end: its last packet
  // flagged as read short where the file goes on, or (a Matroska file, whose duration is
  // where its last frame ends) the packets of every stream ending before its duration.
  // Empty where it was read to its end.
  std::string containerStop() const {
    const std::int64_t period = framePeriod();
    const std::int64_t start = format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
    const bool declared = std::string_view(format_->iformat->name).starts_with("matroska") &&
                          format_->duration != AV_NOPTS_VALUE && format_->duration > 0;
    const std::int64_t end = declared ? start + format_->duration : 0;
    // Half a frame of slack: the duration is rounded to the container's clock.
    const bool endsShort = declared && declared_ == 0 && readEnd_ != AV_NOPTS_VALUE && readEnd_ < end - period / 2;
    if (!stoppedInside_ && !endsShort) return {};
    std::string why = "the container could not be read past byte " + std::to_string(std::max<std::int64_t>(readBytes_, 0)) +
                      " of " + std::to_string(std::max<std::int64_t>(avio_size(format_->pb), 0));
    const auto seconds = [](std::int64_t t) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", double(t) / AV_TIME_BASE);
      return std::string(text);
    };
    const AVStream* video = format_->streams[stream_];
    const std::int64_t videoStart =
        video->start_time != AV_NOPTS_VALUE ? av_rescale_q(video->start_time, video->time_base, AV_TIME_BASE_Q) : start;
    const long long held = declared_ > 0 ? declared_ : declared ? (end - videoStart + period / 2) / period : 0;
    if (held > packets_ && declared && readEnd_ != AV_NOPTS_VALUE)
      why += " (" + std::to_string(packets_) + " of the file's " + std::to_string(held) + " frames, " +
             seconds(readEnd_ - start) + " s of " + seconds(format_->duration) + " s)";
    else
      why += " (" + std::to_string(packets_) + " frames read)";
    return why;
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
      // How far the container was read, in the file and in time, over every stream.
      if (packet->pos >= 0 && packet->size > 0) readBytes_ = std::max(readBytes_, packet->pos + packet->size);
      // A video frame without a duration is taken to last a frame at the stream's rate.
      if (const std::int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts; t != AV_NOPTS_VALUE) {
        const AVRational base = format_->streams[packet->stream_index]->time_base;
        std::int64_t until = av_rescale_q(t + std::max<std::int64_t>(packet->duration, 0), base, AV_TIME_BASE_Q);
        if (packet->duration <= 0 && packet->stream_index == stream_) until += framePeriod();
        readEnd_ = readEnd_ == AV_NOPTS_VALUE ? until : std::max(readEnd_, until);
      }
      if (packet->stream_index == stream_) {
        // The parser is seen while the stream is read (it is closed at its end).
        const AVCodecParserContext* parser = av_stream_get_parser(format_->streams[stream_]);
        if (parser != nullptr && !(parser->flags & PARSER_FLAG_COMPLETE_FRAMES)) resplit_ = true;
        if (parser != nullptr && (parser->flags & PARSER_FLAG_COMPLETE_FRAMES)) wholeFrames_ = true;
        return true;
      }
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
  // what it holds) when the file ends or cannot be read further. One packet is read ahead,
  // so that the file's last packet is known as it is sent.
  bool sendNextPacket() {
    if (!started_) {
      started_ = true;
      ahead_ = readStreamPacket(following_.get());
    }
    if (!ahead_) return flush();
    av_packet_move_ref(packet_.get(), following_.get());
    ahead_ = readStreamPacket(following_.get());
    final_ = !ahead_;
    // Where a parser cuts the container's packets into frames (a transport or program
    // stream), a frame's packet carries the flags of the container's packet that completed
    // it, the one the next frame begins in: a flag is the next frame's. The last frame's
    // own container packet is the one whose flag the frame before carries.
    const bool flagged = (packet_->flags & AV_PKT_FLAG_CORRUPT) != 0;
    // A transport stream's own packets say what the parser passed over.
    const bool lost = transport_ && losses_.damagedBetween(packet_->pos, ahead_ ? following_->pos : INT64_MAX);
    const bool damaged = (resplit_ ? carried_ || (final_ && flagged) : flagged) || lost;
    carried_ = resplit_ && flagged;
    if (final_ && endsInsideLastPacket(damaged)) {
      // Decoded, a packet cut short would give a frame whose rest is made up. Frames held
      // from before it that are shown after it go with it, where the times run on (not
      // across the join of two recordings, whose times start again).
      if (packet_->dts != AV_NOPTS_VALUE && lastDts_ != AV_NOPTS_VALUE && packet_->dts > lastDts_)
        cutTime_ = timeOf(packet_.get());
      // A packet read short where the file goes on is where its container stopped.
      const bool atTheEnd = transport_ || reachesTheFileEnd(packet_.get());
      av_packet_unref(packet_.get());
      if (atTheEnd) fileEndsInside(packets_ + 1);
      else stoppedInside_ = true;
      return flush();
    }
    ++packets_;
    if (damaged) spread_.packetDamaged(packets_);
    sent_.push_back({timeOf(packet_.get()), packets_, damaged});
    if (sent_.size() > kHeld) sent_.pop_front();
    lastPos_ = packet_->pos;
    lastSize_ = packet_->size;
    lastDts_ = packet_->dts;
    const int s = avcodec_send_packet(codec_.get(), packet_.get());
    av_packet_unref(packet_.get());
    if (s < 0 && s != AVERROR_EOF) return refuse(s);
    refusedRun_ = 0;
    return true;
  }

  // Whether the file ends inside its last packet, as its container tells: a transport stream
  // (which flags the packets it lost, and does not know where its last frame ends) when its
  // end cuts the video's data, another file when its container flagged the packet (read
  // short). What the container cannot tell, the decoder does (damageOf, refuse).
  bool endsInsideLastPacket(bool damaged) {
    if (!readFailure_.empty()) return false;  // said as it stands
    return transport_ ? transportEnd() == TransportEnd::InsideVideo : damaged;
  }

  // Whether the decoder tells if the file ends inside its last frame: where the container
  // cannot tell where the last one ends (a program stream, a bare stream). A container that
  // gives whole frames, whose headers alone are parsed, knows each frame's size and flags
  // one read short; a transport stream says by where it ends.
  bool decoderJudgesTheEnd() const { return !transport_ && !wholeFrames_; }

  // Whether a packet's data reaches the file's end (where it is not known, it is taken to).
  bool reachesTheFileEnd(const AVPacket* packet) const {
    constexpr std::int64_t kSlack = 64;  // a chunk's header or padding after it
    const std::int64_t size = format_->pb != nullptr ? avio_size(format_->pb) : -1;
    return packet->pos < 0 || size < 0 || packet->pos + packet->size + kSlack >= size;
  }

  // Whether a transport packet's adaptation field pads its data out: it holds stuffing after
  // what it says, or says nothing at all.
  static bool paddedOut(const std::uint8_t* packet) {
    const int length = packet[4];
    if (length == 0) return true;   // one byte of stuffing
    if (length > 183) return false;  // not a field a packet can hold
    const int flags = packet[5];
    int used = 1;
    if (flags & 0x10) used += 6;  // clock reference
    if (flags & 0x08) used += 6;  // original clock reference
    if (flags & 0x04) used += 1;  // splice countdown
    if ((flags & 0x02) && used < length) used += 1 + packet[5 + used];  // private data
    if ((flags & 0x01) && used < length) used += 1 + packet[5 + used];  // extension
    return flags == 0 || used < length;
  }

  // Where the file's end cuts a transport stream. Its last whole packets line up with its
  // end (not where junk follows them), or end where a packet begins that the file cuts
  // short; that packet's header tells its stream (one cut before its program identifier
  // holds no data). Cut inside another stream's packet, the video's data is whole where its
  // last packet ends its piece of the stream: a piece that does not fill its last packet is
  // padded out, so a last packet full of data goes on past the cut (or, once in 184 pieces,
  // ends exactly with it). Past the last few hundred packets it is taken to be whole.
  TransportEnd transportEnd() {
    AVIOContext* pb = format_->pb;
    if (pb == nullptr || !(pb->seekable & AVIO_SEEKABLE_NORMAL)) return TransportEnd::Whole;
    const int unit = transportPacketSize_;
    const int sync = unit == 192 ? 4 : 0;  // after the time stamp of a 192-byte packet
    constexpr int kWhole = 3;
    constexpr int kLookedBack = 256;
    const std::int64_t size = avio_size(pb);
    if (size < unit * (kWhole + 1)) return TransportEnd::Whole;
    const int span = int(std::min<std::int64_t>(size, std::int64_t(unit) * (kLookedBack + 1)));
    std::vector<std::uint8_t> tail(std::size_t(span), 0);
    if (avio_seek(pb, size - span, SEEK_SET) < 0 || avio_read(pb, tail.data(), span) != span) return TransportEnd::Whole;
    const auto pidAt = [&](std::size_t at) { return ((tail[at + 1] & 0x1f) << 8) | tail[at + 2]; };
    for (int rest = 0; rest < unit; ++rest) {
      bool aligned = true;
      for (int k = 1; k <= kWhole && aligned; ++k) aligned = tail[std::size_t(span - rest - k * unit + sync)] == 0x47;
      if (!aligned) continue;
      const std::size_t cut = std::size_t(span - rest + sync);  // the sync byte of the packet cut short
      if (rest <= sync || tail[cut] != 0x47) return TransportEnd::Whole;
      if (rest - sync >= 3 && pidAt(cut) == videoPid_) return TransportEnd::InsideVideo;
      for (std::int64_t at = std::int64_t(cut) - unit; at >= 0 && tail[std::size_t(at)] == 0x47; at -= unit) {
        if (pidAt(std::size_t(at)) != videoPid_) continue;
        const int fields = (tail[std::size_t(at) + 3] >> 4) & 3;  // adaptation field, payload
        if (fields == 2) continue;                                // no data: a clock reference
        return fields == 3 && paddedOut(&tail[std::size_t(at)]) ? TransportEnd::InsideOther : TransportEnd::InsideVideo;
      }
      return TransportEnd::InsideOther;
    }
    return TransportEnd::Whole;
  }

  void fileEndsInside(long long packet) {
    if (endsInsideSaid_) return;
    endsInsideSaid_ = true;
    const std::string why = "the file ends inside the data of frame " + std::to_string(packet);
    readFailure_ = readFailure_.empty() ? why : why + "; " + readFailure_;
  }

  // A packet the decoder refuses gives no frame. Within the stream that is damage, decoded
  // past as the decoder decodes on (a transport stream that lost the start of a picture),
  // and the frames after it may be predicted from what it lost; where it refuses every
  // packet from one on to the file's end, the stream stops decoding there. The file's last
  // packet refused says the file ends inside it where the container cannot tell
  // (decoderJudgesTheEnd).
  bool refuse(int code) {
    if (code == AVERROR(ENOMEM)) return stop(avError(code));
    if (refusedRun_++ == 0) refusal_ = avError(code);
    if (final_ && decoderJudgesTheEnd()) {
      fileEndsInside(packets_);
      return true;
    }
    noteRefused();
    spread_.packetDamaged(packets_);
    return true;
  }

  static std::int64_t timeOf(const AVPacket* p) { return p->pts != AV_NOPTS_VALUE ? p->pts : p->dts; }

  // The packet sent that a frame was decoded from, matched by its time stamp (the last sent
  // with it); null where the frame has no time or none matches.
  const Sent* sentPacketOf(const AVFrame* frame) const {
    const std::int64_t time = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->pkt_dts;
    if (time == AV_NOPTS_VALUE) return nullptr;
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
      if (it->time == time) return &*it;
    return nullptr;
  }

  enum class Damage { None, Concealed, CutShort, AfterTheCut };

  // A frame decoded from a packet flagged damaged, or one its decoder concealed errors in,
  // is concealed damage. The decoder finding the picture incomplete in the frame of the
  // file's last packet tells the file was cut short inside it where the container cannot
  // (decoderJudgesTheEnd). Once the last packet was cut off, a frame shown after it is not
  // given.
  Damage damageOf(const AVFrame* frame, const Sent* from) {
    constexpr int kIncomplete =
        FF_DECODE_ERROR_INVALID_BITSTREAM | FF_DECODE_ERROR_CONCEALMENT_ACTIVE | FF_DECODE_ERROR_DECODE_SLICES;
    const bool decoderSays = (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || frame->decode_error_flags != 0;
    const std::int64_t time = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->pkt_dts;
    if (time != AV_NOPTS_VALUE && cutTime_ != AV_NOPTS_VALUE && time > cutTime_) return Damage::AfterTheCut;
    // The frame of the last packet by its time, else (a bare stream has no times) by where
    // its data lies and its size (two small frames may begin in one read of the file).
    const bool ofTheLastPacket = from != nullptr ? from->index == packets_
                                                 : time == AV_NOPTS_VALUE && frame->pkt_pos >= 0 &&
                                                       frame->pkt_pos == lastPos_ && frame->pkt_size == lastSize_;
    if (decoderJudgesTheEnd() && final_ && ofTheLastPacket && (frame->decode_error_flags & kIncomplete) != 0)
      return Damage::CutShort;
    return decoderSays || (from != nullptr && from->damaged) ? Damage::Concealed : Damage::None;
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
  std::unique_ptr<AVPacket, PacketFreer> following_;  // read ahead, not yet sent
  bool started_ = false;
  bool ahead_ = false;   // following_ holds a packet
  bool final_ = false;   // the last packet sent is the file's last
  bool transport_ = false;
  int transportPacketSize_ = 188;
  bool resplit_ = false;      // a parser cuts the container's packets into frames
  bool wholeFrames_ = false;  // the container's packets are whole frames, their headers parsed
  bool carried_ = false;      // the last packet read carried the next one's damage
  bool endsInsideSaid_ = false;
  bool stoppedInside_ = false;    // the last packet was read short where the file goes on
  int videoPid_ = -1;             // the video stream's identifier in its container
  bool bUnreferenced_ = false;    // its B-pictures are not predicted from
  TransportLosses losses_;        // a transport stream's packets' own flags
  DamageSpread spread_;
  std::int64_t readBytes_ = -1;              // where the last data the container gave ends
  std::int64_t readEnd_ = AV_NOPTS_VALUE;    // the latest end of a packet of any stream (AV_TIME_BASE)
  std::deque<Sent> sent_;       // the last packets sent, whose frames may not be out yet
  std::int64_t lastPos_ = -1;   // of the last packet sent: where it lies in the file, its size
  int lastSize_ = -1;
  std::int64_t lastDts_ = AV_NOPTS_VALUE;
  std::int64_t cutTime_ = AV_NOPTS_VALUE;  // of the last packet, cut off
  std::string refusal_;   // why the decoder refused the first of the packets it refused last
  int refusedRun_ = 0;    // packets it refused since it last took one
  std::unique_ptr<AVFrame, FrameFreer> frame_;
  int stream_ = -1;
};

}  // namespace

std::unique_ptr<FrameReader> openVideoReader(const std::string& path, int depth, int maxFrames, std::string* error,
                                             bool quiet) {
  if (depth != 8 && depth != 16) {
    *error = "depth must be 8 or 16";
    return nullptr;
  }
  // A damaged stream has the decoder say several lines a frame; the run's own lines name
  // the frames.
  av_log_set_level(quiet ? AV_LOG_QUIET : AV_LOG_ERROR);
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
