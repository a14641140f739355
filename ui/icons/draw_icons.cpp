// Draws every program's pictures as PNG files into a folder; the build turns them into the
// resources ":/resources/..." that all products share. The framework's (view switch, menu,
// OK, Cancel, zoom, undo and redo, Reset All, dice, preset buttons and items, warning,
// snapshots, logo, program icon) and the masking tools (brushes, buckets, fill-all
// swatches, fill cursors, selection, hand, compute) come from one set of shapes, ink and
// tints, so that they look alike. Shapes only, no text, so no display or fonts are needed.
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

// Paints each picture with QPainter on a transparent image and writes it as a PNG file. The shape
// functions only draw on the painter they are given; drawAll() and drawFrameworkPictures() choose
// the file name, canvas size and arguments and pass the drawing to save(), which owns the image
// and the painter. main() checks the command line, makes the folder and starts drawAll(). Since
// each picture gets a new painter, a shape may scale, move or clip without restoring and not
// disturb the next file.
struct Tint {
  const char* name;
  QColor colour;
};
const Tint kTints[] = {{"red", QColor(220, 40, 40)}, {"green", QColor(40, 190, 60)}, {"blue", QColor(50, 90, 230)}};

const QColor kInk(40, 40, 40);
const QColor kBlue(30, 90, 170);
const QColor kGreen(40, 150, 60);
const QColor kRed(200, 40, 40);
const QColor kPaper(250, 250, 250);

// Runs the drawing on a fresh canvas and writes the result, replacing a file of the same name. A
// failed write throws, so the pictures after it are not drawn, while those already written stay.
void save(const QDir& folder, const QString& name, int w, int h, const std::function<void(QPainter&)>& draw) {
  QImage picture(w, h, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it must be cleared before anything is painted over it.
  picture.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is saved.
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
  }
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
  // The tip starts at (8.5, 13.5) and its second curve ends at (10.5, 15.5), the lower edge of the
  // ferrule, so the two parts meet without a gap.
  QPainterPath tip;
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
  // Moves the shape so that the drop's end, (5, 22.5) on the 24-unit grid, lands on spout after
  // scaling. For size 20 and spout (9, 19), k is 0.833 and the shift is (4.83, 0.25); then 4.83 +
  // 4.17 gives 9 and 0.25 + 18.75 gives 19.
  p.translate(spout.x() - 5.0 * k, spout.y() - 22.5 * k);
  p.scale(k, k);
  p.setPen(QPen(kInk, 1.4));
  p.setBrush(QColor(235, 235, 235));
  QPolygonF body;
  body << QPointF(6, 7) << QPointF(16, 1) << QPointF(22.5, 11) << QPointF(12.5, 17);
  p.drawPolygon(body);
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
  // the upper half of the ellipse: the bucket's handle.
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

// A filled tile in the tint; the half-transparent white line near the top is a highlight that lets
// the tint show through.
void swatch(QPainter& p, const QColor& tint) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(tint);
  p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 3, 3);
  p.setPen(QPen(QColor(255, 255, 255, 170), 1.5));
  p.drawLine(QPointF(6, 6), QPointF(12, 6));
}

// Drawn on a 24-unit grid and scaled to size. The scale stays on the painter, so anything drawn
// after it in the same picture would be scaled too.
void magnifier(QPainter& p, double size, bool plus, bool minus) {
  const double k = size / 24.0;
  p.scale(k, k);
  p.setPen(QPen(kInk, 2.0));
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QRectF(2, 2, 14, 14));
  p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(14.5, 14.5), QPointF(21.5, 21.5));
  p.setPen(QPen(kInk, 1.8));
  // Both signs share the horizontal bar, and plus adds the vertical one. With neither flag the
  // lens stays empty.
  if (plus || minus)
    p.drawLine(QPointF(5.5, 9), QPointF(12.5, 9));
  if (plus)
    p.drawLine(QPointF(9, 5.5), QPointF(9, 12.5));
}

void curvedArrow(QPainter& p, bool mirrored) {
  // Moving by 24 and then flipping maps x to 24 - x, so the arrow's point at (2, 10) lands at (22,
  // 10). The shape is described once and serves both undo and redo.
  if (mirrored) {
    p.translate(24, 0);
    p.scale(-1, 1);
  }
  p.setPen(QPen(kBlue, 2.6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath arc;
  arc.moveTo(7, 9);
  arc.cubicTo(14, 5, 22, 9, 20, 16);
  arc.cubicTo(19, 19, 16, 20, 13, 20);
  p.drawPath(arc);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  QPolygonF head;
  head << QPointF(2, 10) << QPointF(10, 3) << QPointF(11, 14);
  p.drawPolygon(head);
}

void hand(QPainter& p) {
  p.setPen(QPen(kInk, 1.1));
  p.setBrush(QColor(250, 225, 195));
  // Each row is a finger's left edge, top and height. The width is 3.4 for all four, and the
  // corner radius of 1.7, half of that, rounds the tips fully.
  const double fingers[4][3] = {{5, 6, 12}, {8.5, 3, 14}, {12, 3.5, 14}, {15.5, 6, 11}};
  for (const auto& f : fingers)
    p.drawRoundedRect(QRectF(f[0], f[1], 3.4, f[2]), 1.7, 1.7);
  // The palm is painted after the fingers to cover their lower ends, which reach below its top
  // edge at y = 11.
  p.drawRoundedRect(QRectF(5, 11, 14, 10), 4, 4);
  QPainterPath thumb;
  thumb.moveTo(5.5, 15);
  thumb.cubicTo(3, 13, 1, 12, 1.5, 10.5);
  thumb.cubicTo(2, 9, 4.5, 10.5, 6.5, 12.5);
  // The path is left open: the fill closes it, but no outline is drawn along the side where the
  // thumb joins the palm.
  p.drawPath(thumb);
}

void gear(QPainter& p, double cx, double cy, double r, const QColor& fill) {
  p.setPen(QPen(kInk, 1.1));
  p.setBrush(fill);
  QPainterPath teeth;
  // Eight teeth, 45 degrees apart, each drawn upwards from the centre in a turned coordinate
  // system. A tooth reaches from r + 2.2 to r - 1 away from the centre; with r = 6.5 that is 8.7
  // to 5.5.
  for (int i = 0; i < 8; ++i) {
    p.save();
    p.translate(cx, cy);
    p.rotate(45.0 * i);
    p.drawRect(QRectF(-1.6, -r - 2.2, 3.2, 3.2));
    p.restore();
  }
  // The disc comes after the teeth and hides their inner ends, so they seem to grow out of the
  // rim.
  p.drawEllipse(QPointF(cx, cy), r, r);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(cx, cy), r * 0.38, r * 0.38);
}

// A figure cut out of its ground: the program's mark (green keep, red cut, blue edge).
void mark(QPainter& p, double w, double h) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(220, 40, 40));
  p.drawRoundedRect(QRectF(0, 0, w, h), h * 0.18, h * 0.18);
  p.setBrush(QColor(50, 90, 230));
  // The fractions keep both ellipses centred at any size: 0.18 + 0.64 / 2 and 0.12 + 0.76 / 2 are
  // both 0.5, and so are the sums for the green one. The red, blue and green layers must stay in
  // this order, as each covers the middle of the one before.
  p.drawEllipse(QRectF(w * 0.18, h * 0.12, w * 0.64, h * 0.76));
  p.setBrush(QColor(40, 190, 60));
  p.drawEllipse(QRectF(w * 0.27, h * 0.23, w * 0.46, h * 0.54));
}

// --- the framework's pictures, on a 16 x 16 grid unless said ---------------------

// A photograph: sky, hills and sun; grey for the original, in colour for the preview.
void photo(QPainter& p, bool coloured) {
  p.setPen(QPen(kInk, 1.0));
  p.setBrush(coloured ? QColor(150, 200, 245) : QColor(215, 215, 215));
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  p.setPen(Qt::NoPen);
  p.setBrush(coloured ? QColor(250, 200, 40) : QColor(170, 170, 170));
  p.drawEllipse(QPointF(10.5, 6), 1.8, 1.8);
  p.setBrush(coloured ? QColor(60, 160, 70) : QColor(120, 120, 120));
  QPolygonF hills;
  // The hills stop at x = 2 and 14 and at y = 13, the inner edge of the one-unit frame line, so
  // they do not paint over it.
  hills << QPointF(2, 13) << QPointF(6, 7) << QPointF(9, 10.5) << QPointF(11, 9) << QPointF(14, 13);
  p.drawPolygon(hills);
}

void menuLines(QPainter& p) {
  p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap));
  for (double y : {4.0, 8.0, 12.0})
    p.drawLine(QPointF(3, y), QPointF(13, y));
}

void tick(QPainter& p) {
  p.setPen(QPen(kGreen, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPolygonF line;
  line << QPointF(2.5, 8.5) << QPointF(6.5, 12.5) << QPointF(13.5, 3.5);
  p.drawPolyline(line);
}

// Joins the opposite corners of box. The round caps reach half the line width past each corner, so
// box must leave that much room: with 3.5 and a width of 2.4 the ink starts at about 2.3.
void cross(QPainter& p, const QColor& colour, QRectF box, double width) {
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(box.topLeft(), box.bottomRight());
  p.drawLine(box.topRight(), box.bottomLeft());
}

// A circle of arrow going back to where it started.
void resetArrow(QPainter& p) {
  p.setPen(QPen(kBlue, 2.0, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Starts at 100 degrees and runs 290 anticlockwise, ending at 390, that is 30 degrees. The gap
  // of 70 degrees at the upper right keeps the circle open, and the head below sits on the
  // starting end near (7, 2.6).
  p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 290 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  QPolygonF head;
  head << QPointF(4.5, 0.5) << QPointF(9.5, 2.8) << QPointF(5.0, 6.5);
  p.drawPolygon(head);
}

void die(QPainter& p, QRectF box, int pips, double angle) {
  p.save();
  p.translate(box.center());
  p.rotate(angle);
  // Half the side, taken from the width alone, so the die is square whatever the height of box.
  // The pips scale with it: a side of 8.5 gives s = 4.25, an offset of 2.125 and a pip radius of
  // 0.85.
  const double s = box.width() / 2;
  p.setPen(QPen(kInk, 0.9));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(-s, -s, 2 * s, 2 * s), s * 0.35, s * 0.35);
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  const double d = s * 0.5, r = s * 0.2;
  // The order matters: the centre, then one diagonal, then the other. The first one, three or five
  // points thus form a proper face; a pips value other than 1 or 3 gives five.
  const QPointF all[] = {{0, 0}, {-d, -d}, {d, d}, {d, -d}, {-d, d}};
  const int count = pips == 1 ? 1 : pips == 3 ? 3 : 5;
  for (int i = 0; i < count; ++i)
    p.drawEllipse(all[i], r, r);
  p.restore();
}

// A page with a folded corner.
void page(QPainter& p, QRectF box) {
  // The fold is 35 percent of the width and is used both across and down, so the crease runs at 45
  // degrees. The sheet's outline leaves that corner out and the grey triangle fills part of it.
  const double fold = box.width() * 0.35;
  QPolygonF sheet;
  sheet << box.topLeft() << QPointF(box.right() - fold, box.top()) << QPointF(box.right(), box.top() + fold)
        << box.bottomRight() << box.bottomLeft();
  p.setPen(QPen(kInk, 1.0));
  p.setBrush(kPaper);
  p.drawPolygon(sheet);
  QPolygonF corner;
  corner << QPointF(box.right() - fold, box.top()) << QPointF(box.right() - fold, box.top() + fold)
         << QPointF(box.right(), box.top() + fold);
  p.setBrush(QColor(210, 210, 210));
  p.drawPolygon(corner);
  p.setPen(QPen(QColor(150, 150, 150), 0.8));
  // Text lines start below the fold and stop a unit before the bottom edge. For a page 9 by 13 at
  // y = 1.5 they fall at 6.65, 9.15 and 11.65; the next, 14.15, is past the limit of 13.5.
  for (double y = box.top() + fold + 2; y < box.bottom() - 1; y += 2.5)
    p.drawLine(QPointF(box.left() + 2, y), QPointF(box.right() - 2, y));
}

// A filled badge with a white plus sign, whose arms reach 55 percent of the radius and so stay
// inside the disc.
void plus(QPainter& p, QPointF c, double r, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(c, r, r);
  p.setPen(QPen(Qt::white, 1.4));
  p.drawLine(QPointF(c.x() - r * 0.55, c.y()), QPointF(c.x() + r * 0.55, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - r * 0.55), QPointF(c.x(), c.y() + r * 0.55));
}

// An arrow into a tray (import) or out of it (export).
void trayArrow(QPainter& p, bool out) {
  p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPolygonF tray;
  tray << QPointF(2, 10) << QPointF(2, 14) << QPointF(14, 14) << QPointF(14, 10);
  p.drawPolyline(tray);
  const QColor colour = out ? kBlue : kGreen;
  p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
  // The shaft ends inside the head, not at its point, so the thick round cap is hidden: going out
  // it stops at y = 3 under a point at 0.5, and going in at 8.5 above a point at 11.5.
  p.drawLine(QPointF(8, out ? 10 : 1.5), QPointF(8, out ? 3 : 8.5));
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  QPolygonF head;
  if (out)
    head << QPointF(4, 5) << QPointF(8, 0.5) << QPointF(12, 5);
  else
    head << QPointF(4, 7) << QPointF(8, 11.5) << QPointF(12, 7);
  p.drawPolygon(head);
}

// A warning sign; the exclamation mark is drawn as a bar and a dot.
void warningSign(QPainter& p, double size) {
  const double k = size / 16.0;
  p.scale(k, k);
  p.setPen(QPen(QColor(120, 80, 0), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(250, 200, 30));
  QPolygonF sign;
  sign << QPointF(8, 1) << QPointF(15, 14.5) << QPointF(1, 14.5);
  p.drawPolygon(sign);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawRoundedRect(QRectF(7.1, 5, 1.8, 5.5), 0.9, 0.9);
  p.drawEllipse(QPointF(8, 12.3), 1.0, 1.0);
}

// The snapshot camera, 20 x 16, with a small arrow back (-1), none (0) or on (1).
void camera(QPainter& p, int arrow) {
  p.setPen(QPen(kInk, 1.1));
  p.setBrush(QColor(110, 120, 135));
  p.drawRoundedRect(QRectF(1.5, 4.5, 17, 10), 2, 2);
  p.drawRect(QRectF(5.5, 2.5, 5, 2));
  p.setBrush(QColor(200, 225, 250));
  p.drawEllipse(QPointF(10, 9.5), 3.3, 3.3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 200, 40));
  p.drawRect(QRectF(14.5, 6, 2.5, 1.5));
  // Leaves before the save() below, so that every save() still has its restore().
  if (arrow == 0)
    return;
  p.save();
  // The arrow is described pointing left; for the other direction x becomes 20 - x, which moves
  // its point from 0.5 to 19.5 on the 20-unit canvas.
  if (arrow > 0) {
    p.translate(20, 0);
    p.scale(-1, 1);
  }
  p.setBrush(kBlue);
  // The white outline separates the arrow from the camera body it is painted over.
  p.setPen(QPen(Qt::white, 0.8));
  QPolygonF head;
  head << QPointF(0.5, 12.5) << QPointF(5.5, 8.5) << QPointF(5.5, 11) << QPointF(9, 11) << QPointF(9, 14)
       << QPointF(5.5, 14) << QPointF(5.5, 16.5);
  p.drawPolygon(head);
  p.restore();
}

// The filter programs' mark: a photograph behind three slider bars.
void programMark(QPainter& p, double size) {
  const double k = size / 64.0;
  p.scale(k, k);
  p.setPen(Qt::NoPen);
  QPainterPath ground;
  ground.addRoundedRect(QRectF(0, 0, 64, 64), 12, 12);
  // The background and the hills run into the square corners; the clip is what gives the mark its
  // round ones. It must be set before they are drawn.
  p.setClipPath(ground);
  p.setBrush(QColor(50, 90, 230));
  p.drawRect(QRectF(0, 0, 64, 64));
  p.setBrush(QColor(250, 200, 40));
  p.drawEllipse(QPointF(46, 18), 7, 7);
  p.setBrush(QColor(40, 190, 60));
  QPolygonF hills;
  hills << QPointF(0, 52) << QPointF(20, 26) << QPointF(34, 40) << QPointF(44, 32) << QPointF(64, 52)
        << QPointF(64, 64) << QPointF(0, 64);
  p.drawPolygon(hills);
  p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap));
  // Horizontal knob positions on tracks that run from 10 to 54. The tracks lie at y = 40, 47 and
  // 54, over the hills.
  const double knobs[3] = {22, 40, 30};
  for (int i = 0; i < 3; ++i) {
    const double y = 40 + 7 * i;
    p.drawLine(QPointF(10, y), QPointF(54, y));
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QPointF(knobs[i], y), 3.2, 3.2);
  }
}

// Draws the set of pictures the framework's window uses. A shape that needs only the painter is
// passed as it is; one with more parameters is wrapped in a lambda that fixes them.
void drawFrameworkPictures(const QDir& folder) {
  save(folder, "Original.png", 16, 16, [](QPainter& p) { photo(p, false); });
  save(folder, "Preview.png", 16, 16, [](QPainter& p) { photo(p, true); });
  save(folder, "menu.png", 16, 16, menuLines);
  save(folder, "ok.png", 16, 16, tick);
  save(folder, "cancel.png", 16, 16, [](QPainter& p) { cross(p, kRed, QRectF(3.5, 3.5, 9, 9), 2.4); });
  save(folder, "resetall.png", 16, 16, resetArrow);
  save(folder, "tumbling_dice.png", 16, 16, [](QPainter& p) {
    die(p, QRectF(0.8, 0.8, 8.5, 8.5), 3, -12);
    die(p, QRectF(6.5, 6.5, 8.5, 8.5), 5, 15);
  });
  save(folder, "document.png", 16, 16, [](QPainter& p) { page(p, QRectF(3.5, 1.5, 9, 13)); });
  save(folder, "presetAdd.png", 16, 16, [](QPainter& p) {
    page(p, QRectF(1.5, 0.5, 9, 13));
    plus(p, QPointF(11.5, 11.5), 4.2, kGreen);
  });
  save(folder, "presetDelete.png", 16, 16, [](QPainter& p) {
    page(p, QRectF(1.5, 0.5, 9, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    // The same centre and radius as the green badge of presetAdd.png, so the two buttons match.
    // The cross is centred on it as well: 9.6 + 3.8 / 2 is 11.5.
    p.drawEllipse(QPointF(11.5, 11.5), 4.2, 4.2);
    cross(p, Qt::white, QRectF(9.6, 9.6, 3.8, 3.8), 1.4);
  });
  save(folder, "presetImport.png", 16, 16, [](QPainter& p) { trayArrow(p, false); });
  save(folder, "presetExport.png", 16, 16, [](QPainter& p) { trayArrow(p, true); });
  save(folder, "warning.png", 16, 16, [](QPainter& p) { warningSign(p, 16); });
  save(folder, "camera.png", 20, 16, [](QPainter& p) { camera(p, 0); });
  save(folder, "camera_undo.png", 20, 16, [](QPainter& p) { camera(p, -1); });
  save(folder, "camera_redo.png", 20, 16, [](QPainter& p) { camera(p, 1); });
  save(folder, "myApp_icon.png", 64, 64, [](QPainter& p) { programMark(p, 64); });
}

void drawAll(const QDir& folder) {
  drawFrameworkPictures(folder);
  for (const Tint& t : kTints) {
    const QString tint = QString::fromLatin1(t.name);
    save(folder, "brush_" + tint + ".png", 24, 24, [&](QPainter& p) { brush(p, t.colour); });
    // With size 24 and the spout at the drop's own grid position, bucket() neither scales nor
    // moves the shape.
    save(folder, "drink_" + tint + ".png", 24, 24, [&](QPainter& p) { bucket(p, t.colour, 24, QPointF(5, 22.5)); });
    save(folder, "set_" + tint + ".png", 24, 24, [&](QPainter& p) { swatch(p, t.colour); });
    // The view's fill cursor takes its hot spot at (9, 19): the drop ends there.
    save(folder, "fillcursor_" + tint + ".png", 20, 20, [&](QPainter& p) { bucket(p, t.colour, 20, QPointF(9, 19)); });
  }
  save(folder, "selection.png", 24, 24, [](QPainter& p) {
    // Without smoothing, the one-pixel lines at whole coordinates stay sharp instead of spreading
    // over two rows of grey.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kInk, 1, Qt::SolidLine));
    p.drawRect(3, 5, 17, 13);
    // White dashes go over the solid dark rectangle of the same size, so dark shows in the gaps
    // and the frame can be seen on light and dark grounds alike. The pattern counts in pen widths:
    // three on, two off.
    QPen dashed(Qt::white, 1, Qt::CustomDashLine);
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
    // Each entry is a corner and the direction inwards from it. The corner (17, 1) with direction
    // (-1, 1) gives strokes to (14, 1) and (17, 4), a bracket around the central square.
    for (const auto& [x, y, dx, dy] : {std::tuple{1.0, 1.0, 1.0, 1.0}, std::tuple{17.0, 1.0, -1.0, 1.0},
                                       std::tuple{1.0, 17.0, 1.0, -1.0}, std::tuple{17.0, 17.0, -1.0, -1.0}}) {
      p.drawLine(QPointF(x, y), QPointF(x + 3 * dx, y));
      p.drawLine(QPointF(x, y), QPointF(x, y + 3 * dy));
    }
  });
  save(folder, "zoom11.png", 18, 18, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Two bars with two dots between them stand for "1:1", drawn as shapes because no font may be
    // needed.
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
    // Three blocks to the right of the 24-unit mark, starting at x = 28, 39 and 50; the last ends
    // at 58, inside the 60-pixel canvas.
    for (int i = 0; i < 3; ++i) {
      p.setBrush(QColor(90, 90, 90));
      p.drawRoundedRect(QRectF(28 + 11 * i, 6, 8, 12), 2, 2);
    }
  });
  save(folder, "matuk_icon.png", 64, 64, [](QPainter& p) { mark(p, 64, 64); });
}

}  // namespace

// Accepts exactly one argument. The lambda's result is handed to runGuardedMain(), and so are the
// exceptions thrown by save() and by the folder check.
int main(int argc, char** argv) {
  return zv::runGuardedMain("zvdraw_icons", [&]() {
    if (zv::answerHelp(argc, argv,
                       "usage: zvdraw_icons FOLDER\n  draws the programs' button pictures and icons into FOLDER\n"))
      return zv::kExitDone;
    if (argc != 2) return zv::refuseCommandLine("zvdraw_icons", "needs one FOLDER");
    // Catches a mistyped option, which would otherwise be taken as a folder name and created.
    if (argv[1][0] == '-')
      return zv::refuseCommandLine("zvdraw_icons", (std::string("unknown option ") + argv[1]).c_str());
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath() also makes missing parent folders and succeeds if the folder is already there, so
    // the program can be run again on the same one.
    if (!QDir().mkpath(folder.path()))
      throw std::runtime_error(std::string("cannot make ") + argv[1]);
    drawAll(folder);
    return 0;
  });
}
