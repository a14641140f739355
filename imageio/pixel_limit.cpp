// The pixel-count limit on files whose bytes do not pay for their image.
#include "imageio/pixel_limit.h"

#include <cstdlib>
#include <limits>

namespace zvhost {

std::uint64_t maxImagePixels() {
  const char* text = std::getenv(kMaxPixelsVariable);
  // The first character must be a digit because strtoull would itself skip leading spaces and take
  // a sign, reading "-1" as a huge value. Empty text fails here too.
  if (!text || *text < '0' || *text > '9') return kDefaultMaxPixels;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // Trailing text such as "12x" and a plain 0 give the default; a number too large for strtoull
  // comes back as its maximum.
  return *end == '\0' && value > 0 ? std::uint64_t(value) : kDefaultMaxPixels;
}

std::uint64_t imageMemoryBytes(std::uint64_t width, std::uint64_t height, int bytesPerChannel, bool alpha) {
  return width * height * std::uint64_t(bytesPerChannel) * (alpha ? 4 : 3);
}

bool imageCostAllowed(const char* format, std::uint64_t width, std::uint64_t height, std::uint64_t memoryBytes,
                      std::uint64_t dataBytes, bool codingBounded, std::string* error) {
  const std::uint64_t pixels = width * height, limit = maxImagePixels();
  if (pixels <= limit) return true;
  // The first test keeps the product below from wrapping. A 10000 x 10000 8-bit RGB image takes
  // 300,000,000 bytes, so it needs at least 1,171,875 bytes of data.
  const bool paid = dataBytes >= std::numeric_limits<std::uint64_t>::max() / kPaidExpansion ||
                    memoryBytes <= dataBytes * kPaidExpansion;
  // Without a bounded coding, no amount of data lifts the limit.
  if (codingBounded && paid) return true;
  *error = std::string(format) + " image of " + std::to_string(width) + " x " + std::to_string(height) +
           " refused: " + std::to_string(pixels) + " pixels is over the limit of " + std::to_string(limit) +
           (codingBounded ? " for a file whose " + std::to_string(dataBytes) + " bytes of image data hold so little of it"
                          : std::string(" for data coded without a bound on what it decodes to")) +
           " (set " + kMaxPixelsVariable + " to raise the limit)";
  return false;
}

}  // namespace zvhost
