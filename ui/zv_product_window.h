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

// A product window whose OK pass filters the whole image in place (the host pixels being
// source and destination) with the window's progress: the frame with the product's image
// data, panel and description, and the text thrown when the engine does not answer 1.
template <class ImageData, class Panel, const ZvProductInfo& (*Info)(), const char* FailureText>
class ZvInPlaceProductWindow : public ZvProductWindow<ImageData, Panel> {
public:
  ZvInPlaceProductWindow(const ZvWindowImage& image, const piParam* record)
      : ZvProductWindow<ImageData, Panel>(Info(), image, record) {}

protected:
  void processWholeImage() override { this->processHostPixelsInPlace(FailureText); }
};
