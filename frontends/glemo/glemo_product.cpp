// The edge-smoothing product's description, its engine's exports and its preset files.
// Texts the product has no others for follow the other products: title "Zelvo Glemo 3",
// install key "...\Zelvo Labs\Zelvo Glemo 3\InstallPath", About "Zelvo Glemo V3.0.1",
// pages under /glemo and update file /updates/zvglemo3.txt.
#include "frontends/glemo/glemo_window.h"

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
  static const ZvProductInfo info{
      .product = zv::Product::Glemo,
      .programName = "zvglemo3_x64",
      .applicationName = "zelvoglemo3",
      .version = "3.0.1",
      .translationPrefix = "zvglemo_",
      .errorCaption = "ZelvoGlemo",
      .standaloneCaption = "ZelvoGlemo",
      .loadFailedText = "Cannot load image for Zelvo Wexa. Plug-in will terminate.",
      .saveFailedCaption = "Image Saving Failed!!",
      .windowTitle = "Zelvo Glemo 3",
      .installKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Glemo 3\\InstallPath",
      .presetsCaption = "Glemo 3",
      .guideCaption = "Glemo",
      .okToolTip = "(Ctrl-Enter) Close Zelvo Glemo and apply the result.",
      .cancelToolTip = "(Esc) Cancel Zelvo Glemo and do not save changes.",
      .aboutTitle = "About Zelvo Glemo",
      .aboutText = "<h3>Zelvo Glemo V3.0.1</h3><p>Zelvo Glemo smooths noise and jagged edges while keeping edges "
                   "and the texture you choose. Copyright Zelvo Labs. All rights reserved.</p>",
      .supportPath = "/support",
      .productPath = "/glemo",
      .galleryPath = "/keyword/glemo",
      .forumPath = "/forum/",
      .tutorialPath = "/tutorials/glemo/",
      .updateFile = "/updates/zvglemo3.txt",
      .engineOverrideVariable = "ZVGLEMO3_ENGINE",
      .resizeDelayMs = 1000,
      .plusZoomsIn = true,
      .engineSpec = &edgeSmoothingEngineSpec,
      .presetSchema = &edgeSmoothingPresetSchema,
      .defaultRecord = &defaultRecordOf<Record>,
      .holdOriginalGuard = true,
      .highlightFirstPreset = true,
      .startScale = 1.0,
  };
  return info;
}

}  // namespace glemo
