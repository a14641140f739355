// The JPEG-artefact product's description, its engine's exports and its preset files.
// The product has no texts of its own beyond its module's: they follow the other products
// (application "zelvokoblet4", version 4.0.0, title "Zelvo Koblet 4", install key
// "...\Zelvo Labs\Zelvo Koblet 4\InstallPath", preset element "ZelvoKoblet", pages under
// /koblet).
#include "frontends/koblet/koblet_window.h"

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
  static const ZvProductInfo info{
      .product = zv::Product::Koblet,
      .programName = "zvkoblet4_x64",
      .applicationName = "zelvokoblet4",
      .version = "4.0.0",
      .translationPrefix = "zvkoblet_",
      .errorCaption = "Koblet",
      .standaloneCaption = "ZelvoKoblet",
      .loadFailedText = "Cannot load image for Zelvo Koblet. Plug-in will terminate.",
      .saveFailedCaption = "Koblet Image Saving Failed!!",
      .windowTitle = "Zelvo Koblet 4",
      .installKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Koblet 4\\InstallPath",
      .presetsCaption = "Koblet 4",
      .guideCaption = "Koblet",
      .okToolTip = "(Ctrl-Enter) Close Zelvo Koblet and apply the result.",
      .cancelToolTip = "(Esc) Cancel Zelvo Koblet and do not save changes.",
      .aboutTitle = "About Zelvo Koblet",
      .aboutText = "<h3>Zelvo Koblet V4.0.0</h3><p>Zelvo Koblet removes the blocks and ringing of JPEG compression "
                   "and realigns color with edges. Copyright Zelvo Labs. All rights reserved.</p>",
      .supportPath = "/support",
      .productPath = "/koblet",
      .galleryPath = "/keyword/koblet",
      .forumPath = "/forum/",
      .tutorialPath = "/tutorials/koblet/",
      .updateFile = "/updates/zvkoblet4.txt",
      .engineOverrideVariable = "ZVKOBLET4_ENGINE",
      .resizeDelayMs = 1000,
      .plusZoomsIn = true,
      .engineSpec = &jpegArtefactEngineSpec,
      .presetSchema = &jpegArtefactPresetSchema,
      .defaultRecord = &defaultRecordOf<Record>,
  };
  return info;
}

}  // namespace koblet
