// What a file may cost beyond what it holds. A coding that bounds what its bytes decode to
// (stored samples, PackBits, LZW, deflate, Huffman-coded JPEG) refuses a file whose data
// is too short for its declared size; but those bounds are loose (deflate gives 1032 bytes
// for one, LZW thousands, and an 8-bit grey or a 1-bit file triples or grows 24 times over
// as RGB), and some codings have none (a JPEG stream inside a TIFF, zstd, lzma, arithmetic-
// coded JPEG: a few hundred bytes decode to any size). So an image over a pixel-count limit
// is read only from a file whose coding bounds it and whose bytes are at least 1/256 of the
// image it becomes in memory; any other is refused with a message that names the limit and
// the variable that raises it.
#pragma once

#include <cstdint>
#include <string>

namespace zvhost {

inline constexpr const char* kMaxPixelsVariable = "ZV_MAX_IMAGE_PIXELS";
// 2^26 pixels (e.g. 8192 x 8192), a quarter of the document limit: at 16 bits an image at
// the limit takes 384 MB of RGB and 128 MB of transparency, its largest block under the
// 512 MB that no input of 64 KB may reach (the fuzz rule), and about 1.5 GB in a program
// that holds a result beside it. Image libraries guard the same way at a similar size for
// 8-bit samples (179 megapixels, 512 MB of RGB); ours may be 16-bit, twice the bytes.
inline constexpr std::uint64_t kDefaultMaxPixels = std::uint64_t(1) << 26;
// Past the limit a file must hold at least a byte for this many bytes of the image in
// memory: photographs compress losslessly a few times over and scans of documents
// some tens of times, while a file that only a bomb or a flat field fills does not.
inline constexpr std::uint64_t kPaidExpansion = 256;

// The limit: ZV_MAX_IMAGE_PIXELS when it is a whole number above 0, else the default.
std::uint64_t maxImagePixels();

// Bytes of a width x height image in memory (RGB, and a transparency plane with alpha).
std::uint64_t imageMemoryBytes(std::uint64_t width, std::uint64_t height, int bytesPerChannel, bool alpha);

// Whether dataBytes of coded image data may be read as a width x height image taking
// memoryBytes, their coding bounding what they decode to (codingBounded) or not; false
// with the reason in *error, which starts with `format` ("TIFF", "JPEG", ...).
bool imageCostAllowed(const char* format, std::uint64_t width, std::uint64_t height, std::uint64_t memoryBytes,
                      std::uint64_t dataBytes, bool codingBounded, std::string* error);

}  // namespace zvhost
