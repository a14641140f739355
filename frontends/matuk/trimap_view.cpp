// The trimap view's tool cursors and dark ground, and the navigator's box.
#include "frontends/matuk/trimap_view.h"

#include <QPixmap>

#include "frontends/matuk/brush_cursor.h"

namespace matuk {

// Chooses the trimap view's cursor for each tool and fixes the navigator's box. A cursor is picked
// in setToolCursor alone; a new brush radius or scale leads back to it, but only in brush mode,
// because the outline is the one picture drawn from those two values. The bucket depends on the
// trimap class instead, read at the moment the cursor is set.
NavViewLayout navigatorLayout() {
  NavViewLayout layout;
  layout.thumbWidth = 152;
  layout.thumbHeight = 140;
  layout.frameSize = QSize(154, 142);
  layout.minimumSize = QSize(152, 140);
  // QRect counts both corner points as inside, so (0, 0) to (151, 139) is 152 x 140.
  layout.labelGeometry = QRect(QPoint(0, 0), QPoint(151, 139));
  layout.fixedSize = true;
  layout.darkLabel = true;
  layout.reportsPanEnd = false;
  return layout;
}

QCursor fillCursor(int trimapClass) {
  static const char* const pictures[] = {":/resources/fillcursor_red.png", ":/resources/fillcursor_green.png",
                                         ":/resources/fillcursor_blue.png"};
  QPixmap picture(20, 20);
  // Any class but 1 and 2 falls to picture 0, which keeps the index inside the array.
  picture.load(QString::fromLatin1(pictures[trimapClass == 1 ? 1 : trimapClass == 2 ? 2 : 0]));
  return QCursor(picture, 9, 19);
}

ZvImage::ZvImage(const QImage* image, QWidget* parent) : ::ZvImage(image, parent) {
  setBackgroundRole(QPalette::Dark);
  setAutoFillBackground(true);
}

void ZvImage::setToolCursor(int mode) {
  unsetCursor();
  switch (mode) {
    case LineTool: {
      const BrushOutline o = brushOutline(brushRadius(), scale());
      const QPixmap picture = QPixmap::fromImage(makeBrushCursor(o.side, 10, o.diameter));
      setCursor(QCursor(picture, o.side / 2, o.side / 2));
      break;
    }
    case FloodTool:
      setCursor(fillCursor(trimapClass()));
      break;
    case SelectTool:
      setCursor(Qt::CrossCursor);
      break;
    case HandTool:
      setCursor(Qt::OpenHandCursor);
      break;
    default:
      break;
  }
}

void ZvImage::setBrushRadius(int radius) {
  // Stored first, because setToolCursor reads the radius back through brushRadius().
  setBrushWidth(radius);
  if (toolMode() == LineTool)
    setToolCursor(LineTool);
}

void ZvImage::scaleChanged() {
  if (toolMode() == LineTool)
    setToolCursor(LineTool);
}

}  // namespace matuk
