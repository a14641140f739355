// The masking program's trimap view: the framework's view with the tool state the main
// window drives (tool mode, trimap class of the brush or fill, brush radius, automatic
// local recompute) and the cursor of each tool, the brush outline following the zoom.
// Its navigator is the framework's in a smaller box on a dark ground.
#pragma once

#include <QCursor>

#include "ui/zv_image.h"
#include "ui/zv_nav_view.h"

namespace matuk {

// The navigator's box: a 152 x 140 thumbnail in a fixed 154 x 142 frame; releasing a
// drag only ends it.
NavViewLayout navigatorLayout();

// The fill cursor of a trimap class (0 CUT red, 1 KEEP green, 2 COMPUTE blue), hot spot
// at the bucket's spout (9, 19).
QCursor fillCursor(int trimapClass);

class ZvImage : public ::ZvImage {
  Q_OBJECT

public:
  static constexpr int kNoTool = 0;

  explicit ZvImage(const QImage* image, QWidget* parent = nullptr);

  // Unsets the cursor, then gives the mode's: brush outline, fill bucket of the class,
  // cross for the selection, open hand; none for any other mode.
  void setToolCursor(int mode);
  // Radius of the stamped disc in image pixels; in brush mode the cursor follows.
  void setBrushRadius(int radius);
  int brushRadius() const { return brushWidth(); }
  int trimapClass() const { return brushValue(); }
  void setTrimapClass(int trimapClass) { setBrushValue(trimapClass); }

protected:
  void scaleChanged() override;
};

}  // namespace matuk
