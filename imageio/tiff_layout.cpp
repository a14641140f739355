// A TIFF's samples, in any layout the reader takes, brought into the host's document.
#include "imageio/tiff_layout.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zvhost {

namespace {

// Checks the tags of an open TIFF and condenses them into a TiffLayout with ready-made lookup
// tables, then decodes strips or tiles through those tables into the host image. readLayout must
// have succeeded before readTiffSamples runs, because the reading half relies on its depth, sample
// count, tables and tile limits without testing them again. Both reading loops pick one storeRun
// instantiation by bit depth and hand it runs of pixels; a stride and a first sample number are
// all that tell it interleaved data from a single plane.
constexpr std::uint16_t kMaxSamplesPerPixel = 8;
// Tiles are a few hundred samples a side; one far larger than the image is refused
// before its buffer is made.
constexpr std::uint64_t kSmallTileBytes = std::uint64_t(16) << 20;
constexpr std::uint64_t kMaxTileBytes = std::uint64_t(512) << 20;

// Whether the palette's colours are 8-bit ones: every entry an 8-bit value widened
// (v * 257, as libtiff's writers and most others store them) or, as some old writers
// did, an 8-bit value as it stands; *widened says which.
bool eightBitPalette(const std::uint16_t* const map[3], std::size_t n, bool* widened) {
  // Both flags start true and each entry can only clear them. 32896 (128 * 257) keeps all257 but
  // clears allNarrow, and a plain 128 does the opposite. Only 0 passes both tests, so an all-zero
  // map counts as widened, which gives the same colours either way.
  bool all257 = true, allNarrow = true;
  for (int c = 0; c < 3; ++c)
    for (std::size_t i = 0; i < n; ++i) {
      all257 = all257 && map[c][i] % 257 == 0;
      allNarrow = allNarrow && map[c][i] < 256;
    }
  *widened = all257;
  return all257 || allNarrow;
}

// Samples of up to 8 bits onto 0..top, full scale onto full scale.
std::vector<std::uint16_t> scaledTable(int bits, bool inverted, unsigned top) {
  const unsigned most = (1u << bits) - 1;
  std::vector<std::uint16_t> table(most + 1);
  // Adding most / 2 rounds to nearest. At 2 bits onto 255, v = 1 gives (255 + 1) / 3 = 85; at 1
  // bit inverted, v = 0 gives 255. The largest product, 255 * 65535, still fits in 32 bits.
  for (unsigned v = 0; v <= most; ++v)
    table[v] = std::uint16_t(((inverted ? most - v : v) * top + most / 2) / most);
  return table;
}

}  // namespace

bool readLayout(TIFF* tif, TiffLayout* l, std::string* error) {
  std::uint16_t planar = PLANARCONFIG_CONTIG, photometric = 0, format = SAMPLEFORMAT_UINT;
  // TIFFGetField leaves its output alone when the tag is absent, so a missing width or height
  // keeps whatever the caller's struct held, 0 in a fresh one.
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l->width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l->height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l->bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l->samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l->compression);
  if (!imageSizeAllowed(l->width, l->height)) {
    *error = "TIFF image too large";
    return false;
  }
  const std::uint16_t b = l->bits;
  const bool lowBits = b == 1 || b == 2 || b == 4 || b == 8;
  // Depths such as 12 match none of the three layouts, which is what lets storeFor treat every
  // depth it does not list as 16.
  const bool greyLayout = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
                          l->samples >= 1 && (lowBits || b == 16);
  const bool rgbLayout = photometric == PHOTOMETRIC_RGB && l->samples >= 3 && (b == 8 || b == 16);
  const bool paletteLayout = photometric == PHOTOMETRIC_PALETTE && l->samples >= 1 && (lowBits || b == 16);
  l->separate = planar == PLANARCONFIG_SEPARATE;
  l->tiled = TIFFIsTiled(tif);
  if (!(greyLayout || rgbLayout || paletteLayout) || format != SAMPLEFORMAT_UINT ||
      l->samples > kMaxSamplesPerPixel || (planar != PLANARCONFIG_CONTIG && !l->separate)) {
    *error = "unsupported TIFF layout (grey at 1 to 16 bits, RGB at 8 or 16, or a palette; with or without alpha)";
    return false;
  }
  l->grey = greyLayout;
  l->palette = paletteLayout;
  const int colours = rgbLayout ? 3 : 1;
  // Any sample beyond the colours counts as alpha, but only the first is used: with 5 samples of
  // RGB, sample 3 is the alpha and sample 4 is skipped.
  l->alpha = l->samples > colours;
  // Provisional for a palette, whose host depth follows from its colours and alpha rather than
  // from the index size.
  l->hostBytes = b == 16 ? 2 : 1;
  const bool whiteAtZero = photometric == PHOTOMETRIC_MINISWHITE;
  if (l->palette) {
    std::uint16_t* map[3] = {};
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &map[0], &map[1], &map[2]) || !map[0] || !map[1] || !map[2]) {
      *error = "damaged TIFF file: a palette image without its colour map";
      return false;
    }
    // One entry for each possible index, so a raw index of b bits can never run past the tables
    // built here.
    const std::size_t n = std::size_t(1) << b;
    bool widened = false;
    const bool eightBit = eightBitPalette(map, n, &widened);
    // 16-bit colours, or a 16-bit alpha beside 8-bit ones, make a 16-bit image.
    l->hostBytes = !eightBit || (l->alpha && b == 16) ? 2 : 1;
    for (int c = 0; c < 3; ++c) {
      l->colourTable[c].resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned v = map[c][i];
        // Entries are converted to the host depth once, here. For an 8-bit host a widened 32896
        // becomes 128; for a 16-bit host made necessary by the alpha, a narrow 128 becomes 32896.
        l->colourTable[c][i] = std::uint16_t(!eightBit ? v : l->hostBytes == 2 ? (widened ? v : v * 257)
                                                                               : (widened ? v / 257 : v));
      }
    }
  } else if (b < 16) {
    // White at zero is folded into the table, so storeRun needs no inversion for these depths.
    // 16-bit grey gets no table, and the empty table is how storeRun recognises it.
    l->colourTable[0] = scaledTable(b, whiteAtZero, 255);
  }
  l->invertGrey16 = l->grey && b == 16 && whiteAtZero;
  // Alpha is never inverted, even beside white-at-zero grey. It shares hostBytes with the colours,
  // so a 4-bit alpha next to 16-bit palette colours maps 15 to 65535.
  if (b < 16) l->alphaTable = scaledTable(b, false, l->hostBytes == 2 ? 65535 : 255);
  if (l->tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &l->tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &l->tileLength);
    // readTiles advances by these sizes, so a zero would keep its loops from ever ending.
    if (l->tileWidth == 0 || l->tileLength == 0) {
      *error = "damaged TIFF file: tiles without a size";
      return false;
    }
    const std::uint64_t tileBytes = std::uint64_t(TIFFTileSize64(tif));
    const std::uint64_t imageBytes = std::uint64_t(TIFFScanlineSize64(tif)) * l->height;
    // A tile may take 16 MiB whatever the image, or as much as the image itself if that is more,
    // but never over 512 MiB. A tiny image thus accepts a 16 MiB tile and a 100 MiB one accepts a
    // tile of up to 100 MiB.
    if (tileBytes == 0 || tileBytes > std::min(kMaxTileBytes, std::max(kSmallTileBytes, imageBytes))) {
      *error = "damaged TIFF file: its tiles are far larger than the image";
      return false;
    }
  }
  return true;
}

namespace {

template <int Bits>
unsigned rawSample(const std::uint8_t* row, std::size_t j) {
  if constexpr (Bits == 8) {
    return row[j];
  } else if constexpr (Bits == 16) {
    // Copied bytewise because the row buffer promises no alignment for 16-bit access; libtiff has
    // already put the samples in native byte order.
    std::uint16_t v;
    std::memcpy(&v, row + 2 * j, 2);
    return v;
  } else {
    // Samples are packed from the high bit down. For Bits = 2 and j = 5, bit is 10, so byte 1 is
    // shifted right by 8 - 2 - 2 = 4 and masked with 3.
    const std::size_t bit = j * Bits;
    return (row[bit >> 3] >> (8 - Bits - (bit & 7))) & ((1u << Bits) - 1);
  }
}

// With one host byte, v is already at most 255: the tables are scaled to that, and raw 16-bit
// samples are stored directly only when hostBytes is 2.
inline void put(std::uint8_t* p, int hostBytes, unsigned v) {
  if (hostBytes == 1) {
    *p = std::uint8_t(v);
  } else {
    const std::uint16_t s = std::uint16_t(v);
    std::memcpy(p, &s, 2);
  }
}

// Stores `count` pixels of one file row, from column x0 of image row y: `stride` samples
// a pixel in `src`, the first of them the pixel's sample `first` (all of them interleaved,
// or one plane's).
template <int Bits>
void storeRun(const TiffLayout& l, HostImage* im, const std::uint8_t* src, std::uint32_t y, std::uint32_t x0,
              std::uint32_t count, int stride, int first) {
  const int hb = l.hostBytes;
  std::uint8_t* colours = im->row(std::int32_t(y)) + std::size_t(x0) * 3 * hb;
  // The transparency plane is addressed as width samples a row with no padding, while the colour
  // rows go through im->row.
  std::uint8_t* alpha = l.alpha ? im->transparency.data() + (std::size_t(y) * l.width + x0) * hb : nullptr;
  const int alphaAt = l.grey || l.palette ? 1 : 3;
  // k is the sample's number within the pixel and at its place in src. Interleaved RGBA has stride
  // 4 and first 0, so the two agree; a separate alpha plane has stride 1 and first 3, so k = 3 is
  // read at 0. Samples after the alpha match no branch.
  for (int k = first; k < first + stride; ++k) {
    const int at = k - first;
    if (k == alphaAt && alpha) {
      for (std::uint32_t i = 0; i < count; ++i) {
        unsigned v = rawSample<Bits>(src, std::size_t(i) * stride + at);
        if constexpr (Bits < 16) v = l.alphaTable[v];
        put(alpha + std::size_t(i) * hb, hb, v);
      }
    } else if (k == 0 && (l.grey || l.palette)) {
      const bool table = !l.colourTable[0].empty();
      for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned v = rawSample<Bits>(src, std::size_t(i) * stride + at);
        std::uint8_t* d = colours + std::size_t(i) * 3 * hb;
        if (l.palette) {
          for (int c = 0; c < 3; ++c) put(d + c * hb, hb, l.colourTable[c][v]);
        } else {
          // Without a table this is 16-bit grey, where white at zero turns a raw 0 into 65535.
          const unsigned g = table ? l.colourTable[0][v] : l.invertGrey16 ? 65535 - v : v;
          for (int c = 0; c < 3; ++c) put(d + c * hb, hb, g);
        }
      }
    } else if (k < 3 && !l.grey && !l.palette) {
      // RGB is stored without a table, since its file depth and host depth are the same.
      for (std::uint32_t i = 0; i < count; ++i)
        put(colours + (std::size_t(i) * 3 + k) * hb, hb, rawSample<Bits>(src, std::size_t(i) * stride + at));
    }
  }
}

using StoreFn = void (*)(const TiffLayout&, HostImage*, const std::uint8_t*, std::uint32_t, std::uint32_t,
                         std::uint32_t, int, int);

StoreFn storeFor(int bits) {
  switch (bits) {
    case 1: return &storeRun<1>;
    case 2: return &storeRun<2>;
    case 4: return &storeRun<4>;
    case 8: return &storeRun<8>;
    default: return &storeRun<16>;
  }
}

// The planes read: every sample's when interleaved (one pass), else the colours' and
// the alpha's, one after the other.
int planesToRead(const TiffLayout& l) {
  if (!l.separate) return 1;
  // Planes after the alpha are left unread.
  return (l.grey || l.palette ? 1 : 3) + (l.alpha ? 1 : 0);
}

ReadOutcome readStrips(TIFF* tif, const TiffLayout& l, HostImage* image,
                       const std::function<bool(std::uint32_t)>& roomFor) {
  const StoreFn store = storeFor(l.bits);
  std::vector<std::uint8_t> line;
  try {
    line.resize(std::size_t(TIFFScanlineSize64(tif)));
  } catch (const std::bad_alloc&) {
    return ReadOutcome::NoMemory;
  }
  const int stride = l.separate ? 1 : l.samples;
  // With separate planes the whole image is passed over once a plane, so roomFor starts again from
  // 1 row for each later plane and must accept counts below those it has already granted.
  for (int plane = 0; plane < planesToRead(l); ++plane)
    for (std::uint32_t y = 0; y < l.height; ++y) {
      if (TIFFReadScanline(tif, line.data(), y, std::uint16_t(plane)) < 0) return ReadOutcome::Damaged;
      // Room comes before storing, and storeRun fetches its row pointers anew on each call, so the
      // image may move its buffers when it grows.
      if (!roomFor(y + 1)) return ReadOutcome::NoMemory;
      store(l, image, line.data(), y, 0, l.width, stride, plane);
    }
  return ReadOutcome::Read;
}

ReadOutcome readTiles(TIFF* tif, const TiffLayout& l, HostImage* image,
                      const std::function<bool(std::uint32_t)>& roomFor) {
  const StoreFn store = storeFor(l.bits);
  const std::uint64_t tileBytes = std::uint64_t(TIFFTileSize64(tif));  // checked with the layout
  const std::size_t tileRow = std::size_t(TIFFTileRowSize64(tif));
  std::vector<std::uint8_t> tile;
  try {
    tile.resize(std::size_t(tileBytes));
  } catch (const std::bad_alloc&) {
    return ReadOutcome::NoMemory;
  }
  const int stride = l.separate ? 1 : l.samples;
  for (std::uint32_t ty = 0; ty < l.height; ty += l.tileLength) {
    // Tiles at the bottom edge are stored only as far as the image goes: a height of 600 with
    // tiles of 256 leaves 88 rows at ty = 512.
    const std::uint32_t rows = std::min(l.tileLength, l.height - ty);
    if (!roomFor(ty + rows)) return ReadOutcome::NoMemory;
    // All planes of one band of tiles are read before the next band, so roomFor is asked once a
    // band with rising counts, unlike in readStrips.
    for (int plane = 0; plane < planesToRead(l); ++plane)
      for (std::uint32_t tx = 0; tx < l.width; tx += l.tileWidth) {
        if (TIFFReadTile(tif, tile.data(), tx, ty, 0, std::uint16_t(plane)) < 0) return ReadOutcome::Damaged;
        // Right-edge tiles are cut to the image's width, but their rows still lie tileRow bytes
        // apart, padding included.
        const std::uint32_t columns = std::min(l.tileWidth, l.width - tx);
        for (std::uint32_t r = 0; r < rows; ++r)
          store(l, image, tile.data() + r * tileRow, ty + r, tx, columns, stride, plane);
      }
  }
  return ReadOutcome::Read;
}

}  // namespace

ReadOutcome readTiffSamples(TIFF* tif, const TiffLayout& layout, HostImage* image,
                            const std::function<bool(std::uint32_t)>& roomFor) {
  return layout.tiled ? readTiles(tif, layout, image, roomFor) : readStrips(tif, layout, image, roomFor);
}

}  // namespace zvhost
