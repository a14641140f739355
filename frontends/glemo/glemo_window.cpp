// The edge-smoothing window and the product's description. Texts the product has no
// others for follow the other products: title "Zelvo Glemo 3", install key
// "...\Zelvo Labs\Zelvo Glemo 3\InstallPath", About "Zelvo Glemo V3.0.1", pages under
// /glemo and update file /updates/zvglemo3.txt.
#include "frontends/glemo/glemo_window.h"

#include "plugin/trace/zvtrace.h"
#include "ui/preset_item.h"

namespace glemo {

std::shared_ptr<const PresetSchema> edgeSmoothingPresetSchema() {
  static const std::shared_ptr<const PresetSchema> schema = [] {
    auto s = std::make_shared<PresetSchema>();
    s->productElement = QStringLiteral("ZelvoGlemo");
    s->versionText = QStringLiteral("3.0.1");
    s->recordSize = kRecordSize;
    const char* const attributes[kParamCount] = {"Strength", "Radius",  "Threshold", "Sharpness",   "Edge_Radius",
                                                 "Accent",   "Texture", "Boost",     "Texture_Size"};
    for (const ZvSliderSpec& p : params()) {
      PresetParam row{QString::fromLatin1(attributes[p.slot]), QString::fromLatin1(p.code), p.slot, false,
                      p.minimum, p.maximum, p.defaultValue};
      // Whole-number controls: their file texts are read as integers.
      const QLatin1String code(p.code);
      row.readAsInt = code == QLatin1String("CIT") || code == QLatin1String("CRD") || code == QLatin1String("ELA");
      s->params.push_back(row);
    }
    // Generation 2 names presets by their elements with values x 1000, generation 1
    // the same unscaled.
    s->currentFrom = 3;
    s->scaledNamesFrom = 2;
    s->unscaledNamesFrom = 1;
    return std::shared_ptr<const PresetSchema>(std::move(s));
  }();
  return schema;
}

const ZvProductInfo& productInfo() {
  static const ZvProductInfo info{
      zv::Product::Glemo,
      "zvglemo3_x64",
      "zelvoglemo3",
      "3.0.1",
      "zvglemo_",
      "ZelvoGlemo",
      "ZelvoGlemo",
      "Cannot load image for Zelvo Wexa. Plug-in will terminate.",
      "Image Saving Failed!!",
      "Zelvo Glemo 3",
      "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Glemo 3\\InstallPath",
      "Glemo 3",
      "Glemo",
      "(Ctrl-Enter) Close Zelvo Glemo and apply the result.",
      "(Esc) Cancel Zelvo Glemo and do not save changes.",
      "About Zelvo Glemo",
      "<h3>Zelvo Glemo V3.0.1</h3><p>Zelvo Glemo smooths noise and jagged edges while keeping edges and the "
      "texture you choose. Copyright Zelvo Labs. All rights reserved.</p>",
      "/support",
      "/glemo",
      "/keyword/glemo",
      "/forum/",
      "/tutorials/glemo/",
      "/updates/zvglemo3.txt",
      "ZVGLEMO3_ENGINE",
      1000,
      true,
      &edgeSmoothingEngineSpec,
      &edgeSmoothingPresetSchema,
      &defaultRecordOf<Record>,
      true,
      true,
      1.0,
  };
  return info;
}

MyMainWindow::MyMainWindow(const ZvWindowImage& image, const piParam* record)
    : ZvProductWindow(productInfo(), image, record) {}

void MyMainWindow::processWholeImage() { processHostPixelsInPlace("procImData Error"); }

}  // namespace glemo
