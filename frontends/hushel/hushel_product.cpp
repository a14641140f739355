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

// The name its boxes and captions carry in place of the plain product name.
constexpr const char* kPluginName = "ZelvoHushel4";

const ZvProductInfo& productInfo() {
  static const ZvProductInfo info = completeProductInfo({
      .product = zv::Product::Hushel,
      .name = "Hushel",
      .version = "4.1.0",
      .errorCaption = kPluginName,
      .standaloneCaption = kPluginName,
      .loadFailedText = kZvSuiteLoadFailedText,
      .saveFailedCaption = "Image Saving Failed!!",
      .presetsCaption = kPluginName,
      .guideCaption = kPluginName,
      .okToolTip = "(Ctrl-Enter) Close Zelvo plug-in and apply the result.",
      .cancelToolTip = "(Esc) Cancel Zelvo plug-in and do not save changes.",
      .aboutParagraph = "Zelvo Hushel removes noise from photographs while keeping their "
                        "detail.",
      .updateFile = "/updates/zelvohushel4_x64.txt",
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
  });
  return info;
}

}  // namespace hushel
