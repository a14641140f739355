// The bound on what a file carries besides its pixels.
#include "imageio/metadata_budget.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

namespace zvhost {

std::string byteAmount(std::uint64_t bytes) {
  char text[32];
  if (bytes >= (std::uint64_t(1) << 20)) {
    // Adding half of 2^20 before the shift rounds to the nearest tenth: 3,000,000 bytes give
    // 30,524,288 >> 20 = 29, shown as "2.9 MB"; 2^21 bytes give 20, shown as "2 MB" without the
    // ".0".
    const std::uint64_t tenths = (bytes * 10 + (1u << 19)) >> 20;
    if (tenths % 10)
      std::snprintf(text, sizeof text, "%llu.%llu MB", (unsigned long long)(tenths / 10), (unsigned long long)(tenths % 10));
    else
      std::snprintf(text, sizeof text, "%llu MB", (unsigned long long)(tenths / 10));
  } else if (bytes >= 1024) {
    // Rounds to the nearest KB, halves upwards: 1536 bytes become 2048 >> 10, "2 KB".
    std::snprintf(text, sizeof text, "%llu KB", (unsigned long long)((bytes + 512) >> 10));
  } else {
    std::snprintf(text, sizeof text, "%llu bytes", (unsigned long long)bytes);
  }
  return text;
}

// The limit saturates at the largest 64-bit value, since a wrapped sum would leave a huge file
// with a tiny budget.
MetadataBudget::MetadataBudget(std::uint64_t fileBytes)
    : fileBytes_(fileBytes),
      limit_(fileBytes > std::numeric_limits<std::uint64_t>::max() - kMetadataAllowance
                 ? std::numeric_limits<std::uint64_t>::max()
                 : fileBytes + kMetadataAllowance) {}

bool MetadataBudget::take(const std::string& kind, std::uint64_t bytes) noexcept {
  // Comparing with what is left, not adding to spent_ first, cannot overflow, and keeps spent_ at
  // or below limit_, which the subtraction in left() relies on. A refused piece costs nothing, so
  // a smaller one may still fit later.
  if (bytes <= left()) {
    spent_ += bytes;
    return true;
  }
  drop(kind);
  return false;
}

// An empty `kept` marks a drop over the budget; report() picks its wording and order by it.
void MetadataBudget::drop(const std::string& kind) noexcept { note(kind, std::string(), 0); }

void MetadataBudget::dropOverCount(const std::string& kind, std::uint32_t most, const std::string& kept) noexcept {
  note(kind, kept, most);
}

void MetadataBudget::note(const std::string& kind, const std::string& kept, std::uint32_t most) noexcept {
  // Repeats only raise a count, so the list grows with distinct kinds and reasons, not with the
  // number of pieces in the file.
  for (Dropped& d : dropped_)
    if (d.kind == kind && d.kept == kept && d.most == most) {
      ++d.count;
      return;
    }
  // Without the memory to note it, the piece is dropped all the same.
  try {
    dropped_.push_back({kind, kept, most, 1});
  } catch (const std::bad_alloc&) {
  }
}

std::string MetadataBudget::describeLimit() const {
  return "the " + byteAmount(limit_) + " allowed beside its pixels (its own " + byteAmount(fileBytes_) + " and " +
         byteAmount(kMetadataAllowance) + " more)";
}

std::string MetadataBudget::report(const char* format) const {
  // One clause for the pieces dropped over the budget, then one for each count they came
  // after, in the order first met.
  std::string line;
  // These point into dropped_, which must not change while the report is built.
  std::vector<const Dropped*> reasons;
  for (const Dropped& d : dropped_) {
    bool met = false;
    for (const Dropped* r : reasons) met = met || (r->kept == d.kept && r->most == d.most);
    if (!met) reasons.push_back(&d);
  }
  // Puts the budget's clause first; the partition is stable, so the counts' clauses stay in the
  // order first met.
  std::stable_partition(reasons.begin(), reasons.end(), [](const Dropped* r) { return r->kept.empty(); });
  for (const Dropped* reason : reasons) {
    std::string pieces;
    for (const Dropped& d : dropped_) {
      if (d.kept != reason->kept || d.most != reason->most) continue;
      if (!pieces.empty()) pieces += ", ";
      pieces += std::to_string(d.count) + " " + d.kind + (d.count == 1 ? "" : "s");
    }
    if (!line.empty()) line += "; ";
    line += std::string("the ") + format + " file carries more " +
            (reason->kept.empty() ? "metadata than " + describeLimit()
                                  : "than the " + std::to_string(reason->most) + " " + reason->kept + " kept") +
            ": " + pieces + " dropped";
  }
  return line;
}

}  // namespace zvhost
