// The spread of damage through a decoded stream, on streams told as a decoder gives them:
// packets in decoding order, frames in display order with the packet each came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "tools/video/damage_spread.h"

namespace {

using Frame = zvvideo::DamageSpread::Frame;

// A packet that came damaged (frame.number 0), or a frame given out.
struct Event {
  long long damagedPacket = 0;
  Frame frame{0, 0, false, false, true};
};

Event lostPacket(long long packet) { return {packet, {}}; }
// Frame `number` from `packet`: 'I' an intra picture, 'P' a referenced picture, 'B' one nothing
// is predicted from; a '!' after the kind says its own data was damaged.
Event out(long long number, long long packet, const std::string& kind) {
  return {0, {number, packet, kind.find('!') != std::string::npos, kind[0] == 'I', kind[0] != 'B'}};
}

struct SpreadRow {
  std::string name;
  std::vector<Event> events;
  std::vector<long long> named;  // in order
};

class DamageSpreadStreams : public ::testing::TestWithParam<SpreadRow> {};

TEST_P(DamageSpreadStreams, NamesTheDamagedAndWhatIsPredictedFromThem) {
  zvvideo::DamageSpread spread;
  std::vector<long long> named;
  for (const Event& e : GetParam().events) {
    if (e.frame.number == 0) {
      spread.packetDamaged(e.damagedPacket);
      continue;
    }
    for (const long long n : spread.frameOut(e.frame)) named.push_back(n);
  }
  std::sort(named.begin(), named.end());
  EXPECT_TRUE(std::adjacent_find(named.begin(), named.end()) == named.end()) << "a frame named twice";
  EXPECT_EQ(GetParam().named, named);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DamageSpreadStreams,
    ::testing::Values(
        SpreadRow{"clean", {out(1, 1, "I"), out(2, 2, "P"), out(3, 3, "P"), out(4, 4, "I")}, {}},
        // The first picture concealed: its successors up to the next key frame.
        SpreadRow{"damaged_key_frame",
                  {out(1, 1, "I!"), out(2, 2, "P"), out(3, 3, "P"), out(4, 4, "I"), out(5, 5, "P")},
                  {1, 2, 3}},
        // A key frame damaged itself does not end the spread.
        SpreadRow{"two_damaged_key_frames",
                  {out(1, 1, "P!"), out(2, 2, "I!"), out(3, 3, "P"), out(4, 4, "I"), out(5, 5, "P")},
                  {1, 2, 3}},
        // Decoded I P B B, shown I B B P: the P found damaged as it is given names the two B
        // before it, predicted backwards from it.
        SpreadRow{"backward_predicted",
                  {out(1, 1, "I"), out(2, 3, "B"), out(3, 4, "B"), out(4, 2, "P!"), out(5, 6, "B"), out(6, 5, "I"),
                   out(7, 7, "P")},
                  {2, 3, 4, 5}},
        // Nothing is predicted from a damaged B-picture of MPEG-2, flagged or concealed.
        SpreadRow{"unreferenced_b",
                  {out(1, 1, "I"), out(2, 3, "B!"), lostPacket(4), out(3, 4, "B!"), out(4, 2, "P"), out(5, 5, "P")},
                  {2, 3}},
        // A packet lost without a frame of its own (refused, or merged away).
        SpreadRow{"lost_packet", {out(1, 1, "I"), lostPacket(2), out(2, 3, "P"), out(3, 4, "P"), out(4, 5, "I")}, {2, 3}},
        // An open group: the B-pictures decoded after the key frame, shown before it, are
        // predicted from the damaged P before it too; the frames after it are whole.
        SpreadRow{"open_group",
                  {out(1, 1, "I"), out(2, 2, "P!"), out(3, 4, "B"), out(4, 5, "B"), out(5, 3, "I"), out(6, 7, "B"),
                   out(7, 6, "P")},
                  {2, 3, 4}},
        // A stream cut out of a longer one: its frames up to its first intra picture are
        // predicted from pictures it does not hold.
        SpreadRow{"starts_inside_a_group", {out(1, 1, "P"), out(2, 2, "P"), out(3, 3, "I"), out(4, 4, "P")}, {1, 2}},
        // Damage flagged on a packet after a key frame, before that key frame is given.
        SpreadRow{"damage_after_the_key_frame",
                  {out(1, 1, "P!"), lostPacket(4), out(2, 3, "B"), out(3, 2, "I"), out(4, 5, "P")},
                  {1, 2, 4}}),
    zvtest::ParamName());

}  // namespace
