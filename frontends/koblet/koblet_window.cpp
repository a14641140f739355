// The JPEG-artefact window and the product's description. The product has no texts of its
// own beyond its module's: they follow the other products (application "zelvokoblet4",
// version 4.0.0, title "Zelvo Koblet 4", install key "...\Zelvo Labs\Zelvo Koblet 4\InstallPath",
// preset element "ZelvoKoblet", pages under /koblet).
#include "frontends/koblet/koblet_window.h"

#include "ui/preset_item.h"

namespace koblet {

std::shared_ptr<const PresetSchema> jpegArtefactPresetSchema() {
  static const std::shared_ptr<const PresetSchema> schema = [] {
    auto s = std::make_shared<PresetSchema>();
    s->productElement = QStringLiteral("ZelvoKoblet");
    s->versionText = QStringLiteral("4.0.0");
    s->recordSize = kRecordSize;
    for (const ZvSliderSpec& p : params())
      s->params.push_back({QString::fromLatin1(p.code), QString::fromLatin1(p.code), p.slot, false, p.minimum,
                           p.maximum, p.defaultValue});
    return std::shared_ptr<const PresetSchema>(std::move(s));
  }();
  return schema;
}

const ZvProductInfo& productInfo() {
  static const ZvProductInfo info{
      zv::Product::Koblet,
      "zvkoblet4_x64",
      "zelvokoblet4",
      "4.0.0",
      "zvkoblet_",
      "Koblet",
      "ZelvoKoblet",
      "Cannot load image for Zelvo Koblet. Plug-in will terminate.",
      "Koblet Image Saving Failed!!",
      "Zelvo Koblet 4",
      "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Koblet 4\\InstallPath",
      "Koblet 4",
      "Koblet",
      "(Ctrl-Enter) Close Zelvo Koblet and apply the result.",
      "(Esc) Cancel Zelvo Koblet and do not save changes.",
      "About Zelvo Koblet",
      "<h3>Zelvo Koblet V4.0.0</h3><p>Zelvo Koblet removes the blocks and ringing of JPEG compression and "
      "realigns color with edges. Copyright Zelvo Labs. All rights reserved.</p>",
      "/support",
      "/koblet",
      "/keyword/koblet",
      "/forum/",
      "/tutorials/koblet/",
      "/updates/zvkoblet4.txt",
      "ZVKOBLET4_ENGINE",
      1000,
      true,
      &jpegArtefactEngineSpec,
      &jpegArtefactPresetSchema,
      &defaultRecordOf<Record>,
  };
  return info;
}

ParamPanel::ParamPanel(QWidget* parent)
    : ZvTablePanel(params(), sections(), randomSettings(&makeRandomParams), parent) {}

MyMainWindow::MyMainWindow(const ZvWindowImage& image, const piParam* record)
    : ZvProductWindow(productInfo(), image, record) {}

void MyMainWindow::processWholeImage() { processHostPixelsInPlace("zvEnhJpegRGB Error"); }

}  // namespace koblet
