// The masking product's description: the names it runs under, its engine, the texts and
// pages of its window and help menu.
#pragma once

#include "ui/zv_product.h"

namespace matuk {

const ZvProductInfo& productInfo();

}  // namespace matuk
