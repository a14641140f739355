// The products of the suite and the size of each one's parameter record.
#pragma once

#include <cstddef>

namespace zv {

enum class Product {
  Brivo,   // adjustment
  Plenio,  // simplification
  Finora,  // detail
  Hushel,  // noise reduction
  Koblet,  // JPEG artefacts
  Glemo,   // edge smoothing
  Matuk,   // masking
};

inline constexpr Product kAllProducts[] = {Product::Brivo,  Product::Plenio, Product::Finora, Product::Hushel,
                                           Product::Koblet, Product::Glemo,  Product::Matuk};

constexpr std::size_t recordSize(Product p) {
  switch (p) {
    case Product::Brivo: return 160;
    case Product::Plenio: return 144;
    case Product::Finora: return 144;
    case Product::Hushel: return 80;
    case Product::Koblet: return 80;
    case Product::Glemo: return 72;
    case Product::Matuk: return 16;
  }
  return 0;
}

}  // namespace zv
