// The JPEG-artefact product's main window: the framework's window with a plain panel of
// one slider per record slot, and an OK pass that filters the whole image in place.
#pragma once

#include "frontends/koblet/koblet_image_data.h"
#include "frontends/koblet/koblet_param_panel.h"
#include "frontends/koblet/koblet_product.h"
#include "ui/zv_product_window.h"

namespace koblet {

// What OK's whole-image pass throws when the engine answers anything but 1 (start-up
// answers the host with status 2 and the text).
inline constexpr char kEngineFailure[] = "zvEnhJpegRGB Error";

using MyMainWindow = ZvInPlaceProductWindow<MyImageData, ParamPanel, &productInfo, kEngineFailure>;

}  // namespace koblet
