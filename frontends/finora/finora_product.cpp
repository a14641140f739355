// The detail product's description, its engine's exports and its preset files.
#include "frontends/finora/finora_window.h"

#include "frontends/finora/finora_binding.h"
#include "frontends/finora/finora_record.h"
#include "ui/zv_preset_schema.h"

namespace finora {

ZvEngineSpec detailEngineSpec() {
  return {.baseName = QStringLiteral("zvifinora20"),
          .exports = {QStringLiteral("zvFinoraCreate"), QStringLiteral("zvFinoraProc"), QStringLiteral("zvFinoraFree"),
                      QStringLiteral("PSImageICC2QImage")}};
}

std::shared_ptr<const PresetSchema> detailPresetSchema() {
  // Written in this order (radius before strength). Values are kept as read: the window
  // shows out-of-range values as they are, and the engine arguments bound the deblur
  // radius and iterations themselves.
  static constexpr ZvPresetColumn kColumns[kParamCount] = {
      {.code = "DK", .attribute = "SmallDetails", .heldToRange = false},
      {.code = "DG", .attribute = "SmallBoost", .heldToRange = false},
      {.code = "DK1", .attribute = "MediumDetails", .heldToRange = false},
      {.code = "DG1", .attribute = "MediumBoost", .heldToRange = false},
      {.code = "DK2", .attribute = "LargeDetails", .heldToRange = false},
      {.code = "DG2", .attribute = "LargeBoost", .heldToRange = false},
      {.code = "LB", .attribute = "Brightness", .heldToRange = false},
      {.code = "LK", .attribute = "Contrast", .heldToRange = false},
      {.code = "TCR", .attribute = "Cyan-Red", .heldToRange = false},
      {.code = "TCG", .attribute = "Magenta-Green", .heldToRange = false},
      {.code = "TCB", .attribute = "Yellow-Blue", .heldToRange = false},
      {.code = "LSD", .attribute = "ProtectShadow", .heldToRange = false},
      {.code = "LHT", .attribute = "ProtectHighlight", .heldToRange = false},
      {.code = "DR", .attribute = "Radius", .heldToRange = false},
      {.code = "DI", .attribute = "Strength", .heldToRange = false},
      {.code = "SK", .attribute = "Saturation", .heldToRange = false},
      {.code = "SB", .attribute = "SaturationBoost", .heldToRange = false},
      {.code = "HUE", .attribute = "Hue", .heldToRange = false},
  };
  // Generation 1 names each preset by its element and has no deblur settings.
  static const std::shared_ptr<const PresetSchema> schema = presetSchemaOf(
      PresetSchema{.productElement = QStringLiteral("ZelvoFinora"),
                   .versionText = QStringLiteral("2.0.4"),
                   .recordSize = kRecordSize,
                   .currentFrom = 2,
                   .scaledNamesFrom = 1,
                   .unscaledNamesFrom = 1,
                   .elementNameFixedValues = {{13, 0.0}, {14, 0.85}}},
      params(), kColumns);
  return schema;
}

const ZvProductInfo& productInfo() {
  static const ZvProductInfo info = completeProductInfo({
      .product = zv::Product::Finora,
      .name = "Finora",
      .applicationName = "zelvofinora",
      .version = "2.0.4",
      .aboutParagraph = "Zelvo Finora enhances small, medium and large details without "
                        "halos.",
      .resizeDelayMs = 1500,
      .plusZoomsIn = false,
      .engineSpec = &detailEngineSpec,
      .presetSchema = &detailPresetSchema,
      .defaultRecord = &defaultRecordOf<Record>,
  });
  return info;
}

}  // namespace finora
