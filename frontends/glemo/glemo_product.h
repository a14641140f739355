// The edge-smoothing product as the framework's program sees it: its description, engine and
// preset files.
#pragma once

#include "ui/zv_product.h"

namespace glemo {

// The edge-smoothing product's names, texts, engine and presets.
const ZvProductInfo& productInfo();
// The edge-smoothing preset files: "ZelvoGlemo", version 3.0.1, 72-byte record.
std::shared_ptr<const PresetSchema> edgeSmoothingPresetSchema();

}  // namespace glemo
