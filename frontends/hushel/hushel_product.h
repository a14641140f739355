// The noise-reduction product's description: its names, texts, engine library and
// exports, preset files, default record and window variant, as the framework's program
// and window read them.
#pragma once

#include <memory>

#include "ui/zv_product.h"

struct PresetSchema;

namespace hushel {

// The product's names, texts, engine, presets and window variant.
const ZvProductInfo& productInfo();
// The preset files: "ZelvoHushel4", version 4.1.0, 80-byte record.
std::shared_ptr<const PresetSchema> noisePresetSchema();

}  // namespace hushel
