// Colour management of interleaved RGB rows over Little CMS. Profiles are opened from
// the caller's bytes (a side without a profile is the built-in sRGB), the intent is
// relative colorimetric, and the one transform of a call is made without its one-pixel
// cache so that every thread of the row loop may run it at the same time.
#pragma once

#include <memory>

namespace zv {

inline constexpr int kIccIntentRelativeColorimetric = 1;
inline constexpr unsigned kIccNoCacheFlag = 0x40;

// A profile pair and one transform between them, released together.
class IccTransform {
public:
  enum class Samples { Rgb8, Rgb16 };

  // Empty (valid() false) when a profile cannot be opened or the transform cannot be
  // built; a side whose pointer is null or whose size is 0 or less is sRGB.
  IccTransform(const void* srcProfile, int srcSize, const void* dstProfile, int dstSize,
               Samples samples) noexcept;
  ~IccTransform();
  IccTransform(const IccTransform&) = delete;
  IccTransform& operator=(const IccTransform&) = delete;

  bool valid() const noexcept { return transform_ != nullptr; }
  // Converts `pixels` RGB pixels; in and out may not overlap. Safe from several threads.
  void run(const void* in, void* out, int pixels) const noexcept;

  // True when there is no colour management to do: both pointers null, or both sizes 0
  // or less.
  static bool nothingToDo(const void* srcProfile, int srcSize, const void* dstProfile,
                          int dstSize) noexcept;

private:
  void* srcProfile_ = nullptr;
  void* dstProfile_ = nullptr;
  void* transform_ = nullptr;
};

}  // namespace zv

// Converts interleaved R, G, B rows in place: 8-bit samples, or 16-bit samples in the
// host's 0..32768 range (taken into the transform as 2v, 32768 and above as 65534, and
// brought back halved, so 32768 returns as 32767). Returns 1 when done or when there is
// nothing to do (no profiles, empty size), 0 when a profile cannot be opened, the
// transform cannot be built (either sample size) or the rows are shorter than a stride
// allows; the rows are then untouched. Throws ERR_IMAGE_ALLOC when its row buffers
// cannot be had.
int iccConvert(const void* srcProfile, int srcSize, const void* dstProfile, int dstSize, void* rows,
               bool eightBit, int rowBytes, int width, int height);

// Converts display rows in place: four bytes per pixel B, G, R, A, the colour bytes
// taken through an 8-bit RGB transform, alpha untouched. Results as iccConvert.
int iccConvertQImage(const void* srcProfile, int srcSize, const void* dstProfile, int dstSize,
                     unsigned char* rows, int rowBytes, int width, int height);
