// The adjustment product's window and product description.
#include "ui/brivo_app/my_main_window.h"

#include "ui/brivo/brivo_param_map.h"
#include "ui/preset_item.h"

namespace brivo {
namespace {

// Supplies the product description and the main window built on it. productInfo() carries the
// address of defaultRecord(), so the default parameters are produced when the framework asks for
// them, and the window constructor passes the same description to its base class together with the
// functions that make its image data and panel.
QByteArray defaultRecord() {
  const Record r = Record::defaults();
  // This QByteArray constructor copies the bytes, so the result stays valid after the local record
  // is gone.
  return QByteArray(reinterpret_cast<const char*>(r.bytes), kRecordSize);
}

}  // namespace

// The values are matched to fields by position alone. Many neighbours are plain strings, so two
// swapped lines would still compile and show the wrong text or path.
const ZvProductInfo& productInfo() {
  static const ZvProductInfo info{
      zv::Product::Brivo,
      "zvbrivo4_x64",
      "zelvobrivo4",
      "4.0.3",
      "zvbrivo_",
      "Brivo",
      "ZelvoBrivo",
      "Cannot load image for Zelvo Wexa. Plug-in will terminate.",
      "Brivo Image Saving Failed!!",
      "Zelvo Brivo 4",
      "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Brivo 4\\InstallPath",
      "Brivo 4",
      "Brivo",
      "(Ctrl-Enter) Close Zelvo Brivo and apply the result.",
      "(Esc) Cancel Zelvo Brivo and do not save changes.",
      "About Zelvo Brivo",
      "<h3>Zelvo Brivo V4.0.3</h3><p>Zelvo Brivo adjusts exposure, detail, colour and noise of "
      "photographs in one pass. Copyright Zelvo Labs. All rights reserved.</p>",
      "/support",
      "/brivo",
      "/gallery?product=brivo",
      "/forum",
      "/brivo/tutorials",
      "/updates/zvbrivo4.txt",
      "ZVBRIVO4_ENGINE",
      1000,
      true,
      &adjustmentEngineSpec,
      &adjustmentPresetSchema,
      &defaultRecord,
  };
  return info;
}

}  // namespace brivo

// The base class gets functions rather than finished objects, so it decides when to make the image
// data and the panel. imageData() and paramPanel() in the header cast back to exactly these two
// types without a check; change them together.
MyMainWindow::MyMainWindow(int width, int height, unsigned char* displayBits, int bytesPerLine,
                           unsigned char* hostPixels, int hostRowBytes, int pixelType, const piParam* record)
    : ZvMainWindow(brivo::productInfo(),
                   ZvWindowParts{[](ZvOwner* owner) { return std::make_unique<brivo::MyImageData>(owner); },
                                 [] { return new brivo::ParamPanel; },
                                 {}},
                   ZvWindowImage{width, height, displayBits, bytesPerLine, hostPixels, hostRowBytes, pixelType},
                   record) {}

void MyMainWindow::processWholeImage() { imageData()->procWholeImage(currentParams(), true); }
