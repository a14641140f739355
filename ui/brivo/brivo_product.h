// The adjustment product as the framework's program sees it.
#pragma once

#include "ui/zv_product.h"

namespace brivo {

// The adjustment product's names, texts, engine and presets.
const ZvProductInfo& productInfo();

}  // namespace brivo
