// The detail product's description: its names, texts, engine library and exports, preset
// files and default record, as the framework's program and window read them.
#pragma once

#include <memory>

#include "ui/zv_product.h"

struct PresetSchema;

namespace finora {

// The detail product's names, texts, engine and presets.
const ZvProductInfo& productInfo();
// The detail preset files: "ZelvoFinora", version 2.0.4, 144-byte record.
std::shared_ptr<const PresetSchema> detailPresetSchema();

}  // namespace finora
