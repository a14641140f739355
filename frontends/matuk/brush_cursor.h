// The brush cursor of the trimap view: the outline of the disc a brush stamps, at the
// view's zoom, with a 10-pixel cross at its centre, drawn white 3 pixels wide and then
// black 1 pixel wide so that it shows on light and dark images. A disc under 10 screen
// pixels across leaves only the cross.
#pragma once

#include <QImage>

namespace matuk {

struct BrushOutline {
  int side;      // of the square cursor picture
  int diameter;  // of the circle on screen (0: the cross alone)
};

// d = trunc((2 radius + 1) x scale); the picture is d + 4 square, or 10 with no circle
// when d is below 10.
BrushOutline brushOutline(int radius, double scale);

// The picture of side n: cross arms from m - 5 to n - m + 4 (m = n / 2) through the centre
// and the circle of `diameter` around it, on a transparent ground; the hot spot is (m, m).
QImage makeBrushCursor(int side, int crossLength, int diameter);

}  // namespace matuk
