// PNG through libpng, TIFF through libtiff.
#include "tools/host/host_image.h"

#include <png.h>
#include <tiffio.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace zvhost {

// Colours lie interleaved, three to a pixel whatever other planes exist: with two bytes a channel,
// x = 2 and c = 1 is byte (2 * 3 + 1) * 2 = 14 of the row. The position is not checked. Two-byte
// samples go through memcpy because the storage is plain bytes.
unsigned HostImage::sample(std::int32_t x, std::int32_t y, int c) const {
  const std::uint8_t* p = row(y) + (std::size_t(x) * 3 + c) * bytesPerChannel;
  if (bytesPerChannel == 1) return *p;
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The value is cut to the sample's width, not clamped: 256 stored in an 8-bit image becomes 0, so
// callers keep to the range.
void HostImage::setSample(std::int32_t x, std::int32_t y, int c, unsigned v) {
  std::uint8_t* p = row(y) + (std::size_t(x) * 3 + c) * bytesPerChannel;
  if (bytesPerChannel == 1) {
    *p = static_cast<std::uint8_t>(v);
  } else {
    auto s = static_cast<std::uint16_t>(v);
    std::memcpy(p, &s, 2);
  }
}

// The fields are set first because rowBytes() takes no size of its own. Old pixels are overwritten
// with zeros; the transparency and layer mask planes are left as they were, so a reader calls
// addLayerPlanes next.
void HostImage::allocate(std::int32_t w, std::int32_t h, std::int32_t bpc) {
  width = w;
  height = h;
  bytesPerChannel = bpc;
  pixels.assign(rowBytes() * std::size_t(h), 0);
}

// Sizes the planes from the current dimensions, so allocate must have run. The flags are set
// before the fill because samplePtr uses them to tell which plane an index means. A plane not
// asked for is emptied.
void HostImage::addLayerPlanes(bool transparencyPlane, bool layerMaskPlane, unsigned value) {
  std::size_t bytes = std::size_t(width) * std::size_t(height) * std::size_t(bytesPerChannel);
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

// Planes 0 to 2 are the interleaved colours. The extra planes are numbered without gaps: the layer
// mask is plane 4 beside a transparency plane, but plane 3 without one. Any other index gives
// null; x and y are not checked.
std::uint8_t* HostImage::samplePtr(std::int32_t x, std::int32_t y, int plane) {
  if (plane >= 0 && plane < 3) return row(y) + (std::size_t(x) * 3 + plane) * bytesPerChannel;
  // Extra planes hold one sample a pixel with no row padding: at width 10 with two bytes a sample,
  // x = 2, y = 3 lies at (3 * 10 + 2) * 2 = 64.
  std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * bytesPerChannel;
  if (plane == 3 && hasTransparency) return transparency.data() + at;
  if (plane == 3 + (hasTransparency ? 1 : 0) && hasLayerMask) return layerMask.data() + at;
  return nullptr;
}

// A plane the image lacks reads as 0, which a caller cannot tell from a stored 0. The const_cast
// lets samplePtr serve both uses; nothing is written through it.
unsigned HostImage::planeSample(std::int32_t x, std::int32_t y, int plane) const {
  const std::uint8_t* p = const_cast<HostImage*>(this)->samplePtr(x, y, plane);
  if (!p) return 0;
  if (bytesPerChannel == 1) return *p;
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Maps 0..65535 to 0..32768, rounding to nearest. The largest product plus the rounding term is
// 2147483647, which fits 32 bits. Neighbouring file values can merge: 1 and 2 both become 1.
std::uint16_t fileToHost16(std::uint16_t v) { return static_cast<std::uint16_t>((v * 32768u + 32767u) / 65535u); }

// The inverse scale: 32768 gives 65535 and 16384 gives 32768. Values above 32768 would pass the
// 16-bit range (40000 gives 79999) and are clamped. A host value in 0..32768 written out and read
// back comes out unchanged.
std::uint16_t hostToFile16(std::uint16_t v) {
  unsigned f = (unsigned(v) * 65535u + 16384u) / 32768u;
  return static_cast<std::uint16_t>(f > 65535u ? 65535u : f);
}

// An empty file succeeds with no bytes; a file that cannot be opened leaves the vector as it was.
bool readFileBytes(const std::string& path, std::vector<std::uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Length of one interleaved file row without padding, shared by writeImage and both writers so
// that they agree on the layout. Ten 16-bit pixels with transparency take 10 * 4 * 2 = 80 bytes; a
// layer mask has no part in it.
std::size_t fileRowBytes(const HostImage& image) {
  return std::size_t(image.width) * (image.hasTransparency ? 4 : 3) * std::size_t(image.bytesPerChannel);
}

// Errors end in a longjmp back to the caller's setjmp with the text kept;
// warnings are dropped.
void pngError(png_structp png, png_const_charp message) {
  // The error pointer is the string given when the struct was created. The text is copied before
  // the jump, and the setjmp handler then puts its own prefix in front. libpng requires that this
  // function never returns.
  if (auto* text = static_cast<std::string*>(png_get_error_ptr(png))) *text = message;
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; these functions keep no C++ objects with
// destructors alive across the setjmp, only plain pointers released afterwards.
bool readPng(std::FILE* file, HostImage* image, std::string* error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, &pngError, &pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *error = "out of memory";
    return false;
  }
  // Set after the setjmp and released in its handler, hence volatile.
  png_bytep* volatile rows = nullptr;
  std::uint8_t* volatile raw = nullptr;
  // Any libpng failure below lands here. Either array may still be null, which delete[] accepts.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    delete[] raw;
    *error = "damaged PNG file: " + *error;
    return false;
  }
  png_init_io(png, file);
  // Lets libpng treat minor faults in a file as warnings, which pngWarning drops, so that such a
  // file still loads.
  png_set_benign_errors(png, 1);
  png_read_info(png, info);
  // Type and depth are those stored in the file and choose the conversions: palette and grey files
  // become RGB, so that the code below meets three or four channels.
  int colourType = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (depth == 16) png_set_swap(png);  // little-endian samples in memory
  // Makes the getters below report the converted layout instead of the stored one: a 4-bit palette
  // file now shows 8 bits a sample.
  png_read_update_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  int bpc = png_get_bit_depth(png, info) == 16 ? 2 : 1;
  int channels = png_get_channels(png, info);
  // The size limit also keeps the casts to 32-bit signed sizes below in range.
  if (w == 0 || h == 0 || w > 1000000 || h > 1000000 || (channels != 3 && channels != 4)) {
    png_destroy_read_struct(&png, &info, nullptr);
    *error = "unsupported PNG layout";
    return false;
  }
  image->allocate(std::int32_t(w), std::int32_t(h), bpc);
  std::size_t rawRowBytes = std::size_t(w) * std::size_t(channels) * std::size_t(bpc);
  // The whole image is held at once because an interlaced file fills its rows over several passes.
  raw = new std::uint8_t[rawRowBytes * h];
  rows = new png_bytep[h];
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = raw + rawRowBytes * y;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  // The alpha channel becomes the layer's transparency plane.
  image->addLayerPlanes(channels == 4, false, 0);
  // Splits the interleaved pixels: channels 0 to 2 go to the colours and channel 3 to the
  // transparency plane made just above, so samplePtr finds a plane for each of them.
  for (png_uint_32 y = 0; y < h; ++y)
    for (png_uint_32 x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        std::memcpy(image->samplePtr(std::int32_t(x), std::int32_t(y), c),
                    raw + rawRowBytes * y + (std::size_t(x) * channels + c) * bpc, std::size_t(bpc));
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileSize = 0;
  // An image object used again must not keep the profile of the file before.
  image->icc.clear();
  // The profile bytes belong to the info struct, so they are copied before it is destroyed.
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize) && profile && profileSize)
    image->icc.assign(profile, profile + profileSize);
  delete[] rows;
  delete[] raw;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Expects rows already in file scale, laid out by fileRowBytes; only the byte order is still
// changed here.
bool writePng(std::FILE* file, const HostImage& image, const std::vector<std::uint8_t>& fileRows,
              std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, &pngError, &pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    *error = "out of memory";
    return false;
  }
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    delete[] rows;
    *error = "cannot write PNG file: " + *error;
    return false;
  }
  png_init_io(png, file);
  png_set_benign_errors(png, 1);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), image.bytesPerChannel * 8,
               image.hasTransparency ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The profile has to be set before png_write_info, which writes the chunks that precede the
  // pixels.
  if (!image.icc.empty())
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, image.icc.data(),
                 png_uint_32(image.icc.size()));
  png_write_info(png, info);
  // PNG stores 16-bit samples high byte first, while the rows hold them low byte first.
  if (image.bytesPerChannel == 2) png_set_swap(png);
  rows = new png_bytep[image.height];
  for (std::int32_t y = 0; y < image.height; ++y)
    rows[y] = const_cast<png_bytep>(fileRows.data() + std::size_t(y) * fileRowBytes(image));
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  delete[] rows;
  png_destroy_write_struct(&png, &info);
  return true;
}

// The handlers are process-wide, so setting them once is enough, and any other libtiff use in the
// process falls silent too. Failures then show only in return values.
void silenceTiff() {
  static bool done = false;
  if (!done) {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    done = true;
  }
}

bool readTiff(const std::string& path, HostImage* image, std::string* error) {
  silenceTiff();
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) {
    *error = "cannot open TIFF file";
    return false;
  }
  // Fields without a usable default start at 0, so a file lacking its width or height is refused
  // below. A missing photometric tag stays 0, which is neither of the two accepted kinds.
  std::uint32_t w = 0, h = 0;
  std::uint16_t bits = 0, spp = 0, planar = PLANARCONFIG_CONTIG, photometric = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  bool grey = photometric == PHOTOMETRIC_MINISBLACK && spp >= 1;
  bool rgb = photometric == PHOTOMETRIC_RGB && spp >= 3;
  if (w == 0 || h == 0 || w > 1000000 || h > 1000000 || (bits != 8 && bits != 16) || planar != PLANARCONFIG_CONTIG ||
      !(grey || rgb)) {
    TIFFClose(tif);
    *error = "unsupported TIFF layout (8/16-bit RGB or grey, contiguous)";
    return false;
  }
  int bpc = bits / 8;
  image->allocate(std::int32_t(w), std::int32_t(h), bpc);
  // The first extra sample after the colours is taken as the alpha channel.
  const int alphaAt = grey ? 1 : 3;
  // Grey with two samples (2 > 1) or RGB with four (4 > 3) gets a transparency plane; further
  // samples are skipped.
  image->addLayerPlanes(spp > alphaAt, false, 0);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(tif)));
  std::size_t need = std::size_t(w) * spp * bpc;
  // The copies below reach w * spp * bpc bytes into the line, so a shorter scanline is refused
  // first.
  if (line.size() < need) {
    TIFFClose(tif);
    *error = "damaged TIFF file";
    return false;
  }
  // Rows are read in ascending order, as compressed strips decode. libtiff delivers samples in the
  // machine's byte order, so no swap is needed as for PNG.
  for (std::uint32_t y = 0; y < h; ++y) {
    if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
      TIFFClose(tif);
      *error = "damaged TIFF file";
      return false;
    }
    std::uint8_t* dst = image->row(std::int32_t(y));
    for (std::uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        // Grey repeats its one sample in all three colours.
        int from = grey ? 0 : c;
        std::memcpy(dst + (std::size_t(x) * 3 + c) * bpc, line.data() + (std::size_t(x) * spp + from) * bpc,
                    std::size_t(bpc));
      }
    if (image->hasTransparency)
      for (std::uint32_t x = 0; x < w; ++x)
        std::memcpy(image->samplePtr(std::int32_t(x), std::int32_t(y), 3),
                    line.data() + (std::size_t(x) * spp + alphaAt) * bpc, std::size_t(bpc));
  }
  std::uint32_t profileSize = 0;
  void* profile = nullptr;
  image->icc.clear();
  // libtiff owns the profile memory, so it is copied before TIFFClose.
  if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile && profileSize) {
    auto* p = static_cast<std::uint8_t*>(profile);
    image->icc.assign(p, p + profileSize);
  }
  TIFFClose(tif);
  return true;
}

bool writeTiff(const std::string& path, const HostImage& image, const std::vector<std::uint8_t>& fileRows,
               std::string* error) {
  silenceTiff();
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) {
    *error = "cannot create TIFF file";
    return false;
  }
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(image.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(image.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t(image.bytesPerChannel * 8));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(image.hasTransparency ? 4 : 3));
  if (image.hasTransparency) {
    // Unassociated alpha: the colours are declared as not multiplied by it.
    std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, std::uint16_t(1), &extra);
  }
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // libtiff works out the default strip size from the tags set so far, so this follows the size,
  // depth, layout and compression.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  if (!image.icc.empty())
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, std::uint32_t(image.icc.size()), image.icc.data());
  bool ok = true;
  // Stops at the first row that fails; the file is still closed below.
  for (std::int32_t y = 0; ok && y < image.height; ++y)
    ok = TIFFWriteScanline(tif, const_cast<std::uint8_t*>(fileRows.data() + std::size_t(y) * fileRowBytes(image)),
                           std::uint32_t(y), 0) >= 0;
  TIFFClose(tif);
  if (!ok) *error = "cannot write TIFF file";
  return ok;
}

// Only the string is lowered, so the suffix must be given in lower case: "A.TIF" matches ".tif".
// The cast matters because tolower is undefined for negative char values.
bool endsWith(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

}  // namespace

bool readImage(const std::string& path, HostImage* image, std::string* error) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot open " + path;
    return false;
  }
  // The format is chosen by content, not by file name.
  unsigned char magic[8] = {};
  std::size_t n = std::fread(magic, 1, sizeof magic, file.get());
  bool ok;
  if (n == 8 && png_sig_cmp(magic, 0, 8) == 0) {
    // readPng expects the stream at the signature, which the probe has just consumed.
    std::rewind(file.get());
    ok = readPng(file.get(), image, error);
  } else if (n >= 4 && ((magic[0] == 'I' && magic[1] == 'I') || (magic[0] == 'M' && magic[1] == 'M'))) {
    // libtiff opens the path itself, so this handle is closed first.
    file.reset();
    ok = readTiff(path, image, error);
  } else {
    *error = "not a PNG or TIFF file: " + path;
    return false;
  }
  // Both readers leave 16-bit samples in file scale; they are brought to 0..32768 here, after a
  // successful read. The layer mask is not in the list because the readers create none. 8-bit
  // samples stay as they are.
  if (ok && image->bytesPerChannel == 2) {
    for (std::vector<std::uint8_t>* plane : {&image->pixels, &image->transparency}) {
      for (std::size_t i = 0; i + 1 < plane->size(); i += 2) {
        std::uint16_t v;
        std::memcpy(&v, &(*plane)[i], 2);
        v = fileToHost16(v);
        std::memcpy(&(*plane)[i], &v, 2);
      }
    }
  }
  return ok;
}

bool writeImage(const std::string& path, const HostImage& image, std::string* error) {
  // Interleaved file rows: R, G, B and, with a transparency plane, alpha.
  const int channels = image.hasTransparency ? 4 : 3;
  const int bpc = image.bytesPerChannel;
  // Both writers take the same packed rows, so the conversion back to file scale happens once,
  // here. A layer mask is not written.
  std::vector<std::uint8_t> fileRows(fileRowBytes(image) * std::size_t(image.height));
  for (std::int32_t y = 0; y < image.height; ++y)
    for (std::int32_t x = 0; x < image.width; ++x)
      for (int c = 0; c < channels; ++c) {
        std::uint8_t* d = fileRows.data() + fileRowBytes(image) * std::size_t(y) + (std::size_t(x) * channels + c) * bpc;
        if (bpc == 1) {
          *d = static_cast<std::uint8_t>(image.planeSample(x, y, c));
        } else {
          std::uint16_t v = hostToFile16(static_cast<std::uint16_t>(image.planeSample(x, y, c)));
          std::memcpy(d, &v, 2);
        }
      }
  // Any other extension, or none, gives a PNG.
  if (endsWith(path, ".tif") || endsWith(path, ".tiff")) return writeTiff(path, image, fileRows, error);
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = "cannot create " + path;
    return false;
  }
  bool ok = writePng(file.get(), image, fileRows, error);
  // Buffered data may fail to reach the disk only at the close, so its result counts. release()
  // keeps the smart pointer from closing the file again. The close comes first in the test so that
  // it also happens after a failed write, whose own message is kept.
  if (std::fclose(file.release()) != 0 && ok) {
    *error = "cannot write " + path;
    ok = false;
  }
  return ok;
}

}  // namespace zvhost
