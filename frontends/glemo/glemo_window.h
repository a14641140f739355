// The edge-smoothing product's main window: the framework's window with the edge-smoothing
// panel and image data, and an OK pass that smooths the whole image into the host pixels.
#pragma once

#include "frontends/glemo/glemo_image_data.h"
#include "frontends/glemo/glemo_param_panel.h"
#include "frontends/glemo/glemo_product.h"
#include "ui/zv_product_window.h"

namespace glemo {

// What OK's whole-image pass throws when the engine answers anything but 1 (start-up
// answers the host with status 2).
inline constexpr char kEngineFailure[] = "procImData Error";

using MyMainWindow = ZvInPlaceProductWindow<MyImageData, ParamPanel, &productInfo, kEngineFailure>;

}  // namespace glemo
