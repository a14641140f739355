// The adjustment product's description: its names, texts and pages, its engine, its
// preset files and the record of standalone mode.
// The parameter sets come first: they have a member named like Qt's "slots" macro, so
// the adjustment product's slot table is reached here, ahead of the macro.
#include "plugin/params/param_sets.h"

namespace {
std::span<const zv::ParamSlot> adjustmentSlots() { return zv::paramSet(zv::Product::Brivo).slots; }
}  // namespace

#include "ui/brivo/brivo_product.h"

#include "ui/brivo/brivo_param_map.h"
#include "ui/preset_item.h"

ZvEngineSpec adjustmentEngineSpec() {
  ZvEngineSpec spec;
  spec.baseName = QStringLiteral("zvibrivo40");
  spec.exports = {QStringLiteral("zvBrivoRgb4"), QStringLiteral("zvHushelEstNoise"),
                  QStringLiteral("PSImageICC2QImage")};
  return spec;
}

std::shared_ptr<const PresetSchema> adjustmentPresetSchema() {
  static const std::shared_ptr<const PresetSchema> schema = [] {
    auto s = std::make_shared<PresetSchema>();
    s->productElement = QStringLiteral("ZelvoBrivo");
    s->versionText = QStringLiteral("%1.%2.%3").arg(4).arg(0).arg(3);
    s->recordSize = 160;
    struct Row {
      const char* attribute;
      const char* code;
      bool isInt;
    };
    // Slot order of the record; the attribute names are those of existing files.
    static const Row rows[] = {
        {"Processing_Mode", "MODE", true},  {"Adaptive_Exposure", "LAEQ", false},
        {"Regions", "LAEQS", false},        {"Contrast", "LK", false},
        {"Brightness", "LB", false},        {"Highlight", "LHT", false},
        {"Shadow", "LSD", false},           {"Strength", "DK", false},
        {"Boost", "DG", false},             {"Threshold", "DT", false},
        {"Radius", "DS", false},            {"Sharpen", "DSP", false},
        {"Adaptive_Satuation", "SAEQ", false}, {"Sat_Regions", "SAEQS", false},
        {"Saturation", "SK", false},        {"Saturation_Boost", "SB", false},
        {"Hue", "HUE", false},              {"Suppression", "NT", false},
        {"Amount", "NK", false},            {"use_Zelvo_Hushel", "NM", true},
    };
    const std::span<const zv::ParamSlot> ranges = adjustmentSlots();
    int slot = 0;
    for (const Row& r : rows) {
      const zv::ParamSlot& range = ranges[std::size_t(slot)];
      s->params.push_back({QString::fromLatin1(r.attribute), QString::fromLatin1(r.code), slot++, r.isInt,
                           range.minimum, range.maximum, range.defaultValue});
    }
    return std::shared_ptr<const PresetSchema>(std::move(s));
  }();
  return schema;
}


namespace brivo {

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
