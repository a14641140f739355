// The JPEG-artefact product as the framework's program sees it: its description, engine and
// preset files.
#pragma once

#include "ui/zv_product.h"

namespace koblet {

// The JPEG-artefact product's names, texts, engine and presets.
const ZvProductInfo& productInfo();
// Preset files: "ZelvoKoblet", version 4.0.0, 80-byte record.
std::shared_ptr<const PresetSchema> jpegArtefactPresetSchema();

}  // namespace koblet
