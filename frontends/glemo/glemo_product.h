// The edge-smoothing product's description: its names, texts, engine library and exports,
// preset files and default record, as the framework's program and window read them.
#pragma once

#include <memory>

#include "ui/zv_product.h"

struct PresetSchema;

namespace glemo {

// The edge-smoothing product's names, texts, engine and presets.
const ZvProductInfo& productInfo();
// The edge-smoothing preset files: "ZelvoGlemo", version 3.0.1, 72-byte record.
std::shared_ptr<const PresetSchema> edgeSmoothingPresetSchema();

}  // namespace glemo
