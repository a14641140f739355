// The bound on what a file carries besides its pixels.
#include "imageio/metadata_budget.h"

#include <cstdio>
#include <limits>
#include <new>

namespace zvhost {

std::string byteAmount(std::uint64_t bytes) {
  char text[32];
  if (bytes >= (std::uint64_t(1) << 20)) {
    const std::uint64_t tenths = (bytes * 10 + (1u << 19)) >> 20;
    if (tenths % 10)
      std::snprintf(text, sizeof text, "%llu.%llu MB", (unsigned long long)(tenths / 10), (unsigned long long)(tenths % 10));
    else
      std::snprintf(text, sizeof text, "%llu MB", (unsigned long long)(tenths / 10));
  } else if (bytes >= 1024) {
    std::snprintf(text, sizeof text, "%llu KB", (unsigned long long)((bytes + 512) >> 10));
  } else {
    std::snprintf(text, sizeof text, "%llu bytes", (unsigned long long)bytes);
  }
  return text;
}

MetadataBudget::MetadataBudget(std::uint64_t fileBytes)
    : fileBytes_(fileBytes),
      limit_(fileBytes > std::numeric_limits<std::uint64_t>::max() - kMetadataAllowance
                 ? std::numeric_limits<std::uint64_t>::max()
                 : fileBytes + kMetadataAllowance) {}

bool MetadataBudget::take(const std::string& kind, std::uint64_t bytes) noexcept {
  if (bytes <= left()) {
    spent_ += bytes;
    return true;
  }
  drop(kind);
  return false;
}

void MetadataBudget::drop(const std::string& kind) noexcept {
  for (Dropped& d : dropped_)
    if (d.kind == kind) {
      ++d.count;
      return;
    }
  // Without the memory to note it, the piece is dropped all the same.
  try {
    dropped_.push_back({kind, 1});
  } catch (const std::bad_alloc&) {
  }
}

std::string MetadataBudget::describeLimit() const {
  return "the " + byteAmount(limit_) + " allowed beside its pixels (its own " + byteAmount(fileBytes_) + " and " +
         byteAmount(kMetadataAllowance) + " more)";
}

std::string MetadataBudget::report(const char* format) const {
  if (dropped_.empty()) return {};
  std::string line = std::string("the ") + format + " file carries more metadata than " + describeLimit() + ": ";
  for (std::size_t i = 0; i < dropped_.size(); ++i) {
    const Dropped& d = dropped_[i];
    if (i) line += ", ";
    line += std::to_string(d.count) + " " + d.kind + (d.count == 1 ? "" : "s");
  }
  return line + " dropped";
}

}  // namespace zvhost
