// A product's main window over the framework's: its image data and parameter panel by
// their own types, and the window's parts made from those types when the image data needs
// nothing but its owner. A product's `MyMainWindow` derives from it and adds only what is
// its own (its whole-image pass, its extra controls).
#pragma once

#include <memory>

#include "ui/zv_main_window.h"

template <class ImageData, class Panel>
class ZvProductWindow : public ZvMainWindow {
public:
  ZvProductWindow(const ZvProductInfo& product, const ZvWindowImage& image, const piParam* record)
      : ZvMainWindow(product,
                     ZvWindowParts{[](ZvOwner* owner) { return std::make_unique<ImageData>(owner); },
                                   [] { return new Panel; },
                                   {}},
                     image, record) {}
  ZvProductWindow(const ZvProductInfo& product, const ZvWindowParts& parts, const ZvWindowImage& image,
                  const piParam* record)
      : ZvMainWindow(product, parts, image, record) {}

  ImageData* imageData() const { return static_cast<ImageData*>(ZvMainWindow::imageData()); }
  Panel* paramPanel() const { return static_cast<Panel*>(ZvMainWindow::paramPanel()); }
};
