// The masking program's image data: the colour image and the mask plane handed over by the
// filter module (edited in place), every edit of the mask (brush strokes, the local
// recompute after a stroke, flood fills, fill all, compute, undo and redo) and the view
// image the trimap view paints, rendered by the engine in the chosen display mode.
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <memory>

#include "frontends/matuk/mask_history.h"
#include "frontends/matuk/matuk_binding.h"

namespace matuk {

// The box of the local recompute: the changed box grown by 2 x its extent + 2 on each
// side (64 at least, 82 at most), within the image.
QRect localRecomputeBox(const QRect& changed, const QRect& image);

class ZvImageData : public QObject {
  Q_OBJECT

public:
  // `engine` is the program's holder; `owner` shows the compute's progress (may be null).
  ZvImageData(ZvImProc& engine, ProgressDisplay* owner, QObject* parent = nullptr);
  ~ZvImageData() override;

  // Lays the images over the shared pixels (B, G, R, A) and mask bytes, makes the view
  // image and the undo ring (its first state the plane as given) and renders the view.
  // Throws std::bad_alloc when the view image or the ring cannot be had. Returns 0.
  int setImage(int width, int height, unsigned char* colourBits, int colourBytesPerLine, unsigned char* maskBits,
               int maskBytesPerLine);

  const QImage* colourImage() const { return m_colour.get(); }
  const QImage* maskImage() const { return m_mask.get(); }
  const QImage* viewImage() const { return m_view.get(); }
  QRect roi() const { return m_roi; }
  int displayMode() const { return m_mode; }
  void setBackground(unsigned char r, unsigned char g, unsigned char b) { m_background[0] = r, m_background[1] = g, m_background[2] = b; }

  static constexpr int kDrawEndOfStroke = -1;  // drawAlphaLine width: push the stroke
  static constexpr int kDrawLocalRecompute = -2;  // below -1: recompute around the stroke

signals:
  void updateView(QRect& rect);
  void historyStatusChange(int histStatus);

public slots:
  void setRoi(QRect& rect);
  void modeChange(QRect& rect, int mode);
  void drawAlphaLine(QPoint& p0, QPoint& p1, int width, int trValue);
  void drawAlphaFlood(QPoint& p, int trValue);
  void setAlpha(int trValue);
  void setTrimapThreshold(int keepT, int cutT);
  void compute(int cmd);
  void historyRequest(int cmd);
  void requestUpdate(QRect& rect);

private:
  QRect workingRegion() const;
  QRect imageRect() const { return m_colour ? m_colour->rect() : QRect(); }
  void makeViewImage(const QRect& rect);
  void redraw(QRect rect);
  void pushAndReport();
  unsigned char* maskAt(int x, int y) { return m_mask->scanLine(y) + x; }

  ZvImProc& m_engine;
  ProgressDisplay* m_owner;
  std::unique_ptr<QImage> m_colour, m_mask, m_view;
  QRect m_roi;
  unsigned char m_local = 0;
  int m_mode = 1;
  unsigned char m_background[3] = {100, 100, 100};
  std::unique_ptr<MaskHistory> m_history;
};

}  // namespace matuk
