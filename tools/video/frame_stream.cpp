// The ratios of the streamed video's description.
#include "tools/video/frame_stream.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace zvvideo {

// Reduces ratios to a pair of ints and words lists of frame numbers for messages.
Ratio reducedRatio(long long num, long long den) {
  if (num <= 0 || den <= 0) return {};
  const long long g = std::gcd(num, den);
  num /= g;
  den /= g;
  // Checked after the division, so 60000000000 over 2000000000 still fits as 30/1.
  if (num > 2147483647LL || den > 2147483647LL) return {};
  return Ratio{int(num), int(den)};
}

std::string framesWere(const std::vector<long long>& frames) {
  constexpr std::size_t kNamed = 20;
  if (frames.size() == 1) return "frame " + std::to_string(frames[0]) + " was";
  std::string text = "frames ";
  const std::size_t named = std::min(frames.size(), kNamed);
  for (std::size_t i = 0; i < named; ++i) {
    // Compared with the whole list, not the named part: of 25 frames, 20 are joined by commas and
    // " and 5 more" follows.
    if (i > 0) text += i + 1 == frames.size() ? " and " : ", ";
    text += std::to_string(frames[i]);
  }
  if (named < frames.size()) text += " and " + std::to_string(frames.size() - named) + " more";
  return text + " were";
}

}  // namespace zvvideo
