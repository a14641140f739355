// JPEG documents through libjpeg-turbo: baseline and progressive files, grey or colour,
// read as 8-bit RGB with the embedded profile and the Exif orientation applied;
// written at quality 95 with every component at full resolution, the profile and the
// Exif block kept. The reader is handed outside input: the declared size is checked
// against the document limits before libjpeg allocates for it, libjpeg's memory
// manager is held to what that size needs, and a warning (damaged or cut-short data)
// refuses the file rather than filling the rest with grey.
#include <setjmp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>  // before jpeglib.h, which uses size_t and FILE without declaring them
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "tools/host/exif_orientation.h"
#include "tools/host/image_file_formats.h"

namespace zvhost {

namespace {

constexpr int kWriteQuality = 95;
constexpr unsigned kMaxMarkerBytes = 0xFFFF;
constexpr std::size_t kExifHeader = 6;
// Beyond the whole-image coefficient buffer of a progressive file (128 bytes a block
// and component), libjpeg needs a few rows of blocks and the saved markers: profiles
// (at most 16 MB) and Exif and XMP blocks stay far below this.
constexpr std::uint64_t kLibraryMemorySlack = std::uint64_t(64) << 20;
constexpr std::uint64_t kCoefficientsPerFileByte = 2048;  // coefficient bytes of 8 x 8 blocks
constexpr std::uint32_t kFirstRows = 64;

struct JpegErrors {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void keepAndJump(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  longjmp(errors->jump, 1);
}

// Warnings (level -1) say the data is damaged or ends early; trace messages are dropped.
void warningIsError(j_common_ptr cinfo, int level) {
  if (level < 0) keepAndJump(cinfo);
}

void silent(j_common_ptr) {}

void initErrors(JpegErrors* errors) {
  jpeg_std_error(&errors->pub);
  errors->pub.error_exit = &keepAndJump;
  errors->pub.emit_message = &warningIsError;
  errors->pub.output_message = &silent;
  errors->message[0] = '\0';
}

// libjpeg's limit field holds only its whole-image buffers; what it allocates through
// its memory methods (the saved markers above all: a file may hold any number) is
// counted here against the slack. A request beyond it ends the read as out of memory.
struct MethodBudget {
  void* (*allocSmall)(j_common_ptr, int, size_t) = nullptr;
  void* (*allocLarge)(j_common_ptr, int, size_t) = nullptr;
  std::uint64_t left = kLibraryMemorySlack;
  volatile bool exceeded = false;  // read after the longjmp
};

bool spend(j_common_ptr cinfo, size_t bytes) {
  auto* budget = static_cast<MethodBudget*>(cinfo->client_data);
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
  return static_cast<MethodBudget*>(cinfo->client_data)->allocSmall(cinfo, pool, bytes);
}

void* budgetedLarge(j_common_ptr cinfo, int pool, size_t bytes) {
  spend(cinfo, bytes);
  return static_cast<MethodBudget*>(cinfo->client_data)->allocLarge(cinfo, pool, bytes);
}

void budgetMethods(jpeg_decompress_struct* cinfo, MethodBudget* budget) {
  budget->allocSmall = cinfo->mem->alloc_small;
  budget->allocLarge = cinfo->mem->alloc_large;
  cinfo->client_data = budget;
  cinfo->mem->alloc_small = &budgetedSmall;
  cinfo->mem->alloc_large = &budgetedLarge;
}

bool isExif(const jpeg_saved_marker_ptr m) {
  return m->marker == JPEG_APP0 + 1 && m->data_length >= kExifHeader && std::memcmp(m->data, "Exif\0\0", kExifHeader) == 0;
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
bool readJpeg(std::FILE* file, HostImage* image, std::string* error) {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  initErrors(&errors);
  cinfo.err = &errors.pub;
  MethodBudget budget;
  JOCTET* volatile profile = nullptr;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(profile);
    *error = budget.exceeded ? "damaged JPEG file: more than " + std::to_string(kLibraryMemorySlack >> 20) +
                                   " MB of markers and tables"
                             : std::string("damaged JPEG file: ") + errors.message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  budgetMethods(&cinfo, &budget);
  jpeg_stdio_src(&cinfo, file);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, kMaxMarkerBytes);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, kMaxMarkerBytes);
  jpeg_read_header(&cinfo, TRUE);
  const bool colourLayout = cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_YCbCr ||
                            cinfo.jpeg_color_space == JCS_RGB;
  if (!imageSizeAllowed(cinfo.image_width, cinfo.image_height) || !colourLayout) {
    *error = colourLayout ? "JPEG image too large" : "unsupported JPEG layout (CMYK)";
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // The saved markers live until the decompression ends.
  JOCTET* iccData = nullptr;
  unsigned iccSize = 0;
  if (jpeg_read_icc_profile(&cinfo, &iccData, &iccSize)) profile = iccData;
  image->icc.assign(profile, profile + (profile ? iccSize : 0));
  std::free(profile);
  profile = nullptr;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (isExif(m)) {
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
    *error = "not enough memory for the JPEG image";
    return false;
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);

  std::vector<std::uint8_t>& exif = image->metadata.jpeg.exif;
  orientImage(image, exifOrientation(exif));
  setExifOrientation(&exif, 1);
  return true;
}

bool writeJpeg(std::FILE* file, const HostImage& image, const std::vector<std::uint8_t>& fileRows,
               std::string* error) {
  // Transparency is refused before (formatCanHold), ahead of the run.
  if (image.metadata.jpeg.exif.size() + 2 > kMaxMarkerBytes) {
    *error = "the Exif block is too long for a JPEG marker";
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
      *error = "not enough memory for the JPEG file";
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
    *error = std::string("cannot write JPEG file: ") + errors.message;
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
