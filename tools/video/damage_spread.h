// Which frames of a decoded stream came from damaged data: the frames whose own data was
// damaged, and those predicted from them, until the next intra picture decoded whole; a
// stream that does not begin at one has its first frames predicted from pictures it does
// not hold. Frames are given out in display order while damage spreads in decoding order:
// each frame is told with its packet's number in decoding order, and a damaged picture found
// late names the frames already given that were decoded after it (B-pictures predicted
// backwards from it).
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace zvvideo {

class DamageSpread {
 public:
  // A packet (numbered in decoding order) that came damaged or that the decoder refused:
  // what is decoded after it may be predicted from what it lost.
  void packetDamaged(long long packet);

  struct Frame {
    long long number;  // as given out, from 1
    long long packet;  // its packet in decoding order, from 1
    bool damaged;      // its own data: flagged by the container or concealed by the decoder
    bool key;          // decoded by itself (an intra picture)
    bool referenced;   // other pictures may be predicted from it (false: a B-picture of a
                       // coding whose B-pictures never are)
  };
  // The frames to name as decoded from damaged data on giving out `frame`: itself where its
  // data was damaged or it is predicted from damage, and frames given before it that were
  // decoded after its damaged picture. Each frame is named once.
  std::vector<long long> frameOut(const Frame& frame);

 private:
  struct Given {
    long long number;
    long long packet;
    bool named;
  };
  void spreadFrom(long long packet);

  // Damaged packets (from 1) later ones may be predicted from, in order; 0 stands for the
  // pictures before the file's first.
  std::deque<long long> sources_{0};
  std::deque<Given> given_;        // frames given since the last key frame decoded whole
};

}  // namespace zvvideo
