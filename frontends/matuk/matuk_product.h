// The masking product's description: the names it runs under, its engine, the texts and
// pages of its window and help menu.
#pragma once

#include "ui/zv_product.h"

namespace matuk {

// The registry key of the install folder (HKLM), which holds Docs/ with the guides.
inline constexpr const char* kInstallKey = "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Matuk 2\\InstallPath";

const ZvProductInfo& productInfo();

}  // namespace matuk
