// The losses a transport stream's demuxer finds in one of its streams, packet by packet.
// Read for decoding, the stream is cut into frames by a parser, which hands on only the
// flags of the container's packet a frame is completed in: a packet no frame is completed
// in (the stream's first, one a frame continues into) loses its flag there, and with it the
// packets lost inside it. Read a second time, beside the decoding and without the parser,
// every packet of the stream comes with its own flags.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVInputFormat;
struct AVPacket;

namespace zvvideo {

class TransportLosses {
 public:
  TransportLosses();
  ~TransportLosses();
  TransportLosses(const TransportLosses&) = delete;
  TransportLosses& operator=(const TransportLosses&) = delete;

  // Reads the stream of the transport stream's program identifier `pid` in the file; false
  // where it cannot be opened (nothing is known then).
  bool open(const std::string& path, const AVInputFormat* format, int pid);

  // Whether a packet of the stream beginning at a byte of [from, to), or at `from`, came
  // flagged damaged. Asked for spans that follow one another through the file.
  bool damagedBetween(std::int64_t from, std::int64_t to);

 private:
  bool readNext();

  struct Closer {
    void operator()(AVFormatContext* c) const;
  };
  struct Freer {
    void operator()(AVPacket* p) const;
  };
  std::unique_ptr<AVFormatContext, Closer> format_;
  std::unique_ptr<AVPacket, Freer> packet_;
  int pid_ = -1;
  bool ended_ = false;
  bool pending_ = false;  // a packet read that lies beyond the span asked last
  std::int64_t pendingPos_ = -1;
  bool pendingDamaged_ = false;
  std::int64_t lastPos_ = -1;  // of the last packet taken into a span
  bool lastDamaged_ = false;
};

}  // namespace zvvideo
