// The masking product's description, written as a form: one named value a line. It has
// no image files, presets or OK/Cancel tool tips and fewer pages; its names depart from
// the frame's rule where given.
#include "frontends/matuk/matuk_product.h"

#include "frontends/matuk/matuk_binding.h"

namespace matuk {

const ZvProductInfo& productInfo() {
  static const ZvProductInfo info = completeProductInfo({
      .product = zv::Product::Matuk,
      .name = "Matuk",
      .applicationName = "zelvomatuk",
      .version = "2.0.4",
      .translationPrefix = "zvmatuk2_",
      .standaloneCaption = "Matuk",
      .loadFailedText = kZvNoText,
      .saveFailedCaption = kZvNoText,
      .windowTitle = "Zelvo Matuk2",
      .untitledBoxTitle = kZvNoText,  // its window leaves the toolkit's title on them
      .presetsCaption = kZvNoText,
      .okToolTip = kZvNoText,
      .cancelToolTip = kZvNoText,
      .aboutText = "<h3>Zelvo Matuk 2.0.4</h3><p>Cuts an object out of its background: mark what to keep, what to "
                   "cut and where the edge lies, and Matuk computes the mask.</p>",
      .productPath = "/products/matuk",
      .galleryPath = kZvNoText,
      .forumPath = kZvNoText,
      .tutorialPath = kZvNoText,
      .updateFile = "/updates/zelvomatuk.txt",
      .resizeDelayMs = 0,
      .plusZoomsIn = false,
      .engineSpec = &maskingEngineSpec,
      .presetSchema = nullptr,
      .defaultRecord = nullptr,
      .windowIcon = ":/resources/matuk_icon.png",
  });
  return info;
}

}  // namespace matuk
