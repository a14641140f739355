// The brush cursor picture and its size at a zoom.
#include "frontends/matuk/brush_cursor.h"

#include <QPainter>
#include <QPen>

namespace matuk {

// Sizes and paints the cursor in screen pixels. Radius 10 at scale 1 gives d = 21 and side 25;
// radius 2 gives d = 5, so only the cross.
BrushOutline brushOutline(int radius, double scale) {
  const int d = int((2 * radius + 1) * scale);
  if (d < 10) return {10, 0};
  return {d + 4, d};
}

QImage makeBrushCursor(int side, int crossLength, int diameter) {
  QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Side 25 with a cross of 10 gives m = 12 and a = 7, so the arms run from 7 to 17.
  const int m = side / 2, a = m - crossLength / 2;
  for (const auto& [colour, width] : {std::pair{Qt::white, 3}, std::pair{Qt::black, 1}}) {
    painter.setPen(QPen(QColor(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter.drawLine(a, m, side - a - 1, m);
    painter.drawLine(m, a, m, side - a - 1);
    if (diameter > 0) painter.drawEllipse(m - diameter / 2, m - diameter / 2, diameter, diameter);
  }
  return picture;
}

}  // namespace matuk
