// The edge-smoothing product's description, its engine's exports and its preset files.
// Its texts follow the frame's rule (title "Zelvo Glemo 3", pages under /glemo, update
// file /updates/zvglemo3.txt) but for its error caption and image-file messages.
#include "frontends/glemo/glemo_product.h"

#include "frontends/glemo/glemo_binding.h"
#include "frontends/glemo/glemo_record.h"
#include "ui/zv_preset_schema.h"

namespace glemo {

ZvEngineSpec edgeSmoothingEngineSpec() {
  return {.baseName = QStringLiteral("zviglemo30"),
          .exports = {QStringLiteral("zvGlemoRGB2"), QStringLiteral("PSImageICC2QImage")}};
}

std::shared_ptr<const PresetSchema> edgeSmoothingPresetSchema() {
  // In record order; the whole-number controls' file texts are read as integers.
  static constexpr ZvPresetColumn kColumns[kParamCount] = {
      {.code = "CIT", .attribute = "Strength", .readAsInt = true},
      {.code = "CRD", .attribute = "Radius", .readAsInt = true},
      {.code = "CTH", .attribute = "Threshold"},
      {.code = "ESP", .attribute = "Sharpness"},
      {.code = "ERD", .attribute = "Edge_Radius"},
      {.code = "ELA", .attribute = "Accent", .readAsInt = true},
      {.code = "TKT", .attribute = "Texture"},
      {.code = "TBT", .attribute = "Boost"},
      {.code = "TRN", .attribute = "Texture_Size"},
  };
  // Generation 2 names presets by their elements with values x 1000, generation 1 the
  // same unscaled.
  static const std::shared_ptr<const PresetSchema> schema =
      presetSchemaOf(PresetSchema{.productElement = QStringLiteral("ZelvoGlemo"),
                                  .versionText = QStringLiteral("3.0.1"),
                                  .recordSize = kRecordSize,
                                  .currentFrom = 3,
                                  .scaledNamesFrom = 2,
                                  .unscaledNamesFrom = 1},
                     params(), kColumns);
  return schema;
}

const ZvProductInfo& productInfo() {
  static const ZvProductInfo info = completeProductInfo({
      .product = zv::Product::Glemo,
      .name = "Glemo",
      .version = "3.0.1",
      .errorCaption = "ZelvoGlemo",
      .loadFailedText = kZvSuiteLoadFailedText,
      .saveFailedCaption = "Image Saving Failed!!",
      .aboutParagraph = "Zelvo Glemo smooths noise and jagged edges while keeping edges "
                        "and the texture you choose.",
      .resizeDelayMs = 1000,
      .plusZoomsIn = true,
      .engineSpec = &edgeSmoothingEngineSpec,
      .presetSchema = &edgeSmoothingPresetSchema,
      .defaultRecord = &defaultRecordOf<Record>,
      .holdOriginalGuard = true,
      .highlightFirstPreset = true,
      .startScale = 1.0,
  });
  return info;
}

}  // namespace glemo
