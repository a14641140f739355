// The orientation a camera records in a photograph's Exif block (the payload of a JPEG
// APP1 marker: "Exif\0\0", then a TIFF header and its first directory), and the turn
// or mirror that shows the stored pixels the way up the camera meant. Readers apply
// it to the pixels and record 1 in the block they keep, so a saved file is not
// turned a second time by the program that opens it.
#pragma once

#include <cstdint>
#include <vector>

#include "imageio/host_image.h"

namespace zvhost {

// The orientation tag of the block's first directory (1..8); 1 when the block has
// none, is damaged or holds a value outside 1..8.
int exifOrientation(const std::vector<std::uint8_t>& exif);

// Sets the orientation tag the block already has (a block without one is left as it is).
void setExifOrientation(std::vector<std::uint8_t>* exif, int orientation);

// Turns or mirrors every plane of the image as the orientation says (5 to 8 exchange
// width and height); 1 and values outside 1..8 leave it as it is.
void orientImage(HostImage* image, int orientation);

}  // namespace zvhost
