// The masking product's description, written as a form: one named value a line.
#include "frontends/matuk/matuk_product.h"

#include "frontends/matuk/matuk_binding.h"

namespace matuk {

const ZvProductInfo& productInfo() {
  static const ZvProductInfo info{
      .product = zv::Product::Matuk,
      .programName = "zvmatuk2_x64",
      .applicationName = "zelvomatuk",
      .version = "2.0.4",
      .translationPrefix = "zvmatuk2_",
      .errorCaption = "Matuk",
      .standaloneCaption = "Matuk",
      .loadFailedText = nullptr,  // no image files: the program serves the filter module only
      .saveFailedCaption = nullptr,
      .windowTitle = "Zelvo Matuk2",
      .installKey = kInstallKey,
      .presetsCaption = nullptr,  // no presets
      .guideCaption = "Matuk",
      .okToolTip = nullptr,  // the window sets its own buttons
      .cancelToolTip = nullptr,
      .aboutTitle = "About Zelvo Matuk",
      .aboutText = "<h3>Zelvo Matuk 2.0.4</h3><p>Cuts an object out of its background: mark what to keep, what to "
                   "cut and where the edge lies, and Matuk computes the mask.</p>",
      .supportPath = "/support",
      .productPath = "/products/matuk",
      .galleryPath = nullptr,  // no gallery, forum or tutorial items in its menu
      .forumPath = nullptr,
      .tutorialPath = nullptr,
      .updateFile = "/updates/zelvomatuk.txt",
      .engineOverrideVariable = "ZVMATUK2_ENGINE",
      .resizeDelayMs = 0,
      .plusZoomsIn = false,
      .engineSpec = &maskingEngineSpec,
      .presetSchema = nullptr,
      .defaultRecord = nullptr,
      .windowIcon = ":/resources/matuk_icon.png",
  };
  return info;
}

}  // namespace matuk
