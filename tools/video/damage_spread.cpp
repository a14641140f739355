// The spread of damage through a decoded stream (see damage_spread.h).
#include "tools/video/damage_spread.h"

#include <algorithm>

namespace zvvideo {

namespace {

// A decoder reorders a few frames at most: frames given this far back were decoded before
// any picture still to come.
constexpr std::size_t kReorderHeld = 64;

}  // namespace

void DamageSpread::spreadFrom(long long packet) {
  const auto at = std::lower_bound(sources_.begin(), sources_.end(), packet);
  if (at == sources_.end() || *at != packet) sources_.insert(at, packet);
}

void DamageSpread::packetDamaged(long long packet) { spreadFrom(packet); }

std::vector<long long> DamageSpread::frameOut(const Frame& frame) {
  std::vector<long long> named;
  // A key frame is decoded by itself; any other from the pictures decoded before it.
  const bool predicted = !frame.key && !sources_.empty() && sources_.front() < frame.packet;
  const bool damaged = frame.damaged || predicted;
  if (frame.damaged && frame.referenced) {
    spreadFrom(frame.packet);
    for (Given& g : given_) {
      if (g.named || g.packet <= frame.packet) continue;
      g.named = true;
      named.push_back(g.number);
    }
  } else if (!frame.referenced) {
    // A flagged packet whose picture nothing is predicted from spreads nothing.
    const auto at = std::lower_bound(sources_.begin(), sources_.end(), frame.packet);
    if (at != sources_.end() && *at == frame.packet) sources_.erase(at);
  }
  if (frame.key && !damaged) {
    // What follows in display order is decoded after it, and predicted from it on: the
    // damage before it is left behind (pictures shown before it are given already).
    sources_.erase(sources_.begin(), std::lower_bound(sources_.begin(), sources_.end(), frame.packet));
    given_.clear();
  }
  given_.push_back({frame.number, frame.packet, damaged});
  if (given_.size() > kReorderHeld) given_.pop_front();
  if (damaged) named.push_back(frame.number);
  return named;
}

}  // namespace zvvideo
