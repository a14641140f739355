// The noise-reduction product's description, its engine's exports and its preset files.
#include "frontends/hushel/hushel_window.h"

#include "frontends/hushel/hushel_binding.h"
#include "frontends/hushel/hushel_record.h"
#include "ui/zv_preset_schema.h"

namespace hushel {

ZvEngineSpec noiseEngineSpec() {
  return {.baseName = QStringLiteral("zvihushel41"),
          .exports = {QStringLiteral("zvHushelHu4"), QStringLiteral("zvHu4NoiseEst"), QStringLiteral("zvRGBAutoLevel"),
                      QStringLiteral("zvRGB2YCbCrAutoLevel"), QStringLiteral("PSImageICC2QImage")}};
}

std::shared_ptr<const PresetSchema> noisePresetSchema() {
  // Written in this order (existing files have it); the mode sits among the sliders.
  // Slots 1..5 of a relative preset are ratios beyond the sliders' ranges.
  static constexpr ZvPresetColumn kColumns[kSlotCount] = {
      {.code = "MST", .heldToRange = false},
      {.code = "MDB"},
      {.code = "MAG"},
      {.code = "RMD", .attribute = "Mode", .intSlot = 0, .intMaximum = kModeRelative},
      {.code = "ASN", .heldToRange = false},
      {.code = "AHN", .heldToRange = false},
      {.code = "NRB", .heldToRange = false},
      {.code = "NGD", .heldToRange = false},
      {.code = "AAG"},
      {.code = "ACC"},
  };
  // Only the current layout: older generations are refused.
  static const std::shared_ptr<const PresetSchema> schema = presetSchemaOf(
      PresetSchema{.productElement = QStringLiteral("ZelvoHushel4"),
                   .versionText = QStringLiteral("4.1.0"),
                   .recordSize = kRecordSize,
                   .ownAttributes = {QStringLiteral("CAMERA"), QStringLiteral("ISO"), QStringLiteral("IMAGETYPE")},
                   .currentFrom = 4,
                   .scaledNamesFrom = 4,
                   .unscaledNamesFrom = 4,
                   .readsGoodFor = false},
      params(), kColumns);
  return schema;
}

const ZvProductInfo& productInfo() {
  static const ZvProductInfo info{
      .product = zv::Product::Hushel,
      .programName = "zvhushel4_x64",
      .applicationName = "zelvohushel4",
      .version = "4.1.0",
      .translationPrefix = "zvhushel_",
      .errorCaption = "ZelvoHushel4",
      .standaloneCaption = "ZelvoHushel4",
      .loadFailedText = "Cannot load image for Zelvo Wexa. Plug-in will terminate.",
      .saveFailedCaption = "Image Saving Failed!!",
      .windowTitle = "Zelvo Hushel 4",
      .installKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Hushel 4\\InstallPath",
      .presetsCaption = "ZelvoHushel4",
      .guideCaption = "ZelvoHushel4",
      .okToolTip = "(Ctrl-Enter) Close Zelvo plug-in and apply the result.",
      .cancelToolTip = "(Esc) Cancel Zelvo plug-in and do not save changes.",
      .aboutTitle = "About Zelvo Hushel",
      .aboutText = "<h3>Zelvo Hushel V4.1.0</h3><p>Zelvo Hushel removes noise from photographs while keeping their "
                   "detail. Copyright Zelvo Labs. All rights reserved.</p>",
      .supportPath = "/support",
      .productPath = "/hushel",
      .galleryPath = "/keyword/hushel",
      .forumPath = "/forum/",
      .tutorialPath = "/tutorials/hushel/",
      .updateFile = "/updates/zelvohushel4_x64.txt",
      .engineOverrideVariable = "ZVHUSHEL4_ENGINE",
      .resizeDelayMs = 1000,
      .plusZoomsIn = true,
      .engineSpec = &noiseEngineSpec,
      .presetSchema = &noisePresetSchema,
      .defaultRecord = &defaultRecordOf<Record>,
      .holdOriginalGuard = true,
      .highlightFirstPreset = true,
      .startScale = 2.0,
      .window = {.presetThumbnailView = false,
                 .luckyButton = false,
                 .zoomFitButton = false,
                 .wholeZoomSteps = true,
                 .historyGroupBox = true,
                 .heldLockFails = true},
  };
  return info;
}

}  // namespace hushel
