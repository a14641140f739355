// The adjustment product's description: its names, texts and pages, its engine, its
// preset files and the record of standalone mode.
#include "ui/brivo/brivo_product.h"

#include "ui/brivo/brivo_param_map.h"
#include "ui/preset_item.h"
#include "ui/zv_preset_schema.h"

// Describes the adjustment product as data for the framework: which engine library to load, how a
// preset file maps to the parameter record, and the product's texts and settings. productInfo()
// ties the three together by holding the addresses of the other two functions, so the engine
// description and the schema are made only when those pointers are called. The schema and the
// product information are built once, on first use, and shared afterwards, while the engine
// description is returned by value, so a caller may change its copy freely.
ZvEngineSpec adjustmentEngineSpec() {
  ZvEngineSpec spec;
  spec.baseName = QStringLiteral("zvibrivo40");
  spec.exports = {QStringLiteral("zvBrivoRgb4"), QStringLiteral("zvHushelEstNoise"),
                  QStringLiteral("PSImageICC2QImage")};
  // The 1:1 preview's quick road; without it the preview filters the tile-aligned region.
  spec.optionalExports = {QStringLiteral("zvBrivoRgb4View"), QStringLiteral("zvBrivoPrepassFree")};
  return spec;
}

// The position of an entry ties it to a parameter, because neither the table nor the call below
// gives an index. A new parameter therefore needs its column at the same place as its slot. An
// entry too many fails to compile, but a missing one would silently leave an empty column at the
// end.
std::shared_ptr<const PresetSchema> adjustmentPresetSchema() {
  // Slot order of the record; the attribute names are those of existing files.
  static constexpr ZvPresetColumn kColumns[brivo::kParamCount] = {
      {.code = "MODE", .attribute = "Processing_Mode"},     {.code = "LAEQ", .attribute = "Adaptive_Exposure"},
      {.code = "LAEQS", .attribute = "Regions"},            {.code = "LK", .attribute = "Contrast"},
      {.code = "LB", .attribute = "Brightness"},            {.code = "LHT", .attribute = "Highlight"},
      {.code = "LSD", .attribute = "Shadow"},               {.code = "DK", .attribute = "Strength"},
      {.code = "DG", .attribute = "Boost"},                 {.code = "DT", .attribute = "Threshold"},
      {.code = "DS", .attribute = "Radius"},                {.code = "DSP", .attribute = "Sharpen"},
      {.code = "SAEQ", .attribute = "Adaptive_Satuation"},  {.code = "SAEQS", .attribute = "Sat_Regions"},
      {.code = "SK", .attribute = "Saturation"},            {.code = "SB", .attribute = "Saturation_Boost"},
      {.code = "HUE", .attribute = "Hue"},                  {.code = "NT", .attribute = "Suppression"},
      {.code = "NK", .attribute = "Amount"},                {.code = "NM", .attribute = "use_Zelvo_Hushel"},
  };
  // Built on the first call only; later calls hand out another reference to the same schema.
  static const std::shared_ptr<const PresetSchema> schema =
      presetSchemaOf(PresetSchema{.productElement = QStringLiteral("ZelvoBrivo"),
                                  .versionText = QStringLiteral("4.0.3"),
                                  .recordSize = brivo::kRecordSize},
                     brivo::params(), kColumns);
  return schema;
}

namespace brivo {

// The fields are named, and C++ requires them in the order of their declaration. Those left out
// keep their defaults when the value reaches completeProductInfo().
const ZvProductInfo& productInfo() {
  static const ZvProductInfo info = completeProductInfo({
      .product = zv::Product::Brivo,
      .name = "Brivo",
      .version = "4.0.3",
      .loadFailedText = kZvSuiteLoadFailedText,
      .aboutParagraph = "Zelvo Brivo adjusts exposure, detail, colour and noise of "
                        "photographs in one pass.",
      .galleryPath = "/gallery?product=brivo",
      .forumPath = "/forum",
      .tutorialPath = "/brivo/tutorials",
      .resizeDelayMs = 1000,
      .plusZoomsIn = true,
      .engineSpec = &adjustmentEngineSpec,
      .presetSchema = &adjustmentPresetSchema,
      .defaultRecord = &defaultRecordOf<Record>,
  });
  return info;
}

}  // namespace brivo
