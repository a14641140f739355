// TIFF documents through libtiff, in every layout tiff_layout.h takes. The reader is
// handed outside input: libtiff may allocate no single block beyond a bound, the declared
// size is checked against the document limits and the sample layout against what a
// document holds before the pixels are allocated, the strips' (or tiles') byte counts
// bound what they can decode to, an image over the pixel limit is read only when they
// pay for it (pixel_limit.h; a coding without a known bound never does, and gets its rows
// as they arrive below it), libtiff's messages go to the caller's error text, not to
// standard error, and a file whose tags claim more than the metadata budget
// (metadata_budget.h) is refused before libtiff reads them.
#include <tiffio.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "imageio/image_file_formats.h"
#include "imageio/metadata_budget.h"
#include "imageio/pixel_limit.h"
#include "imageio/tiff_layout.h"

namespace zvhost {

namespace {

// Strips of a document at the size limit stay far below this.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t(512) << 20;

const std::uint32_t kTextTags[] = {TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,
                                   TIFFTAG_MODEL,        TIFFTAG_PAGENAME,         TIFFTAG_SOFTWARE,
                                   TIFFTAG_DATETIME,     TIFFTAG_ARTIST,           TIFFTAG_HOSTCOMPUTER,
                                   TIFFTAG_COPYRIGHT};
const std::uint32_t kBlockTags[] = {TIFFTAG_XMLPACKET, TIFFTAG_PHOTOSHOP};

// The first error of an open file is kept as the reason; warnings are dropped.
int keepError(TIFF*, void* userData, const char*, const char* format, va_list args) {
  auto* text = static_cast<std::string*>(userData);
  if (text && text->empty()) {
    char line[256];
    std::vsnprintf(line, sizeof line, format, args);
    *text = line;
  }
  return 1;
}
int dropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* openTiff(const std::string& path, const char* mode, std::string* messages) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, &keepError, messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, &dropWarning, nullptr);
  TIFF* tif = TIFFOpenExt(path.c_str(), mode, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

// Bytes of one value of a TIFF type; 0 for a type libtiff does not read.
std::uint64_t typeBytes(std::uint16_t type) {
  switch (type) {
    case TIFF_BYTE: case TIFF_ASCII: case TIFF_SBYTE: case TIFF_UNDEFINED: return 1;
    case TIFF_SHORT: case TIFF_SSHORT: return 2;
    case TIFF_LONG: case TIFF_SLONG: case TIFF_FLOAT: case TIFF_IFD: return 4;
    case TIFF_RATIONAL: case TIFF_SRATIONAL: case TIFF_DOUBLE: case TIFF_LONG8: case TIFF_SLONG8: case TIFF_IFD8:
      return 8;
    default: return 0;
  }
}

// Bytes of the values that libtiff reads for the tags of the first directory when it opens
// the file: every tag's that lie within the file (libtiff drops the others unread), however
// many tags share them. Walked from the file's header and directory; 0 when neither reads.
std::uint64_t tagDataBytes(const std::string& path, std::uint64_t fileBytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  unsigned char head[16];
  if (!file || std::fread(head, 1, sizeof head, file.get()) < 8) return 0;
  const bool little = head[0] == 'I';
  const auto number = [&](const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(p[little ? i : bytes - 1 - i]) << (8 * i);
    return v;
  };
  const bool big = number(head + 2, 2) == 43;
  const std::uint64_t directory = big ? number(head + 8, 8) : number(head + 4, 4);
  const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, inlineBytes = big ? 8 : 4;
  unsigned char count[8];
  if (directory > fileBytes || std::fseek(file.get(), long(directory), SEEK_SET) != 0 ||
      std::fread(count, 1, std::size_t(countBytes), file.get()) != std::size_t(countBytes))
    return 0;
  // A classic directory holds at most 65535 tags; libtiff takes no more from a BigTIFF one.
  const std::uint64_t entries = std::min<std::uint64_t>(number(count, countBytes), 65535);
  std::uint64_t total = 0;
  unsigned char entry[20];
  for (std::uint64_t i = 0; i < entries; ++i) {
    if (std::fread(entry, 1, std::size_t(entryBytes), file.get()) != std::size_t(entryBytes)) break;
    const std::uint64_t size = typeBytes(std::uint16_t(number(entry + 2, 2)));
    const std::uint64_t values = big ? number(entry + 4, 8) : number(entry + 4, 4);
    const std::uint64_t at = big ? number(entry + 12, 8) : number(entry + 8, 4);
    if (size == 0 || values > fileBytes / size) continue;
    const std::uint64_t bytes = values * size;
    if (bytes > std::uint64_t(inlineBytes) && at <= fileBytes && bytes <= fileBytes - at) total += bytes;
  }
  return total;
}

// The file opened for reading, unless its tags claim more than the metadata budget: libtiff
// holds every tag it reads, so one whose tags point many times at the same bytes (a file of
// 425 KB made 830 MB) is refused before libtiff opens it, with the reason in *error.
TIFF* openTiffToRead(const std::string& path, std::string* messages, std::string* error) {
  struct stat st {};
  const std::uint64_t fileBytes = ::stat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
  const MetadataBudget budget(fileBytes);
  const std::uint64_t tags = tagDataBytes(path, fileBytes);
  if (tags > budget.limit()) {
    *error = "TIFF file refused: the values of its tags come to " + byteAmount(tags) + ", more than " +
             budget.describeLimit();
    return nullptr;
  }
  TIFF* tif = openTiff(path, "r", messages);
  if (!tif) *error = messages->empty() ? "cannot open TIFF file" : "cannot open TIFF file: " + *messages;
  return tif;
}

struct TiffCloser {
  void operator()(TIFF* tif) const {
    if (tif) TIFFClose(tif);
  }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

bool fail(std::string* error, const std::string& reason, const std::string& messages) {
  *error = messages.empty() ? reason : reason + ": " + messages;
  return false;
}

// The largest expansion of a strip's coding; 0 when it has no known bound.
std::uint64_t codingExpansion(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 128;  // two bytes give a run of 128
    case COMPRESSION_LZW: return 4096;      // one code of 9 to 12 bits gives at most a table entry
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: return kDeflateExpansion;
    default: return 0;
  }
}

// Bytes the strips (or tiles) hold, each no more than the file.
std::uint64_t strileBytes(TIFF* tif, std::uint64_t fileBytes) {
  std::uint64_t total = 0;
  const std::uint32_t striles = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  for (std::uint32_t i = 0; i < striles && total < fileBytes; ++i)
    total += std::min(TIFFGetStrileByteCount(tif, i), fileBytes);
  return std::min(total, fileBytes);
}

// The tags kept are charged to the budget, which they fit: the file was refused before
// libtiff opened it if its tags did not.
void readMetadata(TIFF* tif, TiffMetadata* m, MetadataBudget* budget) {
  *m = TiffMetadata{};
  for (std::uint32_t tag : kTextTags) {
    const char* text = nullptr;
    if (TIFFGetField(tif, tag, &text) && text && budget->take("text tag", std::strlen(text)))
      m->texts.emplace_back(tag, text);
  }
  float x = 0, y = 0;
  std::uint16_t unit = RESUNIT_INCH;
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)) {
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    m->resolution = TiffResolution{x, y, unit};
  }
  std::uint16_t orientation = 0;
  if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation)) m->orientation = orientation;
  for (std::uint32_t tag : kBlockTags) {
    std::uint32_t size = 0;
    const void* data = nullptr;
    if (TIFFGetField(tif, tag, &size, &data) && data && size &&
        budget->take(tag == TIFFTAG_XMLPACKET ? "XMP block" : "image-resource block", size)) {
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      m->blocks.emplace_back(tag, std::vector<std::uint8_t>(bytes, bytes + size));
    }
  }
}

void writeMetadata(TIFF* tif, const TiffMetadata& m) {
  for (const auto& [tag, text] : m.texts) TIFFSetField(tif, tag, text.c_str());
  if (m.resolution) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, double(m.resolution->x));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, double(m.resolution->y));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, m.resolution->unit);
  }
  if (m.orientation) TIFFSetField(tif, TIFFTAG_ORIENTATION, m.orientation);
  for (const auto& [tag, bytes] : m.blocks) TIFFSetField(tif, tag, std::uint32_t(bytes.size()), bytes.data());
}

}  // namespace

bool readTiffSize(const std::string& path, std::uint32_t* width, std::uint32_t* height, std::string* error) {
  std::string messages;
  TiffPtr tif(openTiffToRead(path, &messages, error));
  if (!tif) return false;
  *width = *height = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, height);
  return true;
}

bool readTiff(const std::string& path, HostImage* image, MetadataBudget* budget, std::string* error) {
  std::string messages;
  TiffPtr tif(openTiffToRead(path, &messages, error));
  if (!tif) return false;
  TIFF* t = tif.get();
  TiffLayout layout;
  if (!readLayout(t, &layout, error)) return false;
  const std::uint32_t w = layout.width, h = layout.height;
  struct stat st {};
  const std::uint64_t fileBytes = ::stat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
  const std::uint64_t encoded = strileBytes(t, fileBytes);
  const std::uint64_t rowBytes = std::uint64_t(TIFFScanlineSize64(t));
  const std::uint64_t decoded = std::uint64_t(h) * rowBytes * (layout.separate ? layout.samples : 1);
  const std::uint64_t expansion = codingExpansion(layout.compression);
  if (expansion != 0 && !encodedDataCanHold(encoded, expansion, decoded))
    return fail(error, std::string("damaged TIFF file: its ") + (layout.tiled ? "tiles" : "strips") +
                           " are far too short for a " + std::to_string(w) + " x " + std::to_string(h) + " image", "");
  if (!imageCostAllowed("TIFF", w, h, imageMemoryBytes(w, h, layout.hostBytes, layout.alpha), encoded,
                        expansion != 0, error))
    return false;
  // Rows the strips could hold as deflate does; with an unknown coding more rows are
  // made room for only when they arrive.
  std::uint32_t capacity = h;
  if (expansion == 0)
    capacity = std::uint32_t(std::clamp<std::uint64_t>((encoded * kDeflateExpansion) / std::max<std::uint64_t>(1, rowBytes), 1, h));
  try {
    image->width = std::int32_t(w);
    image->height = std::int32_t(h);
    image->bytesPerChannel = layout.hostBytes;
    image->pixels.clear();
    image->hasTransparency = layout.alpha;
    image->hasLayerMask = false;
    image->transparency.clear();
    image->layerMask.clear();
    growImageRows(image, capacity);
  } catch (const std::bad_alloc&) {
    return fail(error, "not enough memory for the TIFF image", "");
  }
  // Makes room for the rows up to `rows` before they are stored.
  const auto roomFor = [&](std::uint32_t rows) {
    if (rows <= capacity) return true;
    capacity = std::uint32_t(std::min<std::uint64_t>(h, std::max<std::uint64_t>(rows, std::uint64_t(capacity) * 2)));
    try {
      growImageRows(image, capacity);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  const ReadOutcome outcome = readTiffSamples(t, layout, image, roomFor);
  if (outcome == ReadOutcome::NoMemory) return fail(error, "not enough memory for the TIFF image", "");
  if (outcome == ReadOutcome::Damaged) return fail(error, "damaged TIFF file", messages);
  std::uint32_t profileSize = 0;
  void* profile = nullptr;
  image->icc.clear();
  if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile && profileSize &&
      budget->take("colour profile", profileSize)) {
    auto* p = static_cast<std::uint8_t*>(profile);
    image->icc.assign(p, p + profileSize);
  }
  readMetadata(t, &image->metadata.tiff, budget);
  image->metadata.png = PngMetadata{};
  return true;
}

bool writeTiff(const std::string& path, const HostImage& image, const std::vector<std::uint8_t>& fileRows,
               std::string* error) {
  std::string messages;
  TiffPtr tif(openTiff(path, "w", &messages));
  if (!tif) return fail(error, "cannot create TIFF file", messages);
  TIFF* t = tif.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(image.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(image.height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(image.bytesPerChannel * 8));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(image.hasTransparency ? 4 : 3));
  if (image.hasTransparency) {
    std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, std::uint16_t(1), &extra);
  }
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  if (!image.icc.empty()) TIFFSetField(t, TIFFTAG_ICCPROFILE, std::uint32_t(image.icc.size()), image.icc.data());
  writeMetadata(t, image.metadata.tiff);
  for (std::int32_t y = 0; y < image.height; ++y)
    if (TIFFWriteScanline(t, const_cast<std::uint8_t*>(fileRows.data() + std::size_t(y) * fileRowBytes(image)),
                          std::uint32_t(y), 0) < 0)
      return fail(error, "cannot write TIFF file", messages);
  // The last strip and the directory are written here, where a failure can be told.
  if (!TIFFFlush(t)) return fail(error, "cannot write TIFF file", messages);
  return true;
}

}  // namespace zvhost
