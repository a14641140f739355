// The detail window, its pre-processing dialog and the product's description.
#include "frontends/finora/finora_window.h"

#include "plugin/trace/zvtrace.h"
#include "ui/preset_item.h"
#include "ui/zv_errors.h"

namespace finora {

std::shared_ptr<const PresetSchema> detailPresetSchema() {
  static const std::shared_ptr<const PresetSchema> schema = [] {
    auto s = std::make_shared<PresetSchema>();
    s->productElement = QStringLiteral("ZelvoFinora");
    s->versionText = QStringLiteral("2.0.4");
    s->recordSize = kRecordSize;
    // Written in this order (radius before strength); attributes of the current format.
    const char* const attributes[kParamCount] = {
        "SmallDetails", "SmallBoost", "MediumDetails", "MediumBoost",   "LargeDetails",    "LargeBoost",
        "Brightness",   "Contrast",   "Cyan-Red",      "Magenta-Green", "Yellow-Blue",     "ProtectShadow",
        "ProtectHighlight", "Strength", "Radius",      "Saturation",    "SaturationBoost", "Hue"};
    const int order[kParamCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 13, 15, 16, 17};
    // Values are kept as read: the window shows out-of-range values as they are, and
    // the engine arguments bound the deblur radius and iterations themselves.
    for (int slot : order) {
      const ParamInfo& p = params()[std::size_t(slot)];
      PresetParam row{QString::fromLatin1(attributes[slot]), QString::fromLatin1(p.code), slot, false};
      row.defaultValue = p.defaultValue;
      s->params.push_back(row);
    }
    // Generation 1 names each preset by its element and has no deblur settings.
    s->currentFrom = 2;
    s->scaledNamesFrom = 1;
    s->unscaledNamesFrom = 1;
    s->elementNameFixedValues = {{13, 0.0}, {14, 0.85}};
    return std::shared_ptr<const PresetSchema>(std::move(s));
  }();
  return schema;
}

const ZvProductInfo& productInfo() {
  static const ZvProductInfo info{
      zv::Product::Finora,
      "zvfinora2_x64",
      "zelvofinora",
      "2.0.4",
      "zvfinora_",
      "Finora",
      "ZelvoFinora",
      "Cannot load image for Zelvo Finora. Plug-in will terminate.",
      "Finora Image Saving Failed!!",
      "Zelvo Finora 2",
      "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Finora 2\\InstallPath",
      "Finora 2",
      "Finora",
      "(Ctrl-Enter) Close Zelvo Finora and apply the result.",
      "(Esc) Cancel Zelvo Finora and do not save changes.",
      "About Zelvo Finora",
      "<h3>Zelvo Finora V2.0.4</h3><p>Zelvo Finora enhances small, medium and large details without halos. "
      "Copyright Zelvo Labs. All rights reserved.</p>",
      "/support",
      "/finora",
      "/keyword/finora",
      "/forum/",
      "/tutorials/finora/",
      "/updates/zvfinora2.txt",
      "ZVFINORA2_ENGINE",
      1500,
      false,
      &detailEngineSpec,
      &detailPresetSchema,
      &defaultRecordOf<Record>,
  };
  return info;
}

MyMainWindow::MyMainWindow(const ZvWindowImage& image, const piParam* record)
    : ZvProductWindow(productInfo(),
                      ZvWindowParts{[this](ZvOwner* owner) {
                                      return std::make_unique<MyImageData>(owner,
                                                                           static_cast<PreProcessProgress*>(this));
                                    },
                                    [] { return new ParamPanel; },
                                    {}},
                      image, record),
      m_preProcess({"finora::MyMainWindow", "Zelvo Plug-in Pre-processing", "The plug-in is analyzing the image ...",
                    "Cancel"},
                   {/*rangeAfterEarlyEnd*/ true, /*processEvents*/ false}) {}

MyMainWindow::~MyMainWindow() = default;

// A stage's end before the dialog opened makes the next report set the range again.
int MyMainWindow::showPreProcessProgress(int done, int total, bool) { return m_preProcess.report(done, total); }

void MyMainWindow::processWholeImage() {
  const int w = imageData()->width(), h = imageData()->height();
  const ProcRect rect{0, 0, w, h, 1};
  const int rc = imageData()->procImData(currentParams(), pixelType(), hostPixels(), w, h, hostRowBytes(), 1, &rect,
                                         true);
  if (rc != 1)
    throw ZvTextError("zvFinoraProc Error");
}

}  // namespace finora
