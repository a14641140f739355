// The file formats of the host's documents (PNG, TIFF and JPEG), used by readImage and writeImage.
// Readers fill an image with the file's samples (16-bit ones still in the file's
// range), its profile and its metadata; they check the declared size against the
// document limits and the pixel limit (pixel_limit.h) before allocating, cap what
// the libraries may allocate and charge what the file carries besides its pixels to
// the budget (metadata_budget.h), which notes what it drops.
// Writers take the file's interleaved rows (R, G, B and alpha with transparency).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "imageio/host_image.h"
#include "imageio/metadata_budget.h"

namespace zvhost {

// Bytes of one interleaved file row of the image (alpha included when present).
std::size_t fileRowBytes(const HostImage& image);

bool readPng(std::FILE* file, HostImage* image, MetadataBudget* metadata, std::string* error);
bool writePng(std::FILE* file, const HostImage& image, const std::vector<std::uint8_t>& fileRows,
              std::string* error);

// An 8-bit grey PNG of width x height samples (rows without padding).
bool writeGreyPng(std::FILE* file, std::int32_t width, std::int32_t height, const std::vector<std::uint8_t>& plane,
                  std::string* error);

// Baseline or progressive JPEG, grey or colour, read as 8-bit RGB with the Exif
// orientation applied; written from 8- or 16-bit rows without transparency. Faults that
// leave the image whole (a missing end marker, a damaged profile) go to *warnings.
bool readJpeg(std::FILE* file, HostImage* image, MetadataBudget* metadata, std::string* error,
              std::vector<std::string>* warnings);
bool writeJpeg(std::FILE* file, const HostImage& image, const std::vector<std::uint8_t>& fileRows,
               std::string* error);

bool readTiff(const std::string& path, HostImage* image, MetadataBudget* metadata, std::string* error);

// The size a file's header declares, for a JPEG file as its Exif orientation turns it;
// read from the file's start without decoding the image.
bool readPngSize(std::FILE* file, std::uint32_t* width, std::uint32_t* height, std::string* error);
bool readJpegSize(std::FILE* file, std::uint32_t* width, std::uint32_t* height, std::string* error);
bool readTiffSize(const std::string& path, std::uint32_t* width, std::uint32_t* height, std::string* error);
bool writeTiff(const std::string& path, const HostImage& image, const std::vector<std::uint8_t>& fileRows,
               std::string* error);

}  // namespace zvhost
