// The losses of a transport stream's packets (see transport_losses.h).
#include "tools/video/transport_losses.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace zvvideo {

void TransportLosses::Closer::operator()(AVFormatContext* c) const { avformat_close_input(&c); }
void TransportLosses::Freer::operator()(AVPacket* p) const { av_packet_free(&p); }

TransportLosses::TransportLosses() = default;
TransportLosses::~TransportLosses() = default;

bool TransportLosses::open(const std::string& path, const AVInputFormat* format, int pid) {
  packet_.reset(av_packet_alloc());
  AVFormatContext* context = packet_ ? avformat_alloc_context() : nullptr;
  if (context == nullptr) return false;
  context->flags |= AVFMT_FLAG_NOPARSE;  // the container's own packets
  if (avformat_open_input(&context, path.c_str(), format, nullptr) < 0) return false;  // freed on failure
  format_.reset(context);
  pid_ = pid;
  return true;
}

// The next packet of the stream into pending_; false at the end of the file.
bool TransportLosses::readNext() {
  while (!ended_) {
    if (av_read_frame(format_.get(), packet_.get()) < 0) {
      ended_ = true;
      break;
    }
    AVStream* stream = format_->streams[packet_->stream_index];
    const bool ours = stream->id == pid_;
    if (ours) {
      pending_ = true;
      pendingPos_ = packet_->pos;
      pendingDamaged_ = (packet_->flags & AV_PKT_FLAG_CORRUPT) != 0;
    } else {
      stream->discard = AVDISCARD_ALL;  // its packets are not put together again
    }
    av_packet_unref(packet_.get());
    if (ours) return true;
  }
  return false;
}

bool TransportLosses::damagedBetween(std::int64_t from, std::int64_t to) {
  if (!format_ || from < 0) return false;
  // Frames beginning in one packet share its flag.
  bool damaged = lastPos_ == from && lastDamaged_;
  while (pending_ || readNext()) {
    if (pendingPos_ >= to && pendingPos_ != from) break;
    pending_ = false;
    if (pendingPos_ < from) continue;
    lastPos_ = pendingPos_;
    lastDamaged_ = pendingDamaged_;
    damaged = damaged || pendingDamaged_;
  }
  return damaged;
}

}  // namespace zvvideo
