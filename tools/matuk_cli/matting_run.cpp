// Lays a host image out as each matting export wants it (B, G, R, A pixels for trimap to
// alpha, three colour planes for whole-image matting) and fills in the work order.
#include "tools/matuk_cli/matting_run.h"

#include <algorithm>

namespace zvmatuk {

// Converts interleaved three-sample host pixels into the layouts the two exports read, and hands
// over the trimap plane as the buffer they turn into the alpha. The driver makes the plane with
// greyPlane, asks hasOpenPixels whether there is work, then calls one of the two runs. Both runs
// take the samples as 8-bit values, so the image's depth must be changed beforehand. Their answers
// differ: the driver reads 0 as solved from runKeepCut but 1 from runMaskAlpha.
std::vector<std::uint8_t> greyPlane(const zvhost::HostImage& image) {
  zvhost::HostImage eight = image;
  zvhost::changeDepth(&eight, 1);
  std::vector<std::uint8_t> plane(std::size_t(eight.width) * std::size_t(eight.height));
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = eight.pixels[3 * i];
  return plane;
}

bool hasOpenPixels(const std::vector<std::uint8_t>& trimap, int width, int height, const Region& region) {
  // The far edge is clamped to no less than the near one, so a region outside the plane becomes an
  // empty range: with width 100, 120 to 150 turns into 100 to 100 and the answer is false.
  const int x0 = std::clamp(region.left, 0, width), x1 = std::clamp(region.right, x0, width);
  const int y0 = std::clamp(region.top, 0, height), y1 = std::clamp(region.bottom, y0, height);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = trimap.data() + std::size_t(y) * std::size_t(width);
    if (std::any_of(row + x0, row + x1, [](std::uint8_t v) { return v != 0 && v != 255; })) return true;
  }
  return false;
}

int runKeepCut(const zvhost::HostImage& image, std::vector<std::uint8_t>& mask, bool highQuality,
               const Region& region, int margin, ProgressFn progress, void* progressData) {
  const std::size_t n = std::size_t(image.width) * std::size_t(image.height);
  // Filling with 255 sets the fourth byte of each pixel, which the loop below never writes.
  // Samples 10, 20, 30 become 30, 20, 10, 255.
  std::vector<std::uint8_t> bgra(4 * n, 255);
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) bgra[4 * i + std::size_t(k)] = image.pixels[3 * i + std::size_t(2 - k)];
  KeepCutParams params{};
  params.image = bgra.data();
  params.imageStep = 4 * image.width;
  params.mask = mask.data();
  params.maskStep = image.width;
  params.width = image.width;
  params.height = image.height;
  params.roiX = region.left;
  params.roiY = region.top;
  params.roiWidth = region.right - region.left;
  params.roiHeight = region.bottom - region.top;
  params.margin = margin;
  params.progress = progress;
  params.progressData = progressData;
  return zvKeepCutToAlpha(&params, highQuality ? 1 : 0);
}

int runMaskAlpha(const zvhost::HostImage& image, std::vector<std::uint8_t>& mask, ProgressFn progress,
                 void* progressData) {
  const std::size_t n = std::size_t(image.width) * std::size_t(image.height);
  std::vector<std::uint8_t> planes[3];
  for (int k = 0; k < 3; ++k) {
    planes[k].resize(n);
    for (std::size_t i = 0; i < n; ++i) planes[k][i] = image.pixels[3 * i + std::size_t(k)];
  }
  // These pointers borrow from the local planes, which outlive the call below.
  std::uint8_t* planePointers[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
  MaskAlphaParams params{};
  params.planes = planePointers;
  params.planeStep = image.width;
  params.trimap = mask.data();
  params.trimapStep = image.width;
  params.width = image.width;
  params.height = image.height;
  params.progress = progress;
  params.progressData = progressData;
  return zvMaskAlpha(&params, 0, 0.0f, 255, 0, 255, 0);
}

}  // namespace zvmatuk
