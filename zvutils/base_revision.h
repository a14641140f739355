// Library-local settings of the engine base.
// The base is linked statically into every engine library (hidden visibility), so each
// library holds its own copy of these settings and installs its revision once at load.
// Routines read them once per call, never per pixel; tests install either revision.
#pragma once

namespace zv {

struct BaseRevision {
  enum class IccOrder { HostRowsThenDisplay, DisplayThenDisplayRows };
  IccOrder iccOrder;             // colour-convert host rows first, or the display rows
  int iccSetupFailureResult;     // result of the ICC display path when set-up fails
  bool gaussThresholdInDouble;   // separable Gaussian: sigma compared in double
  float yccInverseROffset;       // constant of the R row of the inverse colour twist
};

// Adjustment, JPEG-artefact and detail engines.
inline constexpr BaseRevision kBaseRev1{BaseRevision::IccOrder::HostRowsThenDisplay, -2, false,
                                        -1.0100299f};
// Noise-reduction and masking engines.
inline constexpr BaseRevision kBaseRev2{BaseRevision::IccOrder::DisplayThenDisplayRows, 0, true,
                                        -1.01003f};

// How an owning image takes its rows: plain rows, or one extra guard row checked
// before release (the masking engine's images).
enum class ImgAlloc : unsigned char { Plain, Guarded };

struct BaseSettings {
  BaseRevision revision = kBaseRev1;
  ImgAlloc imgAllocDefault = ImgAlloc::Plain;
};

// The settings of this library; set once at load, read-only afterwards.
BaseSettings& baseSettings() noexcept;
inline const BaseRevision& baseRevision() noexcept { return baseSettings().revision; }
inline void installBaseRevision(const BaseRevision& rev) noexcept { baseSettings().revision = rev; }
inline void setImgAllocDefault(ImgAlloc policy) noexcept { baseSettings().imgAllocDefault = policy; }

}  // namespace zv
