// The host's document in memory: its samples and planes, and its depth changes. The
// files it comes from and goes to are host_image_files.cpp.
#include "imageio/host_image.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zvhost {

// Checks image sizes, gives access to samples and converts them between depths. Colour lies
// interleaved, three samples to a pixel, while transparency and layer mask are separate planes of
// one sample per pixel, present only when their flags are set. samplePtr turns a plane number into
// an address, and planeSample and addLayerPlanes rely on it. Samples take one or two bytes;
// two-byte ones run from 0 to 32768 in memory, and fileToHost16 and hostToFile16 convert to and
// from a 65535 scale.
bool imageSizeAllowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

bool encodedDataCanHold(std::uint64_t encodedBytes, std::uint64_t maxExpansion, std::uint64_t decodedBytes) {
  // A few kilobytes of slack for stream headers and a last partial block.
  constexpr std::uint64_t kSlack = 4096;
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  // Here the product and slack would overflow 64 bits, so the true bound exceeds any decodedBytes.
  // Otherwise 1000 encoded bytes at an expansion of 10 allow 14096; an expansion of 0 leaves only
  // the slack.
  if (maxExpansion != 0 && encodedBytes > (limit - kSlack) / maxExpansion) return true;
  return decodedBytes <= encodedBytes * maxExpansion + kSlack;
}

unsigned HostImage::sample(std::int32_t x, std::int32_t y, int c) const {
  const std::uint8_t* p = row(y) + (std::size_t(x) * 3 + c) * bytesPerChannel;
  if (bytesPerChannel == 1) return *p;
  std::uint16_t v;
  // Copied bytewise because the address in a byte buffer need not be aligned for a 16-bit read.
  std::memcpy(&v, p, 2);
  return v;
}

void HostImage::setSample(std::int32_t x, std::int32_t y, int c, unsigned v) {
  std::uint8_t* p = row(y) + (std::size_t(x) * 3 + c) * bytesPerChannel;
  if (bytesPerChannel == 1) {
    *p = static_cast<std::uint8_t>(v);
  } else {
    auto s = static_cast<std::uint16_t>(v);
    std::memcpy(p, &s, 2);
  }
}

void HostImage::allocate(std::int32_t w, std::int32_t h, std::int32_t bpc) {
  width = w;
  height = h;
  bytesPerChannel = bpc;
  // rowBytes() takes no arguments and works from the fields, so they are set first. Old colour
  // samples are all cleared; the other two planes are not touched.
  pixels.assign(rowBytes() * std::size_t(h), 0);
}

void HostImage::addLayerPlanes(bool transparencyPlane, bool layerMaskPlane, unsigned value) {
  std::size_t bytes = std::size_t(width) * std::size_t(height) * std::size_t(bytesPerChannel);
  // The flags must be set before the loop, because samplePtr consults them to find each plane.
  hasTransparency = transparencyPlane;
  hasLayerMask = layerMaskPlane;
  transparency.assign(transparencyPlane ? bytes : 0, 0);
  layerMask.assign(layerMaskPlane ? bytes : 0, 0);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      for (int p = 3; p < planeCount(); ++p) {
        std::uint8_t* s = samplePtr(x, y, p);
        if (bytesPerChannel == 1) {
          *s = static_cast<std::uint8_t>(value);
        } else {
          auto v = static_cast<std::uint16_t>(value);
          std::memcpy(s, &v, 2);
        }
      }
}

// Plane 3 is the transparency if there is one, else the layer mask; the mask is plane 4 only when
// both exist. Other numbers give null. Coordinates are not checked.
std::uint8_t* HostImage::samplePtr(std::int32_t x, std::int32_t y, int plane) {
  if (plane >= 0 && plane < 3) return row(y) + (std::size_t(x) * 3 + plane) * bytesPerChannel;
  std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * bytesPerChannel;
  if (plane == 3 && hasTransparency) return transparency.data() + at;
  if (plane == 3 + (hasTransparency ? 1 : 0) && hasLayerMask) return layerMask.data() + at;
  return nullptr;
}

unsigned HostImage::planeSample(std::int32_t x, std::int32_t y, int plane) const {
  const std::uint8_t* p = const_cast<HostImage*>(this)->samplePtr(x, y, plane);
  // The cast only reuses the lookup; nothing is written through the pointer. An absent plane reads
  // as 0, just like a stored zero.
  if (!p) return 0;
  if (bytesPerChannel == 1) return *p;
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Adding half the divisor rounds to nearest, and 65535 becomes exactly 32768. The largest product
// still fits 32 bits.
std::uint16_t fileToHost16(std::uint16_t v) { return static_cast<std::uint16_t>((v * 32768u + 32767u) / 65535u); }

std::uint16_t hostToFile16(std::uint16_t v) {
  unsigned f = (unsigned(v) * 65535u + 16384u) / 32768u;
  // Values above 32768 would pass 65535 and wrap in the cast, so they are held at full scale.
  return static_cast<std::uint16_t>(f > 65535u ? 65535u : f);
}

namespace {

// Full scale onto full scale, rounded: 8-bit 255 <-> host 32768.
std::uint16_t widen8(unsigned v) { return static_cast<std::uint16_t>((v * 32768u + 127u) / 255u); }
std::uint8_t narrow16(unsigned v) {
  // Limiting v to 32768 first keeps the result within 255; 16384 gives 128.
  const unsigned n = (std::min(v, 32768u) * 255u + 16384u) / 32768u;
  return static_cast<std::uint8_t>(n);
}

// Depths are 1 or 2 bytes. An empty plane stays empty, so absent planes can be passed through.
std::vector<std::uint8_t> planeAtDepth(const std::vector<std::uint8_t>& plane, int from, int to) {
  if (from == to) return plane;
  std::vector<std::uint8_t> out(plane.size() / std::size_t(from) * std::size_t(to));
  const std::size_t n = plane.size() / std::size_t(from);
  if (to == 2) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint16_t v = widen8(plane[i]);
      std::memcpy(&out[2 * i], &v, 2);
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      std::uint16_t v;
      std::memcpy(&v, &plane[2 * i], 2);
      out[i] = narrow16(v);
    }
  }
  return out;
}

}  // namespace

void changeDepth(HostImage* image, int bytesPerChannel) {
  const int from = image->bytesPerChannel;
  if (from == bytesPerChannel) return;
  image->pixels = planeAtDepth(image->pixels, from, bytesPerChannel);
  image->transparency = planeAtDepth(image->transparency, from, bytesPerChannel);
  image->layerMask = planeAtDepth(image->layerMask, from, bytesPerChannel);
  image->bytesPerChannel = bytesPerChannel;
}

// Existing rows keep their contents and added ones are zero, in the colour and, if present, the
// transparency. The height field is left unchanged.
void growImageRows(HostImage* image, std::uint32_t rows) {
  const std::size_t pixels = std::size_t(image->width) * rows;
  image->pixels.resize(image->rowBytes() * rows);
  if (image->hasTransparency) image->transparency.resize(pixels * std::size_t(image->bytesPerChannel));
}

}  // namespace zvhost
