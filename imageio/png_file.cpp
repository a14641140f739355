// PNG documents through libpng. The reader is handed outside input: libpng's user
// limits bound the sides, what a compressed chunk may inflate to and the number of
// kept ancillary chunks, and its allocator refuses any block beyond a bound (libpng
// sizes a chunk's buffer by the chunk's length field before reading it); the
// declared size is checked against the document limits before the pixels are
// allocated, and so is what the file's image data can decode to (read from the chunk
// lengths first), so that a tiny file declaring a huge image allocates nothing large;
// past the pixel limit the data must pay for the image (pixel_limit.h). What the file
// carries besides its pixels is held to the metadata budget (metadata_budget.h): libpng
// reads the file through a filter that measures each text, profile and other chunk of a
// size of the file's choosing (inflating a compressed one no further than the budget has
// left) and leaves out whole those that do not fit, the profile charged first.
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "imageio/error_text.h"
#include "imageio/image_file_formats.h"
#include "imageio/metadata_budget.h"
#include "imageio/pixel_limit.h"

namespace zvhost {

namespace {

// Profiles and texts are the largest chunks a document needs; libpng's own largest
// blocks are rows, at most 8 MB at the side limit.
constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;
constexpr png_alloc_size_t kMaxLibraryBlock = 32u << 20;
// The reader passes libpng no more cached chunks than the budget's count; libpng's own
// count stays behind it (it keeps two fewer chunks than its cache size).
constexpr png_uint_32 kLibraryChunkCache = kMaxKeptTexts + 2;

// Results are written at zlib level 1 with every row filtered by the row above
// (bench/image_files_bench.cpp, a 24-megapixel 8-bit photograph with a sensor's grain):
// 1.1 s and 49 MB against 4.8 s and 44 MB at libpng's defaults (level 6, the filter
// chosen per row). Levels 2 and 3 take 9 and 39 % longer for files 0.4 and 0.9 %
// smaller; choosing the filter per row takes 42 % longer for 2 % smaller; the left
// neighbour's filter is as fast for 3 % more, none at all slower for 25 % more.
constexpr int kWriteLevel = 1;
constexpr int kWriteFilters = PNG_FILTER_UP;

// A refused block makes libpng skip the chunk or stop with an error.
png_voidp boundedMalloc(png_structp, png_alloc_size_t size) {
  return size <= kMaxLibraryBlock ? std::malloc(size) : nullptr;
}
void libraryFree(png_structp, png_voidp block) { std::free(block); }

// Errors end in a longjmp back to the caller's setjmp with the text kept;
// warnings are dropped.
void pngError(png_structp png, png_const_charp message) {
  if (auto* text = static_cast<std::string*>(png_get_error_ptr(png))) *text = message;
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

std::uint64_t fileBytes(std::FILE* file) {
  struct stat st {};
  return ::fstat(fileno(file), &st) == 0 ? std::uint64_t(st.st_size) : 0;
}

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool isType(const unsigned char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// The chunks libpng keeps whose size the file chooses: texts, the profile, suggested palettes,
// the Exif chunk and the calibrations. The others have a fixed size (libpng refuses any other
// and keeps one of each), or libpng skips them unread (unknown chunks).
bool isVariableMetadata(const unsigned char* type) {
  for (const char* name : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf", "pCAL", "sCAL"})
    if (isType(type, name)) return true;
  return false;
}

// The chunks libpng counts in its chunk cache.
bool isCachedChunk(const unsigned char* type) {
  return isType(type, "tEXt") || isType(type, "zTXt") || isType(type, "iTXt") || isType(type, "sPLT");
}

// What a metadata chunk holds once decoded, read from the file at its data (and left
// there): its length, or for a compressed text or profile its prefix and what the stream
// inflates to, counted to `limit` + 1 at most (enough to know it does not fit). *inflated
// says whether it had to be inflated. Damaged data counts what it gave: libpng drops it.
std::uint64_t decodedChunkBytes(std::FILE* file, const unsigned char* type, std::uint32_t length,
                                std::uint64_t limit, bool* inflated) {
  *inflated = false;
  // The prefix before the stream: 'Z' a string up to its zero byte, 'B' a byte, 'F' an
  // iTXt's compression flag (0: stored as it stands).
  const char* prefix = isType(type, "iTXt") ? "ZFBZZ" : isType(type, "zTXt") || isType(type, "iCCP") ? "ZB" : "";
  if (!*prefix) return length;
  unsigned char in[16384], out[16384];
  z_stream z{};
  bool streaming = false;
  std::uint64_t prefixBytes = 0;
  for (std::uint32_t left = length; left > 0;) {
    const std::size_t got = std::fread(in, 1, std::min<std::size_t>(left, sizeof in), file);
    if (got == 0) break;
    left -= std::uint32_t(got);
    std::size_t at = 0;
    while (*prefix && at < got) {
      const unsigned char c = in[at++];
      ++prefixBytes;
      if (*prefix == 'Z' && c != 0) continue;
      if (*prefix == 'F' && c == 0) return length;
      ++prefix;
    }
    if (*prefix || at == got) continue;
    if (!streaming) {
      if (inflateInit(&z) != Z_OK) return length;
      streaming = *inflated = true;
    }
    z.next_in = in + at;
    z.avail_in = uInt(got - at);
    // A full output buffer may leave more output waiting in the stream. Z_BUF_ERROR only
    // says that the input ran out just as the buffer filled: the stream goes on in the next read.
    int status;
    do {
      z.next_out = out;
      z.avail_out = sizeof out;
      status = inflate(&z, Z_NO_FLUSH);
    } while (status == Z_OK && z.avail_out == 0 && z.total_out <= limit);
    if ((status != Z_OK && status != Z_BUF_ERROR) || z.total_out > limit) break;
  }
  const std::uint64_t total = prefixBytes + (streaming ? z.total_out : 0);
  if (streaming) inflateEnd(&z);
  return total;
}

// What the walk over the file's chunk headers found before libpng reads it.
struct ChunkWalk {
  std::uint64_t imageDataBytes = 0;  // the lengths of the IDAT chunks, each within the file
  std::uint64_t profileAt = 0;       // where the first iCCP chunk before them starts (0: none)
  bool profileKept = false;          // whether the budget keeps it
};

// Walks the chunk headers from the signature to IEND (or the first chunk the file cannot
// hold) and charges the profile first, so that no text before it can crowd it out. The
// file is left at its start.
ChunkWalk walkChunks(std::FILE* file, std::uint64_t fileBytes, MetadataBudget* budget) {
  ChunkWalk walk;
  if (std::fseek(file, 8, SEEK_SET) != 0) return walk;
  std::uint64_t at = 8;
  unsigned char head[8];
  while (std::fread(head, 1, sizeof head, file) == sizeof head) {
    const std::uint64_t length = be32(head);
    const std::uint64_t left = fileBytes > at + sizeof head ? fileBytes - at - sizeof head : 0;
    if (isType(head + 4, "IDAT")) walk.imageDataBytes += std::min(length, left);
    if (isType(head + 4, "iCCP") && walk.profileAt == 0 && walk.imageDataBytes == 0 && length + 4 <= left) {
      bool inflated = false;
      const std::uint64_t bytes = decodedChunkBytes(file, head + 4, std::uint32_t(length), budget->left(), &inflated);
      walk.profileAt = at;
      walk.profileKept = budget->take("colour profile", bytes);
      if (!walk.profileKept && inflated) budget->spendAll();
    }
    if (isType(head + 4, "IEND") || length + 4 >= left) break;
    at += sizeof head + length + 4;
    if (std::fseek(file, long(at), SEEK_SET) != 0) break;
  }
  std::rewind(file);
  return walk;
}

// libpng's reads of the file, with the metadata chunks the budget cannot keep left out
// whole (the stream stays a valid PNG: each chunk carries its own checksum), so that libpng
// neither inflates nor holds them.
struct ChunkFilter {
  std::FILE* file;
  MetadataBudget* budget;
  ChunkWalk walk;
  std::uint64_t at = 0;         // where libpng's next byte comes from
  std::uint64_t nextChunk = 8;  // where the next chunk starts, past the signature
  std::uint32_t cached = 0;     // chunks passed that libpng keeps in its chunk cache
};

// Whether the chunk whose header is `head` goes to libpng, charged to the budget.
bool keepChunk(ChunkFilter* f, const unsigned char* head) {
  const unsigned char* type = head + 4;
  if (!isVariableMetadata(type)) return true;
  if (f->at == f->walk.profileAt) return f->walk.profileKept;
  const std::string kind = std::string(reinterpret_cast<const char*>(type), 4) + " chunk";
  if (isCachedChunk(type) && f->cached >= kMaxKeptTexts) {
    f->budget->dropOverCount(kind, kMaxKeptTexts, "texts");
    return false;
  }
  // With the budget spent no chunk that holds a byte fits: none is inflated to find that out
  // (a file of many small chunks inflating past a read each would cost a second a MB).
  bool inflated = false;
  if ((f->budget->left() == 0 && be32(head) > 0) || std::fseek(f->file, long(f->at + 8), SEEK_SET) != 0) {
    f->budget->drop(kind);
    return false;
  }
  const std::uint64_t bytes = decodedChunkBytes(f->file, type, be32(head), f->budget->left(), &inflated);
  if (!f->budget->take(kind, bytes)) {
    if (inflated) f->budget->spendAll();
    return false;
  }
  if (isCachedChunk(type)) ++f->cached;
  return true;
}

// Passes the chunks from f->at on that the budget drops, and says where the next kept one
// ends; false when a drop could not be noted (out of memory).
bool passDroppedChunks(ChunkFilter* f) {
  try {
    while (f->at == f->nextChunk) {
      unsigned char head[8];
      if (std::fseek(f->file, long(f->at), SEEK_SET) != 0 || std::fread(head, 1, sizeof head, f->file) != sizeof head)
        f->nextChunk = ~std::uint64_t(0);  // libpng finds the file's end for itself
      else if (keepChunk(f, head))
        f->nextChunk = f->at + 12 + be32(head);
      else
        f->at = f->nextChunk = f->at + 12 + be32(head);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// libpng's read function; errors leave by png_error, outside any C++ frame that needs unwinding.
void filteredRead(png_structp png, png_bytep data, std::size_t length) {
  auto* f = static_cast<ChunkFilter*>(png_get_io_ptr(png));
  while (length > 0) {
    if (f->at == f->nextChunk) {
      if (!passDroppedChunks(f)) png_error(png, "out of memory");
      if (std::fseek(f->file, long(f->at), SEEK_SET) != 0) png_error(png, "Read Error");
    }
    const std::size_t n = std::size_t(std::min<std::uint64_t>(length, f->nextChunk - f->at));
    if (std::fread(data, 1, n, f->file) != n) png_error(png, "Read Error");
    data += n;
    length -= n;
    f->at += n;
  }
}

// Bytes of the decompressed image data of a non-interlaced PNG (filter byte and packed
// samples of every row); an interlaced one decompresses to at least as many.
std::uint64_t inflatedImageBytes(png_structp png, png_infop info) {
  int samples = 1;
  switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_RGB: samples = 3; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: samples = 4; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: samples = 2; break;
    default: break;
  }
  const std::uint64_t bits = std::uint64_t(png_get_image_width(png, info)) * samples * png_get_bit_depth(png, info);
  return std::uint64_t(png_get_image_height(png, info)) * (1 + (bits + 7) / 8);
}

// Kept out of readPng: strings built between its setjmp and a longjmp might be clobbered.
[[gnu::noinline]] void describeShortData(png_uint_32 w, png_uint_32 h, std::string* error) {
  *error = "damaged PNG file: its image data is far too short for a " + std::to_string(w) + " x " +
           std::to_string(h) + " image";
}

std::string textOrEmpty(const char* s) { return s ? std::string(s) : std::string(); }

void readMetadata(png_structp png, png_infop info, PngMetadata* m) {
  *m = PngMetadata{};
  png_fixed_point gamma = 0;
  if (png_get_gAMA_fixed(png, info, &gamma)) m->gamma = gamma;
  int intent = 0;
  if (png_get_sRGB(png, info, &intent)) m->srgbIntent = intent;
  std::array<png_fixed_point, 8> c{};
  if (png_get_cHRM_fixed(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]))
    m->chromaticities = std::array<std::int32_t, 8>{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit)) m->physical = PngPhysical{x, y, unit};
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; ++i) {
    const png_text& t = texts[i];
    m->texts.push_back(PngText{t.compression, textOrEmpty(t.key),
                               t.text ? std::string(t.text, t.compression > 0 ? t.itxt_length : t.text_length) : "",
                               textOrEmpty(t.lang), textOrEmpty(t.lang_key)});
    // Each text leaves libpng once copied, so that the texts are not held twice over.
    png_free_data(png, info, PNG_FREE_TEXT, i);
  }
  png_timep time = nullptr;
  if (png_get_tIME(png, info, &time) && time)
    m->time = PngTime{time->year, time->month, time->day, time->hour, time->minute, time->second};
}

// libpng copies everything it is given here, so the pointers only live for the call.
void writeMetadata(png_structp png, png_infop info, const PngMetadata& m) {
  if (m.gamma) png_set_gAMA_fixed(png, info, *m.gamma);
  if (m.srgbIntent) png_set_sRGB(png, info, *m.srgbIntent);
  if (const auto& c = m.chromaticities) png_set_cHRM_fixed(png, info, (*c)[0], (*c)[1], (*c)[2], (*c)[3], (*c)[4], (*c)[5], (*c)[6], (*c)[7]);
  if (m.physical) png_set_pHYs(png, info, m.physical->x, m.physical->y, m.physical->unit);
  if (!m.texts.empty()) {
    std::vector<png_text> texts(m.texts.size());
    for (std::size_t i = 0; i < m.texts.size(); ++i) {
      const PngText& t = m.texts[i];
      png_text& p = texts[i];
      std::memset(&p, 0, sizeof p);
      p.compression = t.compression;
      p.key = const_cast<png_charp>(t.key.c_str());
      p.text = const_cast<png_charp>(t.text.c_str());
      p.text_length = t.compression > 0 ? 0 : t.text.size();
      p.itxt_length = t.compression > 0 ? t.text.size() : 0;
      p.lang = const_cast<png_charp>(t.language.c_str());
      p.lang_key = const_cast<png_charp>(t.translatedKey.c_str());
    }
    png_set_text(png, info, texts.data(), int(texts.size()));
  }
  if (m.time) {
    png_time t{m.time->year, m.time->month, m.time->day, m.time->hour, m.time->minute, m.time->second};
    png_set_tIME(png, info, &t);
  }
}

}  // namespace

// libpng reports errors by longjmp; these functions keep no C++ objects with
// destructors alive across the setjmp, only plain pointers released afterwards.
bool readPngSize(std::FILE* file, std::uint32_t* width, std::uint32_t* height, std::string* error) {
  // The signature, then the header chunk, which comes first: its length and type, then
  // the width and the height.
  unsigned char head[24];
  if (std::fread(head, 1, sizeof head, file) != sizeof head || std::memcmp(head + 12, "IHDR", 4) != 0) {
    *error = "damaged PNG file: no image header";
    return false;
  }
  const auto be32 = [&](int at) {
    return (std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) | (std::uint32_t(head[at + 2]) << 8) |
           head[at + 3];
  };
  *width = be32(16);
  *height = be32(20);
  return true;
}

bool readPng(std::FILE* file, HostImage* image, MetadataBudget* budget, std::string* error) {
  // Before libpng starts, which cannot unwind what the walk might throw.
  const ChunkWalk walk = walkChunks(file, fileBytes(file), budget);
  ChunkFilter filter{file, budget, walk};
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, error, &pngError, &pngWarning, nullptr,
                                             &boundedMalloc, &libraryFree);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    setErrorText(error, "out of memory");
    return false;
  }
  // Set after the setjmp and released in its handler, hence volatile.
  png_bytep* volatile rows = nullptr;
  std::uint8_t* volatile raw = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    delete[] raw;
    setErrorText(error, "damaged PNG file: ", error->c_str());
    return false;
  }
  const std::uint64_t dataBytes = walk.imageDataBytes;
  png_set_read_fn(png, &filter, &filteredRead);
  png_set_benign_errors(png, 1);
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, kLibraryChunkCache);
  png_read_info(png, info);
  // Before the transforms below change what the info reports.
  const std::uint64_t inflatedBytes = inflatedImageBytes(png, info);
  int colourType = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (depth == 16) png_set_swap(png);  // little-endian samples in memory
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  int bpc = png_get_bit_depth(png, info) == 16 ? 2 : 1;
  int channels = png_get_channels(png, info);
  if (!imageSizeAllowed(w, h) || (channels != 3 && channels != 4)) {
    png_destroy_read_struct(&png, &info, nullptr);
    setErrorText(error, imageSizeAllowed(w, h) ? "unsupported PNG layout" : "PNG image too large");
    return false;
  }
  if (!encodedDataCanHold(dataBytes, kDeflateExpansion, inflatedBytes)) {
    png_destroy_read_struct(&png, &info, nullptr);
    describeShortData(w, h, error);
    return false;
  }
  if (!imageCostAllowed("PNG", w, h, imageMemoryBytes(w, h, bpc, channels == 4), dataBytes, true, error)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  std::size_t rawRowBytes = std::size_t(w) * std::size_t(channels) * std::size_t(bpc);
  try {
    image->allocate(std::int32_t(w), std::int32_t(h), bpc);
    // The alpha channel becomes the layer's transparency plane.
    image->addLayerPlanes(channels == 4, false, 0);
    raw = new std::uint8_t[rawRowBytes * h];
    rows = new png_bytep[h];
  } catch (const std::bad_alloc&) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] raw;
    setErrorText(error, "not enough memory for the PNG image");
    return false;
  }
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = raw + rawRowBytes * y;
  png_read_image(png, rows);
  png_read_end(png, info);  // texts and time may follow the pixels
  for (png_uint_32 y = 0; y < h; ++y)
    for (png_uint_32 x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        std::memcpy(image->samplePtr(std::int32_t(x), std::int32_t(y), c),
                    raw + rawRowBytes * y + (std::size_t(x) * channels + c) * bpc, std::size_t(bpc));
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileSize = 0;
  image->icc.clear();
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize) && profile && profileSize)
    image->icc.assign(profile, profile + profileSize);
  readMetadata(png, info, &image->metadata.png);
  image->metadata.tiff = TiffMetadata{};
  delete[] rows;
  delete[] raw;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

namespace {

// One PNG of `height` rows of `rowBytes` each, with an optional profile and metadata.
struct PngLayout {
  std::int32_t width, height;
  int bitDepth, colourType;
  std::size_t rowBytes;
  const std::vector<std::uint8_t>* icc;  // may be null
  const PngMetadata* metadata;           // may be null
};

bool writePngRows(std::FILE* file, const PngLayout& layout, const std::vector<std::uint8_t>& fileRows,
                  std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, &pngError, &pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    setErrorText(error, "out of memory");
    return false;
  }
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    delete[] rows;
    setErrorText(error, "cannot write PNG file: ", error->c_str());
    return false;
  }
  png_init_io(png, file);
  png_set_benign_errors(png, 1);
  png_set_compression_level(png, kWriteLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kWriteFilters);
  png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth, layout.colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.icc && !layout.icc->empty())
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, layout.icc->data(),
                 png_uint_32(layout.icc->size()));
  if (layout.metadata) writeMetadata(png, info, *layout.metadata);
  png_write_info(png, info);
  // The texts are written with the header chunks; libpng's copies need not wait for the end.
  png_free_data(png, info, PNG_FREE_TEXT, -1);
  if (layout.bitDepth == 16) png_set_swap(png);
  rows = new png_bytep[layout.height];
  for (std::int32_t y = 0; y < layout.height; ++y)
    rows[y] = const_cast<png_bytep>(fileRows.data() + std::size_t(y) * layout.rowBytes);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  delete[] rows;
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(std::FILE* file, const HostImage& image, const std::vector<std::uint8_t>& fileRows,
              std::string* error) {
  const PngLayout layout{image.width,
                         image.height,
                         image.bytesPerChannel * 8,
                         image.hasTransparency ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                         fileRowBytes(image),
                         &image.icc,
                         &image.metadata.png};
  return writePngRows(file, layout, fileRows, error);
}

bool writeGreyPng(std::FILE* file, std::int32_t width, std::int32_t height, const std::vector<std::uint8_t>& plane,
                  std::string* error) {
  const PngLayout layout{width, height, 8, PNG_COLOR_TYPE_GRAY, std::size_t(width), nullptr, nullptr};
  return writePngRows(file, layout, plane, error);
}

}  // namespace zvhost
