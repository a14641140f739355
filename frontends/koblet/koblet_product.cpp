// The JPEG-artefact product's description, its engine's exports and its preset files.
// The product has no texts of its own beyond its module's: the frame makes them by its rule
// (application "zelvokoblet4", version 4.0.0, title "Zelvo Koblet 4", install key
// "...\Zelvo Labs\Zelvo Koblet 4\InstallPath", preset element "ZelvoKoblet", pages under
// /koblet).
#include "frontends/koblet/koblet_product.h"

#include "frontends/koblet/koblet_binding.h"
#include "frontends/koblet/koblet_record.h"
#include "ui/zv_preset_schema.h"

namespace koblet {

ZvEngineSpec jpegArtefactEngineSpec() {
  return {.baseName = QStringLiteral("zvikoblet40"),
          .exports = {QStringLiteral("zvEnhJpegRGB"), QStringLiteral("PSImageICC2QImage")}};
}

// Every slider under its code, in record order.
std::shared_ptr<const PresetSchema> jpegArtefactPresetSchema() {
  static const std::shared_ptr<const PresetSchema> schema =
      presetSchemaOf(PresetSchema{.productElement = QStringLiteral("ZelvoKoblet"),
                                  .versionText = QStringLiteral("4.0.0"),
                                  .recordSize = kRecordSize},
                     params());
  return schema;
}

const ZvProductInfo& productInfo() {
  static const ZvProductInfo info = completeProductInfo({
      .product = zv::Product::Koblet,
      .name = "Koblet",
      .version = "4.0.0",
      .aboutParagraph = "Zelvo Koblet removes the blocks and ringing of JPEG compression "
                        "and realigns color with edges.",
      .resizeDelayMs = 1000,
      .plusZoomsIn = true,
      .engineSpec = &jpegArtefactEngineSpec,
      .presetSchema = &jpegArtefactPresetSchema,
      .defaultRecord = &defaultRecordOf<Record>,
  });
  return info;
}

}  // namespace koblet
