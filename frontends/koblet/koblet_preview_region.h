// The region the JPEG-artefact engine must filter for a 1:1 preview to show exactly what
// the final pass over the whole image gives. The engine re-compresses and transforms each
// of its tiles as a whole, so a pixel depends on where the tiles lie: the region starts on
// a tile of the whole image's walk and ends where its own walk lays its tiles on the same
// places over the view.
#pragma once

#include <QRect>

namespace koblet {

// The engine's tiling (its export's contract): nominal tiles of 256 x 256 pixels
// overlapping by 0.078125 of a tile, planned and walked by the engine base's tiler.
inline constexpr int kEngineTile = 256;
inline constexpr float kEngineTileOverlap = 0.078125f;

// The smallest such region holding view (clipped to the image) that the search finds;
// the whole image when nothing smaller lays the tiles alike.
QRect fullSizeRegionFor(const QRect& view, int width, int height);

}  // namespace koblet
