// TIFF files written with libtiff in every layout a reader may meet: strips or tiles,
// samples interleaved or in separate planes, grey at 1 to 16 bits (black or white at
// zero), RGB, palettes of 1 to 16-bit indices, with or without alpha, any coding and
// either byte order; and the same picture in the plainest layout (8 or 16-bit grey or
// RGB in contiguous uncompressed strips), to compare with.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zvtest {

struct TiffLayoutSample {
  std::uint32_t width = 37, height = 29;  // not a whole number of tiles or strips
  std::uint16_t bits = 8;
  std::uint16_t photometric = PHOTOMETRIC_RGB;
  bool alpha = false;
  bool separate = false;
  std::uint32_t tile = 0;         // tile side (a multiple of 16); 0 for strips
  std::uint32_t rowsPerStrip = 5;
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint16_t predictor = 1;
  bool bigEndian = false;
  bool widePalette = false;       // a palette of colours that use all 16 bits

  int colours() const { return photometric == PHOTOMETRIC_RGB ? 3 : 1; }
  int samples() const { return colours() + (alpha ? 1 : 0); }
};

// Sample k of pixel (x, y), below 2^bits: every value of a small depth appears.
inline unsigned layoutSample(const TiffLayoutSample& s, std::uint32_t x, std::uint32_t y, int k) {
  const unsigned top = s.bits == 16 ? 65535u : (1u << s.bits) - 1;
  const unsigned v = x * 2654435761u + y * 40503u + unsigned(k) * 977u;
  return (v ^ (v >> 13)) % (top + 1);
}

// The palette's colour c of index i: 8-bit colours widened (v * 257, as libtiff's tools
// write them) or colours of all 16 bits.
inline std::uint16_t paletteColour(const TiffLayoutSample& s, std::uint32_t i, int c) {
  const std::uint32_t v = (i * 7919u + unsigned(c) * 104729u) ^ (i >> 3);
  return s.widePalette ? std::uint16_t(v * 40503u >> 7) : std::uint16_t((v & 0xFF) * 257u);
}

namespace tiff_layout_detail {

// Packs `n` samples of `bits` (most significant bits first) after `at` bits of `out`.
inline void pack(std::vector<std::uint8_t>* out, std::size_t* at, unsigned v, int bits) {
  if (bits == 16) {
    const std::uint16_t w = std::uint16_t(v);
    std::memcpy(out->data() + *at / 8, &w, 2);
  } else if (bits == 8) {
    (*out)[*at / 8] = std::uint8_t(v);
  } else {
    (*out)[*at / 8] |= std::uint8_t(v << (8 - bits - int(*at % 8)));
  }
  *at += std::size_t(bits);
}

// Row y from column x0, `count` pixels, of the samples `first` to `first + n - 1`,
// packed and padded to a byte.
inline std::vector<std::uint8_t> packedRow(const TiffLayoutSample& s, std::uint32_t y, std::uint32_t x0,
                                           std::uint32_t count, int first, int n, std::size_t bytes) {
  std::vector<std::uint8_t> row(bytes);
  std::size_t at = 0;
  for (std::uint32_t x = x0; x < x0 + count; ++x)
    for (int k = first; k < first + n; ++k) pack(&row, &at, x < s.width && y < s.height ? layoutSample(s, x, y, k) : 0, s.bits);
  return row;
}

}  // namespace tiff_layout_detail

inline bool writeLayoutTiff(const std::string& path, const TiffLayoutSample& s) {
  TIFF* t = TIFFOpen(path.c_str(), s.bigEndian ? "wb" : "wl");
  if (!t) return false;
  const int spp = s.samples();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(spp));
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, s.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, s.compression);
  if (s.predictor != 1) TIFFSetField(t, TIFFTAG_PREDICTOR, s.predictor);
  if (s.alpha) {
    const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, std::uint16_t(1), &extra);
  }
  std::vector<std::uint16_t> map[3];
  if (s.photometric == PHOTOMETRIC_PALETTE) {
    for (int c = 0; c < 3; ++c) {
      map[c].resize(std::size_t(1) << s.bits);
      for (std::uint32_t i = 0; i < map[c].size(); ++i) map[c][i] = paletteColour(s, i, c);
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
  }
  const int planes = s.separate ? spp : 1, n = s.separate ? 1 : spp;
  bool ok = true;
  if (s.tile) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, s.tile);
    TIFFSetField(t, TIFFTAG_TILELENGTH, s.tile);
    const std::size_t rowBytes = std::size_t(TIFFTileRowSize64(t));
    for (int p = 0; p < planes && ok; ++p)
      for (std::uint32_t ty = 0; ty < s.height && ok; ty += s.tile)
        for (std::uint32_t tx = 0; tx < s.width && ok; tx += s.tile) {
          std::vector<std::uint8_t> tile;
          for (std::uint32_t r = 0; r < s.tile; ++r) {
            const auto row = tiff_layout_detail::packedRow(s, ty + r, tx, s.tile, s.separate ? p : 0, n, rowBytes);
            tile.insert(tile.end(), row.begin(), row.end());
          }
          ok = TIFFWriteTile(t, tile.data(), tx, ty, 0, std::uint16_t(p)) >= 0;
        }
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip);
    const std::size_t rowBytes = std::size_t(TIFFScanlineSize64(t));
    for (int p = 0; p < planes && ok; ++p)
      for (std::uint32_t y = 0; y < s.height && ok; ++y) {
        auto row = tiff_layout_detail::packedRow(s, y, 0, s.width, s.separate ? p : 0, n, rowBytes);
        ok = TIFFWriteScanline(t, row.data(), y, std::uint16_t(p)) >= 0;
      }
  }
  TIFFClose(t);
  return ok;
}

// The same picture as 8-bit (16-bit for 16-bit samples and wide palettes) grey or RGB
// in contiguous uncompressed strips: palettes looked up, small depths scaled to 8 bits,
// white at zero turned over.
inline bool writePlainTiff(const std::string& path, const TiffLayoutSample& s) {
  const bool palette = s.photometric == PHOTOMETRIC_PALETTE;
  const bool grey = !palette && s.photometric != PHOTOMETRIC_RGB;
  const bool wideAlpha = s.alpha && s.bits == 16;
  const int bits = palette ? (s.widePalette || wideAlpha ? 16 : 8) : s.bits == 16 ? 16 : 8;
  const int colours = grey ? 1 : 3, spp = colours + (s.alpha ? 1 : 0);
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(bits));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(spp));
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, s.height);
  if (s.alpha) {
    const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, std::uint16_t(1), &extra);
  }
  const unsigned top = s.bits == 16 ? 65535u : (1u << s.bits) - 1, outTop = bits == 16 ? 65535u : 255u;
  const auto scaled = [&](unsigned v) { return s.bits == bits ? v : (v * outTop + top / 2) / top; };
  bool ok = true;
  std::vector<std::uint8_t> row(std::size_t(s.width) * spp * bits / 8);
  for (std::uint32_t y = 0; y < s.height && ok; ++y) {
    std::size_t at = 0;
    std::fill(row.begin(), row.end(), 0);
    for (std::uint32_t x = 0; x < s.width; ++x) {
      const unsigned v = layoutSample(s, x, y, 0);
      for (int c = 0; c < colours; ++c) {
        unsigned out;
        if (palette) {
          out = paletteColour(s, v, c);
          if (bits == 8) out /= 257;
        } else {
          const unsigned raw = grey ? v : layoutSample(s, x, y, c);
          out = scaled(s.photometric == PHOTOMETRIC_MINISWHITE ? top - raw : raw);
        }
        tiff_layout_detail::pack(&row, &at, out, bits);
      }
      if (s.alpha) tiff_layout_detail::pack(&row, &at, scaled(layoutSample(s, x, y, s.colours())), bits);
    }
    ok = TIFFWriteScanline(t, row.data(), y, 0) >= 0;
  }
  TIFFClose(t);
  return ok;
}

}  // namespace zvtest
