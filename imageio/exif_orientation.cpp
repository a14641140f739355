// Exif orientation: finding the tag in the block's first directory (every offset is
// checked against the block, which comes from outside) and turning the planes.
#include "imageio/exif_orientation.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace zvhost {

namespace {

// Finds the orientation entry in an Exif block and rearranges image planes to match a given
// orientation. Reading and writing the tag both go through findOrientation, which returns the
// value's place and byte order, so they touch the same two bytes. Turning the planes never touches
// the block: a caller that turns them sets the tag itself.
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kExifHeader = 6;  // "Exif\0\0"

// Offset 0 can mean "none" because a found value lies at 6 + 2 + 8 = 16 or later.
struct TagPlace {
  std::size_t offset = 0;  // of the tag's value in the block; 0 when there is none
  bool bigEndian = false;
};

// Adds the bytes most significant first: 01 12 reads as 0x0112 big-endian and 0x1201
// little-endian. The caller has checked that the bytes exist.
std::uint32_t readNumber(const std::uint8_t* p, int bytes, bool bigEndian) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t(p[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
  return v;
}

TagPlace findOrientation(const std::vector<std::uint8_t>& exif) {
  TagPlace place;
  // The 14 bytes asked for cover the Exif header and the 8-byte TIFF header, so the fixed reads
  // below stay inside the block.
  if (exif.size() < kExifHeader + 8 || std::memcmp(exif.data(), "Exif\0\0", kExifHeader) != 0) return place;
  const std::uint8_t* tiff = exif.data() + kExifHeader;
  const std::size_t size = exif.size() - kExifHeader;
  if (tiff[0] == 'M' && tiff[1] == 'M')
    place.bigEndian = true;
  else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
    return place;
  if (readNumber(tiff + 2, 2, place.bigEndian) != 42) return place;
  // Held in 64 bits so that adding to an offset near 2^32 cannot wrap round and pass the size
  // checks.
  const std::uint64_t directory = readNumber(tiff + 4, 4, place.bigEndian);
  if (directory + 2 > size) return place;
  const std::uint32_t entries = readNumber(tiff + directory, 2, place.bigEndian);
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = directory + 2 + 12 * i;
    // The entry count comes from the block and may promise more than it holds; the search stops at
    // the first entry that would cross the end.
    if (entry + 12 > size) break;
    if (readNumber(tiff + entry, 2, place.bigEndian) != kOrientationTag) continue;
    if (readNumber(tiff + entry + 2, 2, place.bigEndian) != kShortType ||
        readNumber(tiff + entry + 4, 4, place.bigEndian) != 1)
      break;
    place.offset = kExifHeader + std::size_t(entry) + 8;  // a single short lies in the entry itself
    break;
  }
  return place;
}

// Where the pixel shown at (x, y) lies in the stored plane of width w and height h.
struct Source {
  std::int32_t x, y;
};
// Orientation 6 with a stored plane 4 wide and 3 high: shown (0, 0) comes from stored (0, 2) and
// shown (2, 0) from stored (0, 0), a quarter turn clockwise.
Source storedPixel(int orientation, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
  }
}

void orientPlane(std::vector<std::uint8_t>* plane, std::size_t pixelBytes, int orientation, std::int32_t w,
                 std::int32_t h) {
  const bool swapsSides = orientation >= 5;
  const std::int32_t shownWidth = swapsSides ? h : w, shownHeight = swapsSides ? w : h;
  // A separate buffer is needed, as writing in place would overwrite pixels still to be read. Rows
  // are packed without padding in both.
  std::vector<std::uint8_t> shown(plane->size());
  for (std::int32_t y = 0; y < shownHeight; ++y) {
    std::uint8_t* out = shown.data() + std::size_t(y) * std::size_t(shownWidth) * pixelBytes;
    for (std::int32_t x = 0; x < shownWidth; ++x) {
      const Source s = storedPixel(orientation, x, y, w, h);
      std::memcpy(out + std::size_t(x) * pixelBytes,
                  plane->data() + (std::size_t(s.y) * std::size_t(w) + std::size_t(s.x)) * pixelBytes, pixelBytes);
    }
  }
  plane->swap(shown);
}

}  // namespace

int exifOrientation(const std::vector<std::uint8_t>& exif) {
  const TagPlace place = findOrientation(exif);
  if (!place.offset) return 1;
  const auto v = int(readNumber(exif.data() + place.offset, 2, place.bigEndian));
  return v >= 1 && v <= 8 ? v : 1;
}

void setExifOrientation(std::vector<std::uint8_t>* exif, int orientation) {
  const TagPlace place = findOrientation(*exif);
  if (!place.offset) return;
  std::uint8_t* p = exif->data() + place.offset;
  // The value keeps the block's byte order: 1 is written as 00 01 big-endian and 01 00
  // little-endian.
  p[place.bigEndian ? 0 : 1] = std::uint8_t(orientation >> 8);
  p[place.bigEndian ? 1 : 0] = std::uint8_t(orientation & 0xFF);
}

void orientImage(HostImage* image, int orientation) {
  if (orientation < 2 || orientation > 8) return;
  const std::size_t bpc = std::size_t(image->bytesPerChannel);
  orientPlane(&image->pixels, 3 * bpc, orientation, image->width, image->height);
  if (image->hasTransparency) orientPlane(&image->transparency, bpc, orientation, image->width, image->height);
  if (image->hasLayerMask) orientPlane(&image->layerMask, bpc, orientation, image->width, image->height);
  // Exchanged last, since each orientPlane call above needs the stored width and height.
  if (orientation >= 5) std::swap(image->width, image->height);
}

}  // namespace zvhost
