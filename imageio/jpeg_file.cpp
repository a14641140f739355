// JPEG documents through libjpeg-turbo: baseline and progressive files, grey or colour,
// read as 8-bit RGB with the embedded profile and the Exif orientation applied;
// written at quality 95 with every component at full resolution, the profile and the
// Exif block kept. The reader is handed outside input: the declared size is checked
// against the document limits and against what the file's coded data can hold (read
// from its markers first) and the pixel limit (pixel_limit.h) before libjpeg allocates
// for it, libjpeg's memory manager is held to what that size needs, and a warning
// (damaged or cut-short data) refuses the file rather than filling the rest with grey. Two faults leave the image whole and
// are only reported: a file that ends without its end marker after every row, and a
// profile whose chunks do not fit together (dropped: the image reads as sRGB). Of the
// markers only the first Exif block and the profile's pieces are kept (jpeg_markers.h), in
// time linear in the file however many it holds; the profile and the Exif block are charged
// to the metadata budget (metadata_budget.h).
#include <setjmp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>  // before jpeglib.h, which uses size_t and FILE without declaring them
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "imageio/exif_orientation.h"
#include "imageio/error_text.h"
#include "imageio/image_file_formats.h"
#include "imageio/jpeg_markers.h"
#include "imageio/metadata_budget.h"
#include "imageio/pixel_limit.h"

namespace zvhost {

namespace {

constexpr int kWriteQuality = 95;
constexpr unsigned kMaxMarkerBytes = 0xFFFF;
// Beyond the whole-image coefficient buffer of a progressive file (128 bytes a block
// and component), libjpeg needs a few rows of blocks and the kept markers: the profile's
// pieces (at most 255 of 64 KB) and the Exif block stay far below this.
constexpr std::uint64_t kLibraryMemorySlack = std::uint64_t(64) << 20;
constexpr std::uint64_t kCoefficientsPerFileByte = 2048;  // coefficient bytes of 8 x 8 blocks
constexpr std::uint32_t kFirstRows = 64;
// Every Huffman-coded block of every component costs at least a bit (its DC code).
constexpr std::uint64_t kHuffmanBlocksPerByte = 8;
// Arithmetic coding has no such floor: 8 bytes code a 16384 x 16384 flat colour. Flat
// graphics with sharp edges take a byte for 15 blocks, a smooth gradient for 1.5; past
// an allowance of 2^18 blocks (11 megapixels at 4:2:0), which any data may hold, a
// file coding more blocks than this a byte is refused as implausible.
constexpr std::uint64_t kArithmeticBlocksPerByte = 256;
constexpr std::uint64_t kArithmeticFreeBlocks = std::uint64_t(1) << 18;

struct JpegErrors {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool endedEarly;   // the file ended before its end marker
  bool badProfile;   // the profile's chunks do not fit together
};

void keepAndJump(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  longjmp(errors->jump, 1);
}

// Warnings (level -1) say the data is damaged or ends early; trace messages are dropped.
// The end of the file and a bad profile chunk are noted and judged once the rows are
// read: a Huffman scan cut short warns again when its rows need the missing bits.
void warningIsError(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
    errors->endedEarly = true;
    return;
  }
  if (cinfo->err->msg_code == JWRN_BOGUS_ICC) {
    errors->badProfile = true;
    return;
  }
  keepAndJump(cinfo);
}

void silent(j_common_ptr) {}

void initErrors(JpegErrors* errors) {
  jpeg_std_error(&errors->pub);
  errors->pub.error_exit = &keepAndJump;
  errors->pub.emit_message = &warningIsError;
  errors->pub.output_message = &silent;
  errors->message[0] = '\0';
  errors->endedEarly = errors->badProfile = false;
}

// libjpeg's limit field holds only its whole-image buffers; what it allocates through
// its memory methods (the kept markers among it) is counted here against the slack. A
// request beyond it ends the read as out of memory.
struct MethodBudget {
  void* (*allocSmall)(j_common_ptr, int, size_t) = nullptr;
  void* (*allocLarge)(j_common_ptr, int, size_t) = nullptr;
  std::uint64_t left = kLibraryMemorySlack;
  volatile bool exceeded = false;  // read after the longjmp
};

// What libjpeg's callbacks reach through client_data: the marker processors find their
// keeper first in it.
struct ReaderHooks {
  JpegMarkerKeeper markers;
  MethodBudget budget;
};
static_assert(std::is_standard_layout_v<ReaderHooks> && offsetof(ReaderHooks, markers) == 0);

MethodBudget* budgetOf(j_common_ptr cinfo) { return &static_cast<ReaderHooks*>(cinfo->client_data)->budget; }

bool spend(j_common_ptr cinfo, size_t bytes) {
  MethodBudget* budget = budgetOf(cinfo);
  if (bytes <= budget->left) {
    budget->left -= bytes;
    return true;
  }
  budget->exceeded = true;
  ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  return false;
}

void* budgetedSmall(j_common_ptr cinfo, int pool, size_t bytes) {
  spend(cinfo, bytes);
  return budgetOf(cinfo)->allocSmall(cinfo, pool, bytes);
}

void* budgetedLarge(j_common_ptr cinfo, int pool, size_t bytes) {
  spend(cinfo, bytes);
  return budgetOf(cinfo)->allocLarge(cinfo, pool, bytes);
}

// Puts the hooks on a new decompression record: its memory methods budgeted, and the
// markers a document keeps kept (the profile's pieces with `profile`).
void hook(jpeg_decompress_struct* cinfo, ReaderHooks* hooks, bool profile) {
  hooks->budget.allocSmall = cinfo->mem->alloc_small;
  hooks->budget.allocLarge = cinfo->mem->alloc_large;
  cinfo->client_data = hooks;
  cinfo->mem->alloc_small = &budgetedSmall;
  cinfo->mem->alloc_large = &budgetedLarge;
  keepDocumentMarkers(cinfo, profile);
}

// What libjpeg may allocate for the declared image: the coefficients of every block of
// every component (a progressive file keeps them all, zeroed before its first scan), but
// no more than the file's bytes can describe, and the slack above. Coded blocks take at
// least a bit or so each; kCoefficientsPerFileByte leaves room for the flattest real file
// and keeps a small file declaring a huge progressive image from costing gigabytes: past
// the limit libjpeg stops with an error.
long libraryMemoryFor(const jpeg_decompress_struct& cinfo, std::uint64_t fileBytes) {
  std::uint64_t bytes = 0;
  for (int c = 0; c < cinfo.num_components; ++c)
    bytes += std::uint64_t(cinfo.comp_info[c].width_in_blocks + 1) * (cinfo.comp_info[c].height_in_blocks + 1) *
             sizeof(JBLOCK);
  return long(kLibraryMemorySlack + std::min(bytes, fileBytes * kCoefficientsPerFileByte));
}

// The file's bytes one at a time, read in chunks; -1 at its end.
class ByteReader {
public:
  explicit ByteReader(std::FILE* file) : file_(file) {}
  int next() { return filled() ? buffer_[at_++] : -1; }
  // Passes over bytes up to the next 0xFF (or the end), and says how many it passed.
  std::uint64_t skipToMarkerByte() {
    std::uint64_t passed = 0;
    for (;;) {
      if (!filled()) return passed;
      const void* found = std::memchr(buffer_ + at_, 0xFF, end_ - at_);
      const std::size_t upTo = found ? std::size_t(static_cast<const unsigned char*>(found) - buffer_) : end_;
      passed += upTo - at_;
      at_ = upTo;
      if (found) return passed;
    }
  }

private:
  // False at the file's end; else bytes wait in the buffer.
  bool filled() {
    if (at_ == end_) {
      at_ = 0;
      end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    }
    return at_ < end_;
  }

  std::FILE* file_;
  unsigned char buffer_[65536];
  std::size_t at_ = 0, end_ = 0;
};

// What the file's markers say before libjpeg reads it: how many bytes of coded data
// its scans hold, whether those scans carry every coefficient of every component of
// the frame to its last bit, and whether the file ends with its end marker.
struct ScanLayout {
  std::uint64_t codedBytes = 0;
  bool everyCoefficient = false;
  bool endMarker = false;
};

constexpr int kMaxWalkedComponents = 4;

bool isFrameMarker(int m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
bool isStandalone(int m) { return m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7); }

// Walks the markers from the file's start to its end marker (or its end) and leaves the
// file at its start. Lengths are taken as they stand: what libjpeg refuses later does
// not matter here, and the walk never reads past the file.
ScanLayout walkScans(std::FILE* file) {
  ScanLayout layout;
  ByteReader in(file);
  int ids[kMaxWalkedComponents] = {};
  int components = 0;
  std::uint8_t lowestBit[kMaxWalkedComponents][DCTSIZE2];
  std::memset(lowestBit, 0xFF, sizeof lowestBit);
  std::vector<int> segment;
  int c = in.next();
  int marker = -1;  // a marker met at the end of coded data, not yet handled
  if (c != 0xFF || in.next() != 0xD8) return layout;
  c = in.next();
  for (;;) {
    if (marker < 0) {
      while (c >= 0 && c != 0xFF) c = in.next();
      while (c == 0xFF) c = in.next();
      if (c < 0) break;
      marker = c;
    }
    const int m = marker;
    marker = -1;
    if (m == 0xD9) {
      layout.endMarker = true;
      break;
    }
    if (isStandalone(m)) {
      c = in.next();
      continue;
    }
    const int high = in.next(), low = in.next();
    if (low < 0) break;
    const int length = (high << 8) | low;
    segment.clear();
    for (int i = 2; i < length && (c = in.next()) >= 0; ++i)
      if (isFrameMarker(m) || m == 0xDA) segment.push_back(c);
    if (c < 0) break;
    if (isFrameMarker(m) && segment.size() >= 6) {
      components = segment[5];
      for (int i = 0; i < std::min(components, kMaxWalkedComponents) && std::size_t(6 + 3 * i) < segment.size(); ++i)
        ids[i] = segment[6 + 3 * i];
    }
    if (m == 0xDA && !segment.empty()) {
      const int inScan = segment[0];
      const std::size_t tail = 1 + 2 * std::size_t(inScan);
      if (segment.size() >= tail + 3) {
        const int first = segment[tail], last = std::min(segment[tail + 1], DCTSIZE2 - 1);
        const int bit = segment[tail + 2] & 0x0F;
        for (int s = 0; s < inScan; ++s)
          for (int i = 0; i < std::min(components, kMaxWalkedComponents); ++i)
            if (ids[i] == segment[1 + 2 * s])
              for (int k = first; k <= last; ++k) lowestBit[i][k] = std::min<std::uint8_t>(lowestBit[i][k], bit);
      }
      // Coded data up to the next marker other than a restart; stuffed zeros and
      // restart markers are counted with it.
      for (;;) {
        layout.codedBytes += in.skipToMarkerByte();
        if ((c = in.next()) < 0) break;
        int d = in.next();
        while (d == 0xFF) d = in.next();
        if (d == 0x00 || (d >= 0xD0 && d <= 0xD7)) {
          layout.codedBytes += 2;
        } else {
          marker = d;
          c = d;
          break;
        }
      }
      if (c < 0) break;
    } else {
      c = in.next();
    }
  }
  bool every = components >= 1 && components <= kMaxWalkedComponents;
  for (int i = 0; every && i < components; ++i)
    for (int k = 0; k < DCTSIZE2; ++k) every = every && lowestBit[i][k] == 0;
  layout.everyCoefficient = every;
  std::rewind(file);
  return layout;
}

// Blocks the frame codes: every component's, as libjpeg counts them.
std::uint64_t codedBlocks(const jpeg_decompress_struct& cinfo) {
  std::uint64_t blocks = 0;
  for (int c = 0; c < cinfo.num_components; ++c)
    blocks += std::uint64_t(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks;
  return blocks;
}

bool codedDataCanHold(const jpeg_decompress_struct& cinfo, std::uint64_t codedBytes) {
  const std::uint64_t blocks = codedBlocks(cinfo);
  if (cinfo.arith_code) return blocks <= kArithmeticFreeBlocks + codedBytes * kArithmeticBlocksPerByte;
  return blocks <= codedBytes * kHuffmanBlocksPerByte;
}

// Kept out of readJpeg: strings built between its setjmp and a longjmp might be clobbered.
[[gnu::noinline]] void describeShortData(const jpeg_decompress_struct& cinfo, std::uint64_t codedBytes,
                                         std::string* error) {
  const std::string size = std::to_string(cinfo.image_width) + " x " + std::to_string(cinfo.image_height);
  *error = cinfo.arith_code ? "arithmetic-coded JPEG file refused: " + std::to_string(codedBytes) +
                                  " bytes of coded data cannot plausibly hold a " + size + " image"
                            : "damaged JPEG file: its coded data is far too short for a " + size + " image";
}

// Kept out of readJpeg and readJpegSize, as above.
[[gnu::noinline]] void describeReadError(bool overBudget, const char* message, std::string* error) {
  if (overBudget)
    *error = "damaged JPEG file: more than " + std::to_string(kLibraryMemorySlack >> 20) + " MB of markers and tables";
  else
    setErrorText(error, "damaged JPEG file: ", message);
}

// The size of the file behind a stream (0 when it is not a regular file: then the
// coefficients get only the slack).
std::uint64_t fileBytes(std::FILE* file) {
  struct stat st {};
  return fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
}

}  // namespace

// libjpeg reports errors by longjmp; between the setjmp and the end of the read these
// functions keep no object with a destructor of their own, only what the caller owns
// and the plain pointers released in the handler.
bool readJpeg(std::FILE* file, HostImage* image, MetadataBudget* metadata, std::string* error,
              std::vector<std::string>* warnings) {
  const ScanLayout scans = walkScans(file);
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  initErrors(&errors);
  cinfo.err = &errors.pub;
  ReaderHooks hooks;
  hooks.markers.budget = metadata;
  JOCTET* volatile profile = nullptr;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(profile);
    describeReadError(hooks.budget.exceeded, errors.message, error);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  hook(&cinfo, &hooks, true);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  const bool colourLayout = cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_YCbCr ||
                            cinfo.jpeg_color_space == JCS_RGB;
  if (!imageSizeAllowed(cinfo.image_width, cinfo.image_height) || !colourLayout) {
    setErrorText(error, colourLayout ? "JPEG image too large" : "unsupported JPEG layout (CMYK)");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (!codedDataCanHold(cinfo, scans.codedBytes)) {
    describeShortData(cinfo, scans.codedBytes, error);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Arithmetic coding bounds nothing: past the pixel limit only Huffman-coded data that
  // pays for the image is read.
  if (!imageCostAllowed("JPEG", cinfo.image_width, cinfo.image_height,
                        imageMemoryBytes(cinfo.image_width, cinfo.image_height, 1, false), scans.codedBytes,
                        !cinfo.arith_code, error)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // The kept markers live until the decompression ends; those further on are passed over.
  hooks.markers.keeping = false;
  JOCTET* iccData = nullptr;
  unsigned iccSize = 0;
  // More pieces than a profile can have: some number repeats or is out of range.
  if (hooks.markers.piecesOverTheBound > 0)
    errors.badProfile = true;
  else if (jpeg_read_icc_profile(&cinfo, &iccData, &iccSize))
    profile = iccData;
  // Markers hold their data as it stands, so what is kept of them fits the budget: the
  // profile is put together once from its chunks, and only the first Exif block is kept.
  const bool keepProfile = profile && metadata->take("colour profile", iccSize);
  image->icc.assign(profile, profile + (keepProfile ? iccSize : 0));
  std::free(profile);
  profile = nullptr;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (isExifBlock(*m)) {
      if (metadata->take("Exif block", m->data_length))
        image->metadata.jpeg.exif.assign(m->data, m->data + m->data_length);
      break;
    }
  cinfo.mem->max_memory_to_use = libraryMemoryFor(cinfo, fileBytes(file));
  cinfo.out_color_space = JCS_RGB;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  // Rows are made room for as they arrive: a small file declaring a huge image is refused
  // at its first missing row, before the image is allocated.
  std::uint32_t capacity = std::min<std::uint32_t>(cinfo.output_height, kFirstRows);
  const auto grow = [&] {
    try {
      growImageRows(image, capacity);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  image->width = std::int32_t(cinfo.output_width);
  image->height = std::int32_t(cinfo.output_height);
  image->bytesPerChannel = 1;
  image->pixels.clear();
  image->hasTransparency = image->hasLayerMask = false;  // a JPEG file has no transparency
  image->transparency.clear();
  image->layerMask.clear();
  bool room = grow();
  while (room && cinfo.output_scanline < cinfo.output_height) {
    if (cinfo.output_scanline == capacity) {
      capacity = std::uint32_t(std::min<std::uint64_t>(cinfo.output_height, std::uint64_t(capacity) * 2));
      if (!(room = grow())) break;
    }
    JSAMPROW row = image->row(std::int32_t(cinfo.output_scanline));
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  if (cinfo.output_scanline < cinfo.output_height) {
    jpeg_destroy_decompress(&cinfo);
    setErrorText(error, "not enough memory for the JPEG image");
    return false;
  }
  jpeg_finish_decompress(&cinfo);
  const bool arithmetic = cinfo.arith_code;
  jpeg_destroy_decompress(&cinfo);
  // Cut short, an arithmetic-coded scan decodes on from zeros without a word, and a file
  // cut between scans lacks some of their coefficients: only a file that holds every
  // coefficient in Huffman-coded scans that never ran out of bits is whole.
  if (errors.endedEarly && (arithmetic || !scans.everyCoefficient)) {
    setErrorText(error, arithmetic ? "damaged JPEG file: it ends before its end marker, and arithmetic-coded data "
                                     "gives no sign of where it was cut"
                                   : "damaged JPEG file: it ends before its last scans");
    return false;
  }
  if (errors.endedEarly) addWarningText(warnings, "the JPEG file ends without its end marker; every row was whole");
  if (errors.badProfile)
    addWarningText(warnings, "the JPEG file's colour profile is damaged (its chunks are missing or repeated); "
                             "the profile is dropped and the image read as sRGB");

  std::vector<std::uint8_t>& exif = image->metadata.jpeg.exif;
  orientImage(image, exifOrientation(exif));
  setExifOrientation(&exif, 1);
  return true;
}

bool readJpegSize(std::FILE* file, std::uint32_t* width, std::uint32_t* height, std::string* error) {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  initErrors(&errors);
  cinfo.err = &errors.pub;
  ReaderHooks hooks;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    describeReadError(hooks.budget.exceeded, errors.message, error);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  hook(&cinfo, &hooks, false);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  *width = cinfo.image_width;
  *height = cinfo.image_height;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (isExifBlock(*m)) {
      const int orientation = exifOrientation(std::vector<std::uint8_t>(m->data, m->data + m->data_length));
      if (orientation >= 5 && orientation <= 8) std::swap(*width, *height);
      break;
    }
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool writeJpeg(std::FILE* file, const HostImage& image, const std::vector<std::uint8_t>& fileRows,
               std::string* error) {
  // Transparency is refused before (formatCanHold), ahead of the run.
  if (image.metadata.jpeg.exif.size() + 2 > kMaxMarkerBytes) {
    setErrorText(error, "the Exif block is too long for a JPEG marker");
    return false;
  }
  // JPEG holds 8 bits a sample: 16-bit file rows are rounded down to them.
  std::vector<std::uint8_t> narrowed;
  const std::uint8_t* rows = fileRows.data();
  const std::size_t rowBytes = std::size_t(image.width) * 3;
  if (image.bytesPerChannel == 2) {
    try {
      narrowed.resize(rowBytes * std::size_t(image.height));
    } catch (const std::bad_alloc&) {
      setErrorText(error, "not enough memory for the JPEG file");
      return false;
    }
    for (std::size_t i = 0; i < narrowed.size(); ++i) {
      std::uint16_t v;
      std::memcpy(&v, fileRows.data() + 2 * i, 2);
      narrowed[i] = std::uint8_t((std::uint32_t(v) * 255 + 32767) / 65535);
    }
    rows = narrowed.data();
  }

  jpeg_compress_struct cinfo;
  JpegErrors errors;
  initErrors(&errors);
  cinfo.err = &errors.pub;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    setErrorText(error, "cannot write JPEG file: ", errors.message);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = JDIMENSION(image.width);
  cinfo.image_height = JDIMENSION(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kWriteQuality, TRUE);
  // No chroma subsampling: a photograph's colour edges stay as sharp as its detail.
  for (int c = 0; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&cinfo, TRUE);
  const std::vector<std::uint8_t>& exif = image.metadata.jpeg.exif;
  if (!exif.empty()) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
  if (!image.icc.empty()) jpeg_write_icc_profile(&cinfo, image.icc.data(), unsigned(image.icc.size()));
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rows + std::size_t(cinfo.next_scanline) * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace zvhost
