// What a file may carry besides its pixels. Its texts, colour profile, Exif and XMP blocks
// are kept with the document and written back with it, and the libraries hold them while
// they read; but a PNG's compressed chunks inflate a thousand times over (60 zTXt chunks in
// 935 KB made 960 MB of text) and a TIFF's tags may all point at the same bytes. So every
// reader charges what it keeps to one budget: as many bytes as the file holds and
// kMetadataAllowance more. Metadata stored as it stands always fits, being in the file;
// only data that decodes to more than the file, or bytes counted twice, can run over, and
// what does is dropped (the readers' warnings name it, for standard error and the trace).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvhost {

// Beyond the file's own bytes: what compressed metadata may inflate to. Embedded profiles
// of RGB photographs take 0.5 to 25 KB for matrix profiles (sRGB, Adobe RGB, ProPhoto) and
// up to 432 KB for the largest table-based ones we measured, which deflate 3.5 times over;
// Exif and XMP blocks some KB to hundreds. 2 MB keeps a profile of 2.8 MB that deflates as
// much in a PNG of any size (a larger one in a larger file), while a hostile file under 1 MB
// keeps at most 3 MB: reading it and writing it back costs 7 MB more than its pixels at the
// peak (libpng holds a text while the document copies it), in zvbrivo_cli 11 MB.
inline constexpr std::uint64_t kMetadataAllowance = std::uint64_t(2) << 20;
// Texts (and suggested palettes) a PNG keeps, as libpng's chunk cache counts them.
inline constexpr std::uint32_t kMaxKeptTexts = 1000;

// Bytes as a message says them: "120 bytes", "935 KB", "2.9 MB".
std::string byteAmount(std::uint64_t bytes);

class MetadataBudget {
public:
  explicit MetadataBudget(std::uint64_t fileBytes);

  std::uint64_t limit() const { return limit_; }
  std::uint64_t left() const { return limit_ - spent_; }

  // Charges `bytes` for a piece of metadata (`kind`, e.g. "zTXt chunk") when they fit in
  // what is left; false, with the piece noted as dropped, when they do not.
  bool take(const std::string& kind, std::uint64_t bytes) noexcept;
  // Notes a piece dropped without charging it (one that could not be measured).
  void drop(const std::string& kind) noexcept;
  // Notes a piece dropped for coming after the `most` pieces a reader keeps of its kind
  // (`kept` names them in the report: "texts", "profile pieces").
  void dropOverCount(const std::string& kind, std::uint32_t most, const std::string& kept) noexcept;
  // Spends what is left: finding out that a piece does not fit cost that much work.
  void spendAll() { spent_ = limit_; }

  // "the 2.9 MB allowed beside its pixels (its own 935 KB and 2 MB more)"
  std::string describeLimit() const;
  // One line on what was dropped ("" when nothing), e.g. "the PNG file carries more
  // metadata than the 2.9 MB allowed beside its pixels (its own 935 KB and 2 MB more):
  // 60 zTXt chunks dropped", "the PNG file carries more than the 1000 texts kept: 100
  // tEXt chunks dropped" or "the JPEG file carries more than the 255 profile pieces kept:
  // 40 profile pieces dropped".
  std::string report(const char* format) const;

private:
  struct Dropped {
    std::string kind;
    std::string kept;     // "": dropped over the budget; else what the count is of
    std::uint32_t most;   // the count they came after
    std::uint64_t count;
  };
  void note(const std::string& kind, const std::string& kept, std::uint32_t most) noexcept;

  std::uint64_t fileBytes_, limit_, spent_ = 0;
  std::vector<Dropped> dropped_;   // by kind and reason, in the order first met
};

}  // namespace zvhost
