// Test support: a matting composite as the host's document (8-bit RGB), with a plane of
// its own as the layer's transparency when one is given (the tri-map, for example).
#pragma once

#include <cstddef>
#include <vector>

#include "testkit/matting_composite.h"
#include "imageio/host_image.h"

namespace zvtest {

inline zvhost::HostImage compositeHostImage(const MattingComposite& c, const std::vector<unsigned char>* alpha = nullptr) {
  zvhost::HostImage image;
  image.allocate(c.width, c.height, 1);
  if (alpha) image.addLayerPlanes(true, false, 0);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const std::size_t i = std::size_t(y) * c.width + x;
      image.setSample(x, y, 0, c.red[i]);
      image.setSample(x, y, 1, c.green[i]);
      image.setSample(x, y, 2, c.blue[i]);
      if (alpha) *image.samplePtr(x, y, 3) = (*alpha)[i];
    }
  return image;
}

}  // namespace zvtest
