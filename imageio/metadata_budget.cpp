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

void MetadataBudget::drop(const std::string& kind) noexcept { note(kind, false); }

void MetadataBudget::dropOverCount(const std::string& kind, std::uint32_t most) noexcept {
  most_ = most;
  note(kind, true);
}

void MetadataBudget::note(const std::string& kind, bool overCount) noexcept {
  for (Dropped& d : dropped_)
    if (d.kind == kind && d.overCount == overCount) {
      ++d.count;
      return;
    }
  // Without the memory to note it, the piece is dropped all the same.
  try {
    dropped_.push_back({kind, overCount, 1});
  } catch (const std::bad_alloc&) {
  }
}

std::string MetadataBudget::describeLimit() const {
  return "the " + byteAmount(limit_) + " allowed beside its pixels (its own " + byteAmount(fileBytes_) + " and " +
         byteAmount(kMetadataAllowance) + " more)";
}

std::string MetadataBudget::report(const char* format) const {
  std::string line;
  for (const bool overCount : {false, true}) {
    std::string pieces;
    for (const Dropped& d : dropped_) {
      if (d.overCount != overCount) continue;
      if (!pieces.empty()) pieces += ", ";
      pieces += std::to_string(d.count) + " " + d.kind + (d.count == 1 ? "" : "s");
    }
    if (pieces.empty()) continue;
    if (!line.empty()) line += "; ";
    line += std::string("the ") + format + " file carries more " +
            (overCount ? "than the " + std::to_string(most_) + " texts kept"
                       : "metadata than " + describeLimit()) +
            ": " + pieces + " dropped";
  }
  return line;
}

}  // namespace zvhost
