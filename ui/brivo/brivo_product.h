// The adjustment product as the framework's program sees it, with its engine and its
// preset files.
#pragma once

#include <memory>

#include "ui/zv_product.h"

struct PresetSchema;

// The adjustment engine and the exports its program calls.
ZvEngineSpec adjustmentEngineSpec();
// The adjustment preset files ("ZelvoBrivo", "4.0.3", 160-byte record).
std::shared_ptr<const PresetSchema> adjustmentPresetSchema();

namespace brivo {

// The adjustment product's names, texts, engine and presets.
const ZvProductInfo& productInfo();

}  // namespace brivo
