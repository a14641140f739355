// The host's document files: the choice of format (PNG, TIFF, JPEG) by a file's first
// bytes (reading) or its name (writing), 16-bit samples brought between the file's range and the
// host's, and writing through a temporary file beside the target.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/win/regular_file.h"
#include "plugin/trace/zvtrace.h"
#include "imageio/host_image.h"
#include "imageio/image_file_formats.h"
#include "imageio/metadata_budget.h"

namespace zvhost {

bool readFileBytes(const std::string& path, std::vector<std::uint8_t>* bytes, std::uint64_t maxBytes,
                   std::string* why) {
  std::string reason;
  if (!why) why = &reason;
  struct stat st {};
  const int fd = zvwin::openRegularFile(path.c_str(), &st, why);
  if (fd < 0) return false;
  bytes->clear();
  bool ok = true;
  std::uint8_t chunk[65536];
  while (true) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) *why = std::strerror(errno);
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (bytes->size() + std::size_t(got) > maxBytes) {
      *why = "longer than " + std::to_string(maxBytes) + " bytes";
      ok = false;
      break;
    }
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
  ::close(fd);
  return ok;
}

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool endsWith(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

// A new file beside target, created with the permissions a new file gets (or, when
// target exists, with target's); its name in *temporary.
bool createBeside(const std::string& target, std::string* temporary, std::string* error) {
  struct stat existing {};
  const bool replaces = ::stat(target.c_str(), &existing) == 0;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temporary = target + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(stamp + attempt);
    const int fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    if (replaces) ::fchmod(fd, existing.st_mode & 07777);
    ::close(fd);
    return true;
  }
  *error = "cannot create " + target + ": " + std::strerror(errno);
  return false;
}

// Writes a file through `write` (handed the open file).
template <class WriteFn>
bool writeOpenFile(const std::string& path, WriteFn&& write, std::string* error) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = "cannot create " + path;
    return false;
  }
  bool ok = write(file.get());
  if (std::fclose(file.release()) != 0 && ok) {
    *error = "cannot write " + path;
    ok = false;
  }
  return ok;
}

enum class FileFormat { Png, Tiff, Jpeg };

const char* formatName(FileFormat format) {
  switch (format) {
    case FileFormat::Tiff: return "TIFF";
    case FileFormat::Jpeg: return "JPEG";
    case FileFormat::Png: break;
  }
  return "PNG";
}

FileFormat formatByName(const std::string& path) {
  if (endsWith(path, ".tif") || endsWith(path, ".tiff")) return FileFormat::Tiff;
  if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) return FileFormat::Jpeg;
  return FileFormat::Png;
}

bool writeFormat(const std::string& path, FileFormat format, const HostImage& image,
                 const std::vector<std::uint8_t>& fileRows, std::string* error) {
  switch (format) {
    case FileFormat::Tiff: return writeTiff(path, image, fileRows, error);
    case FileFormat::Jpeg:
      return writeOpenFile(path, [&](std::FILE* f) { return writeJpeg(f, image, fileRows, error); }, error);
    case FileFormat::Png: break;
  }
  return writeOpenFile(path, [&](std::FILE* f) { return writePng(f, image, fileRows, error); }, error);
}

// Where saving over path writes: through every link to the file it names, which need
// not exist yet, so that a link (dangling or not) stays a link. Empty for a loop of links.
std::string saveTarget(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path target = path;
  std::error_code ec;
  for (int hops = 0; fs::is_symlink(target, ec); ++hops) {
    const fs::path next = fs::read_symlink(target, ec);
    if (ec || hops == 40) return {};
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target.string();
}

// Writes the file through `write` (handed a new file's name beside it) and renames it over
// path once complete. Saving over a link replaces the file it points to, not the link.
template <class WriteFn>
bool replaceFile(const std::string& path, WriteFn&& write, std::string* error) {
  const std::string target = saveTarget(path);
  if (target.empty()) {
    *error = "cannot write " + path + ": too many levels of links";
    return false;
  }
  std::string temporary;
  if (!createBeside(target, &temporary, error)) return false;
  if (!write(temporary)) {
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    *error = "cannot replace " + target + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::size_t fileRowBytes(const HostImage& image) {
  return std::size_t(image.width) * (image.hasTransparency ? 4 : 3) * std::size_t(image.bytesPerChannel);
}

namespace {

// The file opened and its format told by its first bytes, the file left at its start;
// false with *error set when it cannot be opened or is none of the three.
bool openByFormat(const std::string& path, FilePtr* file, FileFormat* format, std::string* error) {
  file->reset(std::fopen(path.c_str(), "rb"));
  if (!*file) {
    *error = "cannot open " + path;
    return false;
  }
  unsigned char magic[8] = {};
  const std::size_t n = std::fread(magic, 1, sizeof magic, file->get());
  std::rewind(file->get());
  if (n == 8 && png_sig_cmp(magic, 0, 8) == 0) {
    *format = FileFormat::Png;
  } else if (n >= 4 && ((magic[0] == 'I' && magic[1] == 'I') || (magic[0] == 'M' && magic[1] == 'M'))) {
    *format = FileFormat::Tiff;
  } else if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
    *format = FileFormat::Jpeg;
  } else {
    *error = "not a PNG, TIFF or JPEG file: " + path;
    return false;
  }
  return true;
}

}  // namespace

bool readImageSize(const std::string& path, std::int32_t* width, std::int32_t* height, std::string* error) {
  FilePtr file;
  FileFormat format;
  if (!openByFormat(path, &file, &format, error)) return false;
  std::uint32_t w = 0, h = 0;
  bool ok = false;
  switch (format) {
    case FileFormat::Png: ok = readPngSize(file.get(), &w, &h, error); break;
    case FileFormat::Jpeg: ok = readJpegSize(file.get(), &w, &h, error); break;
    case FileFormat::Tiff:
      file.reset();
      ok = readTiffSize(path, &w, &h, error);
      break;
  }
  if (ok && !imageSizeAllowed(w, h)) {
    *error = "image too large: " + std::to_string(w) + " x " + std::to_string(h);
    return false;
  }
  *width = std::int32_t(w);
  *height = std::int32_t(h);
  return ok;
}

bool readImage(const std::string& path, HostImage* image, std::string* error) {
  FilePtr file;
  FileFormat format;
  if (!openByFormat(path, &file, &format, error)) return false;
  image->metadata = FileMetadata{};
  struct stat st {};
  MetadataBudget budget(::fstat(fileno(file.get()), &st) == 0 ? std::uint64_t(st.st_size) : 0);
  std::vector<std::string> warnings;
  bool ok;
  if (format == FileFormat::Png) {
    ok = readPng(file.get(), image, &budget, error);
  } else if (format == FileFormat::Tiff) {
    file.reset();
    ok = readTiff(path, image, &budget, error);
  } else {
    ok = readJpeg(file.get(), image, &budget, error, &warnings);
  }
  if (ok) {
    const std::string dropped = budget.report(formatName(format));
    if (!dropped.empty()) warnings.push_back(dropped);
  }
  // What a reader dropped or mended: said on standard error, as the programs say their
  // warnings, and in the trace.
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), warning.c_str());
    TraceText("readImage() - the image file's warning", (path + ": " + warning).c_str());
  }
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

bool formatCanHold(const std::string& path, const HostImage& image, std::string* error) {
  if (formatByName(path) == FileFormat::Jpeg && image.hasTransparency) {
    *error = "a JPEG file holds no transparency: save this image as PNG or TIFF";
    return false;
  }
  return true;
}

bool writeImage(const std::string& path, const HostImage& image, std::string* error) {
  if (!formatCanHold(path, image, error)) return false;
  const FileFormat format = formatByName(path);
  // 8-bit colours without transparency are the file rows as they stand.
  if (image.bytesPerChannel == 1 && !image.hasTransparency)
    return replaceFile(
        path, [&](const std::string& temporary) { return writeFormat(temporary, format, image, image.pixels, error); },
        error);
  // Interleaved file rows: R, G, B and, with a transparency plane, alpha.
  const int channels = image.hasTransparency ? 4 : 3;
  const int bpc = image.bytesPerChannel;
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
  return replaceFile(
      path, [&](const std::string& temporary) { return writeFormat(temporary, format, image, fileRows, error); },
      error);
}

bool writeGreyImage(const std::string& path, std::int32_t width, std::int32_t height,
                    const std::vector<std::uint8_t>& plane, std::string* error) {
  if (width < 1 || height < 1 || plane.size() != std::size_t(width) * std::size_t(height)) {
    *error = "no grey plane of " + std::to_string(width) + " x " + std::to_string(height) + " samples";
    return false;
  }
  return replaceFile(
      path,
      [&](const std::string& temporary) {
        return writeOpenFile(temporary, [&](std::FILE* f) { return writeGreyPng(f, width, height, plane, error); },
                            error);
      },
      error);
}

}  // namespace zvhost
