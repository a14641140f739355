// The layouts of a TIFF's samples that the reader takes (every baseline one, and 16 bits):
// grey (black or white at zero) at 1, 2, 4, 8 or 16 bits, RGB at 8 or 16, a palette of
// 1 to 16-bit indices, each with or without an alpha sample after the colours; samples
// interleaved or in separate planes, in strips or in tiles. They are brought into the
// host's document as RGB rows at 8 bits (16 for 16-bit samples, and for a palette whose
// colours use all 16 bits) with the alpha as its transparency plane.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imageio/host_image.h"

namespace zvhost {

struct TiffLayout {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 0, samples = 0, compression = COMPRESSION_NONE;
  bool separate = false;  // one plane a sample
  bool tiled = false;
  std::uint32_t tileWidth = 0, tileLength = 0;
  bool palette = false, grey = false;
  bool alpha = false;  // the first sample after the colours becomes the transparency plane
  int hostBytes = 1;   // bytes a host sample
  // What each raw colour sample becomes (for up to 8 bits, and for palette indices): one
  // table, or three (R, G, B) for a palette; alpha samples of up to 8 bits through their own.
  std::vector<std::uint16_t> colourTable[3];
  std::vector<std::uint16_t> alphaTable;
  bool invertGrey16 = false;  // 16-bit grey with white at zero
};

// Reads and checks the layout from the directory's tags; false with the reason in *error.
bool readLayout(TIFF* tif, TiffLayout* layout, std::string* error);

enum class ReadOutcome { Read, Damaged, NoMemory };

// Reads every row of the image into `image` (sized and with its planes set for the
// layout); roomFor(rows) is asked before rows up to `rows` are stored and may grow the image.
ReadOutcome readTiffSamples(TIFF* tif, const TiffLayout& layout, HostImage* image,
                            const std::function<bool(std::uint32_t)>& roomFor);

}  // namespace zvhost
