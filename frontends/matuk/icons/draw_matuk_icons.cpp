// Draws the masking program's tool pictures (brushes, buckets, fill-all swatches, fill
// cursors, selection, hand, zoom, undo, redo, compute, logo and program icon) as PNG files
// into a folder; the build turns them into the program's resources. Shapes only, no text,
// so no display or fonts are needed.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "zvutils/guarded_main.h"

namespace {

// Paints small vector pictures and writes each one as a PNG into one folder. drawAll pairs a file
// name and size with a paint routine and passes both to save, which supplies a fresh transparent
// image and painter, so transforms and pens left behind by one picture cannot reach the next. The
// tinted tools are drawn once per entry of kTints, whose name becomes the file name's suffix. A
// failed write throws out of drawAll and ends the run at that picture.
struct Tint {
  const char* name;
  QColor colour;
};
const Tint kTints[] = {{"red", QColor(220, 40, 40)}, {"green", QColor(40, 190, 60)}, {"blue", QColor(50, 90, 230)}};

const QColor kInk(40, 40, 40);

void save(const QDir& folder, const QString& name, int w, int h, const std::function<void(QPainter&)>& draw) {
  QImage picture(w, h, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the picture is saved; a QImage should not be written
    // out while a painter is still active on it.
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
  }
  // QImage::save reports failure only through its return value, so it is turned into an exception
  // here.
  if (!picture.save(folder.filePath(name), "PNG"))
    throw std::runtime_error("cannot write " + folder.filePath(name).toStdString());
}

void brush(QPainter& p, const QColor& tint) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(QColor(170, 120, 70));
  QPolygonF handle;
  handle << QPointF(20.5, 1.5) << QPointF(22.5, 3.5) << QPointF(12.5, 13.5) << QPointF(10.5, 11.5);
  p.drawPolygon(handle);
  p.setBrush(QColor(190, 190, 190));
  QPolygonF ferrule;
  ferrule << QPointF(10.5, 11.5) << QPointF(12.5, 13.5) << QPointF(10.5, 15.5) << QPointF(8.5, 13.5);
  p.drawPolygon(ferrule);
  QPainterPath tip;
  // The tip starts on the ferrule's left corner (8.5, 13.5) and its second curve ends on the lower
  // corner (10.5, 15.5), so the bristles join the metal without a gap.
  tip.moveTo(8.5, 13.5);
  tip.cubicTo(4.0, 14.0, 3.0, 19.0, 1.5, 22.5);
  tip.cubicTo(5.0, 21.0, 10.0, 20.0, 10.5, 15.5);
  tip.closeSubpath();
  p.setBrush(tint);
  p.drawPath(tip);
}

// A bucket tipped to the left, paint running from its rim; the drop's end is at `spout`.
void bucket(QPainter& p, const QColor& tint, double size, QPointF spout) {
  const double k = size / 24.0;
  p.save();
  // The drop ends at (5, 22.5) in the 24-unit drawing, and this shift puts that point on `spout`.
  // For size 20 and spout (9, 19), k is 0.833 and the shift is (4.83, 0.25). The translation comes
  // before the scale so that it stays in picture pixels.
  p.translate(spout.x() - 5.0 * k, spout.y() - 22.5 * k);
  p.scale(k, k);
  p.setPen(QPen(kInk, 1.4));
  p.setBrush(QColor(235, 235, 235));
  QPolygonF body;
  body << QPointF(6, 7) << QPointF(16, 1) << QPointF(22.5, 11) << QPointF(12.5, 17);
  p.drawPolygon(body);
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the ellipse: the
  // handle.
  p.drawArc(QRectF(9, 0, 10, 8), 0, 180 * 16);
  QPainterPath paint;
  paint.moveTo(6, 7);
  paint.cubicTo(3.0, 9.0, 2.0, 14.0, 3.0, 18.0);
  paint.cubicTo(3.5, 21.0, 5.0, 22.5, 5.0, 22.5);
  paint.cubicTo(5.0, 22.5, 7.5, 21.0, 7.0, 18.0);
  paint.cubicTo(7.0, 14.0, 9.0, 11.0, 9.5, 9.0);
  paint.closeSubpath();
  p.setBrush(tint);
  p.setPen(QPen(tint.darker(150), 1.0));
  p.drawPath(paint);
  p.restore();
}

void swatch(QPainter& p, const QColor& tint) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(tint);
  p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 3, 3);
  p.setPen(QPen(QColor(255, 255, 255, 170), 1.5));
  p.drawLine(QPointF(6, 6), QPointF(12, 6));
}

void magnifier(QPainter& p, double size, bool plus, bool minus) {
  const double k = size / 24.0;
  // The lens is laid out on a 24-unit grid and shrunk to `size`. The scale is not undone, which is
  // fine as long as nothing else is drawn with this painter.
  p.scale(k, k);
  p.setPen(QPen(kInk, 2.0));
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QRectF(2, 2, 14, 14));
  p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(14.5, 14.5), QPointF(21.5, 21.5));
  p.setPen(QPen(kInk, 1.8));
  // The horizontal bar belongs to both signs; plus only adds the vertical one.
  if (plus || minus)
    p.drawLine(QPointF(5.5, 9), QPointF(12.5, 9));
  if (plus)
    p.drawLine(QPointF(9, 5.5), QPointF(9, 12.5));
}

void curvedArrow(QPainter& p, bool mirrored) {
  if (mirrored) {
    // Together the two calls map x to 24 - x, so the arrow head's tip at x = 2 lands at x = 22.
    // Without the shift the mirrored drawing would fall left of the picture.
    p.translate(24, 0);
    p.scale(-1, 1);
  }
  p.setPen(QPen(QColor(30, 90, 170), 2.6, Qt::SolidLine, Qt::RoundCap));
  // With a brush set, drawPath would also fill the area between the open curve and its chord.
  p.setBrush(Qt::NoBrush);
  QPainterPath arc;
  arc.moveTo(7, 9);
  arc.cubicTo(14, 5, 22, 9, 20, 16);
  arc.cubicTo(19, 19, 16, 20, 13, 20);
  p.drawPath(arc);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 90, 170));
  QPolygonF head;
  head << QPointF(2, 10) << QPointF(10, 3) << QPointF(11, 14);
  p.drawPolygon(head);
}

void hand(QPainter& p) {
  p.setPen(QPen(kInk, 1.1));
  p.setBrush(QColor(250, 225, 195));
  // Each row is a finger's left edge, top and height; the width is 3.4 for all four.
  const double fingers[4][3] = {{5, 6, 12}, {8.5, 3, 14}, {12, 3.5, 14}, {15.5, 6, 11}};
  for (const auto& f : fingers)
    p.drawRoundedRect(QRectF(f[0], f[1], 3.4, f[2]), 1.7, 1.7);
  // Drawn after the fingers, the palm (y from 11 to 21) covers their lower ends, which lie between
  // y = 17 and 18.
  p.drawRoundedRect(QRectF(5, 11, 14, 10), 4, 4);
  QPainterPath thumb;
  thumb.moveTo(5.5, 15);
  thumb.cubicTo(3, 13, 1, 12, 1.5, 10.5);
  thumb.cubicTo(2, 9, 4.5, 10.5, 6.5, 12.5);
  // The thumb's path stays open: the fill closes it implicitly, but no outline is drawn along the
  // side that meets the palm.
  p.drawPath(thumb);
}

void gear(QPainter& p, double cx, double cy, double r, const QColor& fill) {
  p.setPen(QPen(kInk, 1.1));
  p.setBrush(fill);
  QPainterPath teeth;
  for (int i = 0; i < 8; ++i) {
    // Saving and restoring around each tooth keeps the rotations from adding up, so tooth i stands
    // at exactly 45 x i degrees.
    p.save();
    p.translate(cx, cy);
    p.rotate(45.0 * i);
    // A tooth reaches 2.2 beyond the radius and 1 inside it. For r = 6.5 it spans 5.5 to 8.7 from
    // the centre, and the disc drawn afterwards hides the inner end.
    p.drawRect(QRectF(-1.6, -r - 2.2, 3.2, 3.2));
    p.restore();
  }
  p.drawEllipse(QPointF(cx, cy), r, r);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(cx, cy), r * 0.38, r * 0.38);
}

// A figure cut out of its ground: the program's mark (green keep, red cut, blue edge).
void mark(QPainter& p, double w, double h) {
  // The layers go from back to front: the green ellipse covers the middle of the blue one and
  // leaves a ring 0.09 w wide at the sides and 0.11 h at top and bottom.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(220, 40, 40));
  p.drawRoundedRect(QRectF(0, 0, w, h), h * 0.18, h * 0.18);
  p.setBrush(QColor(50, 90, 230));
  p.drawEllipse(QRectF(w * 0.18, h * 0.12, w * 0.64, h * 0.76));
  p.setBrush(QColor(40, 190, 60));
  p.drawEllipse(QRectF(w * 0.27, h * 0.23, w * 0.46, h * 0.54));
}

void drawAll(const QDir& folder) {
  for (const Tint& t : kTints) {
    const QString tint = QString::fromLatin1(t.name);
    save(folder, "brush_" + tint + ".png", 24, 24, [&](QPainter& p) { brush(p, t.colour); });
    save(folder, "drink_" + tint + ".png", 24, 24, [&](QPainter& p) { bucket(p, t.colour, 24, QPointF(5, 22.5)); });
    save(folder, "set_" + tint + ".png", 24, 24, [&](QPainter& p) { swatch(p, t.colour); });
    // The view's fill cursor takes its hot spot at (9, 19): the drop ends there.
    save(folder, "fillcursor_" + tint + ".png", 20, 20, [&](QPainter& p) { bucket(p, t.colour, 20, QPointF(9, 19)); });
  }
  save(folder, "selection.png", 24, 24, [](QPainter& p) {
    // Without smoothing the one-pixel frame stays crisp, and the white dashes cover the dark line
    // exactly.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kInk, 1, Qt::SolidLine));
    p.drawRect(3, 5, 17, 13);
    QPen dashed(Qt::white, 1, Qt::CustomDashLine);
    // Dash lengths are in pen widths: 3 pixels white, then 2 pixels where the dark frame shows
    // through.
    dashed.setDashPattern({3.0, 2.0});
    p.setPen(dashed);
    p.drawRect(3, 5, 17, 13);
  });
  save(folder, "hand_point.png", 24, 24, hand);
  save(folder, "zoomin.png", 20, 20, [](QPainter& p) { magnifier(p, 20, true, false); });
  save(folder, "zoomout.png", 20, 20, [](QPainter& p) { magnifier(p, 20, false, true); });
  save(folder, "zoomfit.png", 18, 18, [](QPainter& p) {
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 4.5, 9, 9));
    // Each entry is a corner and the directions pointing inward; (17, 1, -1, 1) draws from (17, 1)
    // to (14, 1) and to (17, 4).
    for (const auto& [x, y, dx, dy] : {std::tuple{1.0, 1.0, 1.0, 1.0}, std::tuple{17.0, 1.0, -1.0, 1.0},
                                       std::tuple{1.0, 17.0, 1.0, -1.0}, std::tuple{17.0, 17.0, -1.0, -1.0}}) {
      p.drawLine(QPointF(x, y), QPointF(x + 3 * dx, y));
      p.drawLine(QPointF(x, y), QPointF(x, y + 3 * dy));
    }
  });
  save(folder, "zoom11.png", 18, 18, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(3, 3, 2.5, 12));
    p.drawRect(QRectF(12.5, 3, 2.5, 12));
    p.drawRect(QRectF(8, 6, 2, 2));
    p.drawRect(QRectF(8, 11, 2, 2));
  });
  save(folder, "undo.png", 24, 24, [](QPainter& p) { curvedArrow(p, false); });
  save(folder, "redo.png", 24, 24, [](QPainter& p) { curvedArrow(p, true); });
  save(folder, "compute.png", 20, 24, [](QPainter& p) { gear(p, 10, 12, 6.5, QColor(120, 150, 200)); });
  save(folder, "zvlogo.png", 60, 24, [](QPainter& p) {
    mark(p, 24, 24);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
      p.setBrush(QColor(90, 90, 90));
      // The blocks start at x = 28, 39 and 50, so the last ends at 58 within the 60-pixel width.
      p.drawRoundedRect(QRectF(28 + 11 * i, 6, 8, 12), 2, 2);
    }
  });
  save(folder, "matuk_icon.png", 64, 64, [](QPainter& p) { mark(p, 64, 64); });
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvmatuk_icons", [&]() {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
      std::fputs("usage: zvmatuk_icons FOLDER\n  draws the masking program's tool icons into FOLDER\n", stdout);
      return zv::kExitDone;
    }
    if (argc != 2) return zv::refuseCommandLine("zvmatuk_icons", "needs one FOLDER");
    // A folder whose name really begins with a dash has to be given as ./-name.
    if (argv[1][0] == '-')
      return zv::refuseCommandLine("zvmatuk_icons", (std::string("unknown option ") + argv[1]).c_str());
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath makes missing parents too and succeeds when the folder already exists.
    if (!QDir().mkpath(folder.path()))
      throw std::runtime_error(std::string("cannot make ") + argv[1]);
    drawAll(folder);
    return 0;
  });
}
