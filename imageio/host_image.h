// The host's document: interleaved RGB rows of 8-bit samples or of 16-bit samples
// in the host's range 0..32768, with the embedded colour profile. Read from and
// written to PNG and TIFF files (8 or 16 bits per channel, RGB or grey, with or
// without alpha, which becomes the layer's transparency plane; TIFFs also in tiles,
// separate planes, palettes and grey of 1 to 4 bits, see tiff_layout.h) and JPEG files
// (8-bit RGB or grey, turned the way up their Exif orientation says); 16-bit file
// samples 0..65535 map onto 0..32768 and back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imageio/image_metadata.h"

namespace zvhost {

// Files are outside input: a file whose header declares more than this many pixels
// (or a side longer than kMaxImageSide) is refused before anything is allocated.
// 2^28 pixels, e.g. 16384 x 16384, take 2 GB as 16-bit RGB with transparency.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t(1) << 28;
inline constexpr std::uint32_t kMaxImageSide = 1000000;
bool imageSizeAllowed(std::uint64_t width, std::uint64_t height);

// A size under the cap may still be far more than a small file holds: its encoded
// data bounds what it decodes to. Every reader checks this before it allocates the
// samples, with the largest expansion its coding allows (kDeflateExpansion for zlib
// streams, 1 for stored samples); past the pixel limit of pixel_limit.h the data must
// also pay for the image, and a coding without a known bound never does.
inline constexpr std::uint64_t kDeflateExpansion = 1032;
bool encodedDataCanHold(std::uint64_t encodedBytes, std::uint64_t maxExpansion, std::uint64_t decodedBytes);

struct HostImage;
// For a reader that grows the image as rows arrive: room for the first `rows` rows of the
// image's declared width (colour samples and, when it has one, its transparency).
void growImageRows(HostImage* image, std::uint32_t rows);

struct HostImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bytesPerChannel = 1;  // 1 or 2
  std::vector<std::uint8_t> pixels;  // rows of width x 3 samples, no padding
  std::vector<std::uint8_t> icc;     // embedded profile, empty when none
  // What the file said about itself; written back when the document is saved in
  // the format it came from.
  FileMetadata metadata;
  // A layer's further planes (not kept in files): its transparency, then its
  // layer mask, each width x height samples. Plane numbers: 0..2 colours, then
  // these in that order when present.
  bool hasTransparency = false;
  bool hasLayerMask = false;
  std::vector<std::uint8_t> transparency;
  std::vector<std::uint8_t> layerMask;

  std::size_t rowBytes() const { return std::size_t(width) * 3 * std::size_t(bytesPerChannel); }
  std::uint8_t* row(std::int32_t y) { return pixels.data() + std::size_t(y) * rowBytes(); }
  const std::uint8_t* row(std::int32_t y) const { return pixels.data() + std::size_t(y) * rowBytes(); }
  // Sample c (0..2) of pixel (x, y) as a number.
  unsigned sample(std::int32_t x, std::int32_t y, int c) const;
  void setSample(std::int32_t x, std::int32_t y, int c, unsigned v);
  void allocate(std::int32_t w, std::int32_t h, std::int32_t bpc);
  // Adds the transparency and/or layer-mask planes, filled with value.
  void addLayerPlanes(bool transparencyPlane, bool layerMaskPlane, unsigned value);
  int planeCount() const { return 3 + (hasTransparency ? 1 : 0) + (hasLayerMask ? 1 : 0); }
  // Where sample (x, y) of a plane lies; null for a plane the layer lacks.
  std::uint8_t* samplePtr(std::int32_t x, std::int32_t y, int plane);
  unsigned planeSample(std::int32_t x, std::int32_t y, int plane) const;
};

// 16-bit samples between the file's range and the host's.
std::uint16_t fileToHost16(std::uint16_t v);
std::uint16_t hostToFile16(std::uint16_t v);

// Changes the depth of every plane (colours, transparency, layer mask) to
// bytesPerChannel (1 or 2), full scale onto full scale: 8-bit 255 <-> host 32768.
void changeDepth(HostImage* image, int bytesPerChannel);

// Reads a PNG, TIFF or JPEG file (chosen by its first bytes). False with *error set on failure.
bool readImage(const std::string& path, HostImage* image, std::string* error);
// The width and height that readImage would give the file, from its header alone (a
// JPEG file's Exif orientation applied): a size to check before the samples are read.
// False with *error set when the header cannot be read or declares a size over the cap.
bool readImageSize(const std::string& path, std::int32_t* width, std::int32_t* height, std::string* error);
// Writes by the name's extension: ".tif"/".tiff" TIFF, ".jpg"/".jpeg" JPEG (quality 95,
// no chroma subsampling, no transparency), anything else PNG. The file is
// written beside path and renamed over it once complete, so a failed save never
// damages the file it replaces (which keeps its permissions).
bool writeImage(const std::string& path, const HostImage& image, std::string* error);

// Writes an 8-bit grey PNG (a mask or an alpha) of width x height samples, rows without
// padding, replacing path the way writeImage does.
bool writeGreyImage(const std::string& path, std::int32_t width, std::int32_t height,
                    const std::vector<std::uint8_t>& plane, std::string* error);

// Whether a file of path's format (by its name, as writeImage chooses it) can hold the
// image; false with the reason when not. Asked before a run, so that no work is done
// for a result that cannot be saved.
bool formatCanHold(const std::string& path, const HostImage& image, std::string* error);

// Reads a whole regular file; false when it cannot be read, is not a regular file or is
// longer than maxBytes, with the reason in *why when given.
bool readFileBytes(const std::string& path, std::vector<std::uint8_t>* bytes,
                   std::uint64_t maxBytes = std::uint64_t(1) << 30, std::string* why = nullptr);

}  // namespace zvhost
