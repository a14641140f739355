// The image-file library of the standalone program: loads an 8- or 16-bit RGB PNG or
// TIFF into a record whose rows it keeps until the save, and writes the processed rows
// back. Failures are returned, never thrown across the C boundary; the reason is kept
// for zvImageLastError.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "imageio/host_image.h"
#include "imageio/image_io_record.h"
#include "zvutils/export.h"

namespace {

std::mutex g_mutex;
std::map<const ZvImageRecord*, std::unique_ptr<zvhost::HostImage>> g_images;
thread_local std::string g_lastError;

int fail(const std::string& text) {
  g_lastError = text;
  return 1;
}

}  // namespace

ZV_EXPORT int zvImageLoad(const char* path, ZvImageRecord* record, char** /*argv*/, int /*flags*/) {
  try {
    g_lastError.clear();
    if (!path || !*path || !record)
      return fail("no image path");
    auto image = std::make_unique<zvhost::HostImage>();
    std::string error;
    if (!zvhost::readImage(path, image.get(), &error))
      return fail(error);
    std::memset(record, 0, sizeof *record);
    record->rowBytes = static_cast<std::int32_t>(image->rowBytes());
    record->width = image->width;
    record->height = image->height;
    record->bitsPerChannel = image->bytesPerChannel * 8;
    if (image->bytesPerChannel == 1)
      record->rows8 = image->pixels.data();
    else
      record->rows16 = reinterpret_cast<unsigned short*>(image->pixels.data());
    if (!image->icc.empty()) {
      record->icc = image->icc.data();
      record->iccSize = static_cast<std::int32_t>(image->icc.size());
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_images[record] = std::move(image);
    return 0;
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("image loading failed");
  }
}

ZV_EXPORT int zvImageSave(const char* path, ZvImageRecord* record, int /*flags*/) {
  try {
    g_lastError.clear();
    if (!path || !*path || !record)
      return fail("no image path");
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_images.find(record);
    if (it == g_images.end())
      return fail("the record holds no loaded image");
    std::string error;
    if (!zvhost::writeImage(path, *it->second, &error))
      return fail(error);
    return 0;
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("image saving failed");
  }
}

ZV_EXPORT void zvImageRelease(ZvImageRecord* record) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_images.erase(record);
}

ZV_EXPORT const char* zvImageLastError() { return g_lastError.c_str(); }
