// The scripting terminology resource of a product, in the host's published byte
// layout: a version header, little-endian 16-bit counts, length-prefixed strings
// without padding, four-character codes stored little-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/params/param_sets.h"

namespace zv {

std::vector<std::uint8_t> buildTerminology(const ProductParamSet& set);

}  // namespace zv
