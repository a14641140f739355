// The adjustment product's description: its names, texts and pages, its engine, its
// preset files and the record of standalone mode.
#include "ui/brivo/brivo_product.h"

#include "ui/brivo/brivo_param_map.h"
#include "ui/preset_item.h"

namespace brivo {

const ZvProductInfo& productInfo() {
  static const ZvProductInfo info{
      .product = zv::Product::Brivo,
      .programName = "zvbrivo4_x64",
      .applicationName = "zelvobrivo4",
      .version = "4.0.3",
      .translationPrefix = "zvbrivo_",
      .errorCaption = "Brivo",
      .standaloneCaption = "ZelvoBrivo",
      .loadFailedText = "Cannot load image for Zelvo Wexa. Plug-in will terminate.",
      .saveFailedCaption = "Brivo Image Saving Failed!!",
      .windowTitle = "Zelvo Brivo 4",
      .installKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Brivo 4\\InstallPath",
      .presetsCaption = "Brivo 4",
      .guideCaption = "Brivo",
      .okToolTip = "(Ctrl-Enter) Close Zelvo Brivo and apply the result.",
      .cancelToolTip = "(Esc) Cancel Zelvo Brivo and do not save changes.",
      .aboutTitle = "About Zelvo Brivo",
      .aboutText = "<h3>Zelvo Brivo V4.0.3</h3><p>Zelvo Brivo adjusts exposure, detail, colour and noise of "
                   "photographs in one pass. Copyright Zelvo Labs. All rights reserved.</p>",
      .supportPath = "/support",
      .productPath = "/brivo",
      .galleryPath = "/gallery?product=brivo",
      .forumPath = "/forum",
      .tutorialPath = "/brivo/tutorials",
      .updateFile = "/updates/zvbrivo4.txt",
      .engineOverrideVariable = "ZVBRIVO4_ENGINE",
      .resizeDelayMs = 1000,
      .plusZoomsIn = true,
      .engineSpec = &adjustmentEngineSpec,
      .presetSchema = &adjustmentPresetSchema,
      .defaultRecord = &defaultRecordOf<Record>,
  };
  return info;
}

}  // namespace brivo
