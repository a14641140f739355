// The markers a document keeps of a JPEG file, taken as libjpeg meets them: the first Exif
// block (APP1 "Exif\0\0") and the pieces of the colour profile (APP2 "ICC_PROFILE\0"), at
// most the 255 one profile can have. libjpeg's own saving of markers appends each one it
// saves to its list by walking the list, so a file of 160,000 small APP1 markers took a
// minute to open; these processors append what they keep at the end they remember, and pass
// every other marker over as libjpeg passes over the markers it does not save, in time
// linear in the file. What they keep is allocated through libjpeg's memory methods and put
// on cinfo->marker_list, where jpeg_read_icc_profile puts the profile together with its
// checks; profile pieces past the bound are charged to the metadata budget as dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses size_t and FILE without declaring them

#include <jpeglib.h>

#include "imageio/metadata_budget.h"

namespace zvhost {

// A profile's pieces are numbered by one byte from 1: a file with more cannot hold one
// profile, and a reader keeps no more of them.
inline constexpr std::uint32_t kMaxProfilePieces = 255;

// What the processors kept and counted. libjpeg hands them only the decompression record:
// they find this at cinfo->client_data, which the reader points at it or at a standard-layout
// record that holds it as its first member.
struct JpegMarkerKeeper {
  MetadataBudget* budget = nullptr;  // told of the pieces dropped over the bound (may be null)
  // Cleared once the reader has taken what it keeps: markers further on (between the scans,
  // after the last) are passed over.
  bool keeping = true;
  bool exifKept = false;
  std::uint32_t profilePieces = 0;
  std::uint64_t piecesOverTheBound = 0;
  jpeg_saved_marker_ptr last = nullptr;  // the end of cinfo->marker_list
};

// Installs the processors for APP1 markers and, with `profile`, for APP2 markers; the
// others libjpeg passes over itself. Between jpeg_create_decompress and jpeg_read_header.
void keepDocumentMarkers(j_decompress_ptr cinfo, bool profile);

// Whether a kept marker is the Exif block.
bool isExifBlock(const jpeg_marker_struct& marker);

}  // namespace zvhost
