// Test support for the zvvideo tests: 8-bit frames encoded into a video file with FFmpeg's
// libraries (the container by name, the codec by id, lossless FFV1 on packed B, G, R or
// any codec on 4:2:0 or the chroma asked through the scaler), with the field order, the
// B-frames and muxer options asked, and a tone beside the video where an audio codec is
// asked. An interlaced order marks every frame interlaced with the field shown first as
// FFmpeg's own tools mark it (`tt` and `tb` top field first). And
// a file decoded frame by frame as the libraries decode it alone, with the frames the
// decoder says it concealed damage in and the packets it refused.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "tools/video/rgb_frame.h"

namespace zvvideo_test {

struct ClipFormat {
  const char* container = "matroska";
  AVCodecID codec = AV_CODEC_ID_FFV1;
  AVFieldOrder fieldOrder = AV_FIELD_UNKNOWN;
  const char* muxerFlags = nullptr;  // "movflags" of the mp4 muxer, e.g. "+faststart"
  bool interlacedCoding = false;     // interlaced DCT and motion estimation
  const char* encoderOption = nullptr;  // one private option of the encoder, e.g. "x264-params"
  const char* encoderValue = nullptr;
  int frameTopFirst = -1;  // 0 or 1: the frames' own flag whatever the field order says
  int maxBFrames = -1;     // between reference frames (-1: the encoder's own default)
  AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;  // of a codec other than FFV1
  const char* muxerOption = nullptr;               // one private option of the muxer, e.g. "mpegts_m2ts_mode"
  const char* muxerValue = nullptr;
  AVCodecID audioCodec = AV_CODEC_ID_NONE;  // a stereo tone at 48 kHz beside the video, as long as it is
  int quantiser = 0;  // a codec other than FFV1: every frame coded at this quantiser (0: as the encoder picks)
};

// A 440 Hz tone of `seconds` through the audio encoder into its stream (the muxer
// interleaves it with the video written before).
inline bool encodeTone(AVFormatContext* format, AVCodecContext* audio, AVStream* stream, double seconds) {
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  const auto drain = [&]() {
    while (avcodec_receive_packet(audio, packet.get()) == 0) {
      av_packet_rescale_ts(packet.get(), audio->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet.get()) < 0) return false;
    }
    return true;
  };
  const int step = audio->frame_size > 0 ? audio->frame_size : 1024;
  const auto total = static_cast<std::int64_t>(seconds * audio->sample_rate);
  for (std::int64_t start = 0; start < total; start += step) {
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    frame->format = audio->sample_fmt;
    frame->sample_rate = audio->sample_rate;
    frame->nb_samples = step;
    if (av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
      return false;
    const bool planar = av_sample_fmt_is_planar(audio->sample_fmt) != 0;
    const int channels = audio->ch_layout.nb_channels;
    for (int i = 0; i < step; ++i) {
      const double value = 0.3 * std::sin(2 * std::numbers::pi * 440 * double(start + i) / audio->sample_rate);
      for (int c = 0; c < channels; ++c) {
        const int plane = planar ? c : 0, at = planar ? i : i * channels + c;
        switch (audio->sample_fmt) {
          case AV_SAMPLE_FMT_S16:
          case AV_SAMPLE_FMT_S16P: reinterpret_cast<std::int16_t*>(frame->data[plane])[at] = std::int16_t(value * 32767); break;
          case AV_SAMPLE_FMT_FLT:
          case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(frame->data[plane])[at] = float(value); break;
          default: return false;
        }
      }
    }
    frame->pts = start;
    if (avcodec_send_frame(audio, frame.get()) < 0 || !drain()) return false;
  }
  return avcodec_send_frame(audio, nullptr) >= 0 && drain();
}

inline bool encodeClip(const std::string& path, const std::vector<zvvideo::RgbFrame>& frames, const ClipFormat& form = {}) {
  const auto fail = [](int step) {
    ADD_FAILURE() << "encoding step " << step << " failed";
    return false;
  };
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, form.container, path.c_str()) < 0) return fail(1);
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatOwner(format, [](AVFormatContext* f) {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  });
  const AVCodec* codec = avcodec_find_encoder(form.codec);
  if (!codec) return fail(2);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> ctxOwner(ctx, [](AVCodecContext* c) { avcodec_free_context(&c); });
  const bool packed = form.codec == AV_CODEC_ID_FFV1;
  ctx->width = frames[0].width;
  ctx->height = frames[0].height;
  ctx->pix_fmt = packed ? AV_PIX_FMT_BGR0 : form.pixelFormat;
  ctx->time_base = AVRational{1, 25};
  ctx->framerate = AVRational{25, 1};
  ctx->field_order = form.fieldOrder;
  if (!packed) {
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * (form.quantiser > 0 ? form.quantiser : 2);
    ctx->gop_size = 5;
    if (form.maxBFrames >= 0) ctx->max_b_frames = form.maxBFrames;
  }
  if (form.interlacedCoding) ctx->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
  if (format->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* codecOptions = nullptr;
  if (form.encoderOption) av_dict_set(&codecOptions, form.encoderOption, form.encoderValue, 0);
  const int codecOpened = avcodec_open2(ctx, codec, &codecOptions);
  av_dict_free(&codecOptions);
  if (codecOpened < 0) return fail(3);
  AVStream* stream = avformat_new_stream(format, nullptr);
  if (!stream || avcodec_parameters_from_context(stream->codecpar, ctx) < 0) return fail(4);
  stream->time_base = ctx->time_base;
  stream->avg_frame_rate = ctx->framerate;
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> audio(nullptr, [](AVCodecContext* c) { avcodec_free_context(&c); });
  AVStream* audioStream = nullptr;
  if (form.audioCodec != AV_CODEC_ID_NONE) {
    const AVCodec* audioCodec = avcodec_find_encoder(form.audioCodec);
    if (!audioCodec || !audioCodec->sample_fmts) return fail(10);
    audio.reset(avcodec_alloc_context3(audioCodec));
    audio->sample_rate = 48000;
    audio->sample_fmt = audioCodec->sample_fmts[0];
    audio->bit_rate = 128000;
    audio->time_base = AVRational{1, audio->sample_rate};
    av_channel_layout_default(&audio->ch_layout, 2);
    if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    audioStream = avformat_new_stream(format, nullptr);
    if (avcodec_open2(audio.get(), audioCodec, nullptr) < 0 || !audioStream ||
        avcodec_parameters_from_context(audioStream->codecpar, audio.get()) < 0)
      return fail(11);
    audioStream->time_base = audio->time_base;
  }
  AVDictionary* options = nullptr;
  if (form.muxerFlags) av_dict_set(&options, "movflags", form.muxerFlags, 0);
  if (form.muxerOption) av_dict_set(&options, form.muxerOption, form.muxerValue, 0);
  const bool opened = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, &options) >= 0;
  av_dict_free(&options);
  if (!opened) return fail(5);
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  const auto drain = [&]() {
    while (avcodec_receive_packet(ctx, packet.get()) == 0) {
      av_packet_rescale_ts(packet.get(), ctx->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet.get()) < 0) return fail(6);
    }
    return true;
  };
  std::unique_ptr<SwsContext, void (*)(SwsContext*)> scaler(
      packed ? nullptr
             : sws_getContext(ctx->width, ctx->height, AV_PIX_FMT_RGB24, ctx->width, ctx->height, ctx->pix_fmt,
                              SWS_BICUBIC, nullptr, nullptr, nullptr),
      [](SwsContext* s) { sws_freeContext(s); });
  std::vector<std::uint8_t> rgb(std::size_t(ctx->width) * ctx->height * 3);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    frame->format = ctx->pix_fmt;
    frame->width = ctx->width;
    frame->height = ctx->height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return fail(7);
    if (packed) {
      for (int y = 0; y < ctx->height; ++y) {
        std::uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < ctx->width; ++x) {
          for (int c = 0; c < 3; ++c) row[4 * x + 2 - c] = static_cast<std::uint8_t>(frames[k].at(x, y, c));
          row[4 * x + 3] = 0;
        }
      }
    } else {
      for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(frames[k].samples[i]);
      const std::uint8_t* planes[1] = {rgb.data()};
      const int strides[1] = {3 * ctx->width};
      sws_scale(scaler.get(), planes, strides, 0, ctx->height, frame->data, frame->linesize);
    }
    if (form.fieldOrder != AV_FIELD_UNKNOWN && form.fieldOrder != AV_FIELD_PROGRESSIVE) {
      frame->interlaced_frame = 1;
      frame->top_field_first = form.fieldOrder == AV_FIELD_TT || form.fieldOrder == AV_FIELD_TB;
    }
    if (form.frameTopFirst >= 0) {
      frame->interlaced_frame = 1;
      frame->top_field_first = form.frameTopFirst;
    }
    if (form.quantiser > 0) frame->quality = ctx->global_quality;
    frame->pts = static_cast<std::int64_t>(k);
    if (avcodec_send_frame(ctx, frame.get()) < 0 || !drain()) return fail(8);
  }
  if (avcodec_send_frame(ctx, nullptr) < 0 || !drain()) return fail(9);
  if (audio && !encodeTone(format, audio.get(), audioStream, double(frames.size()) / 25)) return fail(12);
  return av_write_trailer(format) >= 0 || fail(0);
}

struct DecodedClip {
  std::vector<zvvideo::RgbFrame> frames;
  std::vector<long long> concealed;  // the frames (from 1) the decoder flags as damaged
  long long refused = 0;             // packets the decoder refused (no frame of them)
};

// Every frame of the file's best video stream as the libraries give it, 8-bit RGB.
inline DecodedClip decodeClip(const std::string& path) {
  DecodedClip out;
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << path;
    return out;
  }
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(opened, [](AVFormatContext* f) { avformat_close_input(&f); });
  const AVCodec* codec = nullptr;
  const int stream = avformat_find_stream_info(format.get(), nullptr) < 0
                         ? -1
                         : av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> ctx(codec ? avcodec_alloc_context3(codec) : nullptr,
                                                                 [](AVCodecContext* c) { avcodec_free_context(&c); });
  if (stream < 0 || !ctx || avcodec_parameters_to_context(ctx.get(), format->streams[stream]->codecpar) < 0 ||
      avcodec_open2(ctx.get(), codec, nullptr) < 0) {
    ADD_FAILURE() << "cannot decode " << path;
    return out;
  }
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  std::unique_ptr<SwsContext, void (*)(SwsContext*)> scaler(nullptr, [](SwsContext* s) { sws_freeContext(s); });
  const auto receive = [&]() {
    while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
      scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                        AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                        nullptr, nullptr));
      zvvideo::RgbFrame rgb(frame->width, frame->height, 8);
      std::vector<std::uint8_t> bytes(rgb.samples.size());
      std::uint8_t* planes[4] = {bytes.data(), nullptr, nullptr, nullptr};
      int strides[4] = {frame->width * 3, 0, 0, 0};
      sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
      for (std::size_t i = 0; i < bytes.size(); ++i) rgb.samples[i] = bytes[i];
      out.frames.push_back(std::move(rgb));
      if (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0)
        out.concealed.push_back(static_cast<long long>(out.frames.size()));
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    // A packet refused is passed over, as players pass over it.
    if (packet->stream_index == stream && avcodec_send_packet(ctx.get(), packet.get()) < 0) ++out.refused;
    av_packet_unref(packet.get());
    receive();
  }
  avcodec_send_packet(ctx.get(), nullptr);
  receive();
  return out;
}

}  // namespace zvvideo_test
