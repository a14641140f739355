// The markers a document keeps of a JPEG file, kept or passed over as libjpeg reads them.
#include "imageio/jpeg_markers.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

namespace zvhost {

namespace {

constexpr std::size_t kExifName = 6;         // "Exif\0\0"
constexpr std::size_t kProfileHeader = 14;   // "ICC_PROFILE\0", the piece's number, the count
constexpr std::size_t kProfileName = 12;

JpegMarkerKeeper* keeperOf(j_decompress_ptr cinfo) { return static_cast<JpegMarkerKeeper*>(cinfo->client_data); }

// Copies the next n bytes of the file. The readers' sources never suspend: at the file's end
// they warn and hand out an end marker, as libjpeg's saving of markers meets it too.
void readBytes(j_decompress_ptr cinfo, JOCTET* to, std::size_t n) {
  jpeg_source_mgr* src = cinfo->src;
  while (n > 0) {
    if (src->bytes_in_buffer == 0 && !(*src->fill_input_buffer)(cinfo)) ERREXIT(cinfo, JERR_CANT_SUSPEND);
    const std::size_t part = std::min(n, src->bytes_in_buffer);
    std::memcpy(to, src->next_input_byte, part);
    src->next_input_byte += part;
    src->bytes_in_buffer -= part;
    to += part;
    n -= part;
  }
}

bool isProfilePiece(int marker, const JOCTET* head, std::size_t payload) {
  return marker == JPEG_APP0 + 2 && payload >= kProfileHeader && std::memcmp(head, "ICC_PROFILE", kProfileName) == 0;
}

bool isExif(int marker, const JOCTET* head, std::size_t payload) {
  return marker == JPEG_APP0 + 1 && payload >= kExifName && std::memcmp(head, "Exif\0\0", kExifName) == 0;
}

// Whether the marker whose payload starts with `head` is one to keep; counts it.
bool keeps(JpegMarkerKeeper* keeper, int marker, const JOCTET* head, std::size_t payload) {
  if (!keeper->keeping) return false;
  if (isExif(marker, head, payload)) {
    if (keeper->exifKept) return false;
    keeper->exifKept = true;
    return true;
  }
  if (!isProfilePiece(marker, head, payload)) return false;
  if (keeper->profilePieces < kMaxProfilePieces) {
    ++keeper->profilePieces;
    return true;
  }
  ++keeper->piecesOverTheBound;
  if (keeper->budget) keeper->budget->dropOverCount("profile piece", kMaxProfilePieces, "profile pieces");
  return false;
}

// The processor of APP1 and APP2 markers: the length, as much of the payload as tells what
// it is, then the rest kept at the list's end or passed over.
boolean keepOrPassOver(j_decompress_ptr cinfo) {
  JpegMarkerKeeper* keeper = keeperOf(cinfo);
  const int marker = cinfo->unread_marker;
  JOCTET lengthBytes[2];
  readBytes(cinfo, lengthBytes, 2);
  const std::size_t length = (std::size_t(lengthBytes[0]) << 8) | lengthBytes[1];
  if (length < 2) return TRUE;  // a length that does not count itself: nothing follows it
  const std::size_t payload = length - 2;
  JOCTET head[kProfileHeader];
  const std::size_t headBytes = std::min(payload, sizeof head);
  readBytes(cinfo, head, headBytes);
  if (!keeps(keeper, marker, head, payload)) {
    if (payload > headBytes) (*cinfo->src->skip_input_data)(cinfo, long(payload - headBytes));
    return TRUE;
  }
  auto* kept = static_cast<jpeg_saved_marker_ptr>(
      (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, sizeof(jpeg_marker_struct) + payload));
  kept->next = nullptr;
  kept->marker = UINT8(marker);
  kept->original_length = unsigned(payload);
  kept->data_length = unsigned(payload);
  kept->data = reinterpret_cast<JOCTET*>(kept + 1);
  std::memcpy(kept->data, head, headBytes);
  readBytes(cinfo, kept->data + headBytes, payload - headBytes);
  // libjpeg empties the list when it starts on a file.
  if (!cinfo->marker_list) keeper->last = nullptr;
  (keeper->last ? keeper->last->next : cinfo->marker_list) = kept;
  keeper->last = kept;
  return TRUE;
}

}  // namespace

void keepDocumentMarkers(j_decompress_ptr cinfo, bool profile) {
  jpeg_set_marker_processor(cinfo, JPEG_APP0 + 1, &keepOrPassOver);
  if (profile) jpeg_set_marker_processor(cinfo, JPEG_APP0 + 2, &keepOrPassOver);
}

bool isExifBlock(const jpeg_marker_struct& marker) { return isExif(marker.marker, marker.data, marker.data_length); }

}  // namespace zvhost
