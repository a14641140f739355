// The ratios of the streamed video's description.
#include "tools/video/frame_stream.h"

#include <numeric>

namespace zvvideo {

Ratio reducedRatio(long long num, long long den) {
  if (num <= 0 || den <= 0) return {};
  const long long g = std::gcd(num, den);
  num /= g;
  den /= g;
  if (num > 2147483647LL || den > 2147483647LL) return {};
  return Ratio{int(num), int(den)};
}

}  // namespace zvvideo
