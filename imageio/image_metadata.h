// What an image file says about itself beside its pixels and colour profile: the
// PNG chunks gAMA, sRGB, cHRM, pHYs, tEXt/zTXt/iTXt and tIME, the TIFF
// description, resolution and orientation tags with the XMP and image-resource
// blocks, and a JPEG file's Exif block. A document saved in the format it was read from writes them back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zvhost {

struct PngText {
  int compression = -1;  // libpng's: -1 tEXt, 0 zTXt, 1 iTXt, 2 compressed iTXt
  std::string key, text, language, translatedKey;
  bool operator==(const PngText&) const = default;
};

struct PngPhysical {
  std::uint32_t x = 0, y = 0;  // pixels per unit
  int unit = 0;                // 0 unknown (aspect ratio only), 1 metre
  bool operator==(const PngPhysical&) const = default;
};

struct PngTime {
  std::uint16_t year = 0;
  std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const PngTime&) const = default;
};

struct PngMetadata {
  std::optional<std::int32_t> gamma;   // x 100000
  std::optional<int> srgbIntent;
  std::optional<std::array<std::int32_t, 8>> chromaticities;  // white, red, green, blue x/y, x 100000
  std::optional<PngPhysical> physical;
  std::vector<PngText> texts;
  std::optional<PngTime> time;
  bool operator==(const PngMetadata&) const = default;
};

struct TiffResolution {
  float x = 0, y = 0;
  std::uint16_t unit = 2;  // 1 none, 2 inch, 3 centimetre
  bool operator==(const TiffResolution&) const = default;
};

struct TiffMetadata {
  std::vector<std::pair<std::uint32_t, std::string>> texts;  // ASCII tags by number
  std::optional<TiffResolution> resolution;
  std::uint16_t orientation = 0;  // 0: not given
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> blocks;  // XMP, image resources
  bool operator==(const TiffMetadata&) const = default;
};

struct JpegMetadata {
  // The APP1 payload ("Exif\0\0" and a TIFF structure), its orientation already
  // applied to the pixels and recorded as 1; empty when the file has none.
  std::vector<std::uint8_t> exif;
  bool operator==(const JpegMetadata&) const = default;
};

struct FileMetadata {
  PngMetadata png;
  TiffMetadata tiff;
  JpegMetadata jpeg;
  bool operator==(const FileMetadata&) const = default;
};

}  // namespace zvhost
