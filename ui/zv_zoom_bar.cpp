// The zoom bar's buttons and steps. Steps are factors of sqrt(2) that land on 100 % on
// the way (or whole steps), bounded by the fit scale and 400 %.
#include "ui/zv_zoom_bar.h"

#include <cmath>
#include <cstdlib>

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "ui/zv_image.h"

namespace {

// Builds one button of the bar, disabled. It stays so until updateControls sees a scale at which
// it applies, since the constructor never enables it.
QPushButton* zoomButton(QWidget* parent, const ZvZoomBar::Look& look, int iconSide, const char* name, const char* icon,
                        const char* fallbackText, const QString& tip, const char* keys) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setFixedSize(look.buttonSide, look.buttonSide);
  const QIcon pixmaps{QString::fromLatin1(icon)};
  // Without the picture the button still says what it does.
  if (look.textWithoutIcon && pixmaps.availableSizes().isEmpty())
    b->setText(QString::fromUtf8(fallbackText));
  b->setIcon(pixmaps);
  if (iconSide > 0)
    b->setIconSize(QSize(iconSide, iconSide));
  b->setToolTip(tip);
  // This has to follow setText: QAbstractButton::setText replaces the shortcut with the text's
  // mnemonic, or clears it when there is none, so a fallback text set later would drop the keys.
  b->setShortcut(QKeySequence(QLatin1String(keys)));
  b->setEnabled(false);
  return b;
}

// Scales within a thousandth of 1 count as 100 %: 0.9995 does, 1.002 does not. NaN is not near.
bool nearOne(double s) { return s >= 0.999 && s <= 1.001; }

}  // namespace

// Only stores the view and builds the row; no scale is read here, so the label stays empty and the
// buttons disabled until the first updateControls.
ZvZoomBar::ZvZoomBar(ZvImage* view, const Look& look, const Steps& steps, QWidget* parent)
    : QFrame(parent), m_view(view), m_steps(steps) {
  setFrameShape(QFrame::NoFrame);
  setFixedSize(look.barSize);
  setWhatsThis(tr("The Zoom tools allow you to zoom in and out of specific areas of your image to allow for "
                  "more precise selections."));
  auto* row = new QHBoxLayout(this);
  if (look.fixedLayout)
    row->setSizeConstraint(QLayout::SetFixedSize);
  row->setContentsMargins(0, 0, 0, 0);
  m_zoomOut = zoomButton(this, look, look.stepIconSide, "zoomOutButton", ":/resources/zoomout.png", "\u2212",
                         tr("(-) Zoom out of the image."), "Ctrl+-");
  m_zoomIn = zoomButton(this, look, look.stepIconSide, "zoomInButton", ":/resources/zoomin.png", "+",
                        tr("(+) Zoom into the image."), "Ctrl+=");
  if (steps.fitButton)
    m_zoomFit = zoomButton(this, look, look.jumpIconSide, "zoomFitButton", ":/resources/zoomfit.png", "\u2922",
                           tr("(Ctrl-0) Fit image to window."), "Ctrl+0");
  m_zoom100 = zoomButton(this, look, look.jumpIconSide, "zoom100Button", ":/resources/zoom11.png", "1:1",
                         tr("(Ctrl-Alt-0) Zoom to 100%"), "Ctrl+Alt+0");
  m_label = new QLabel(this);
  m_label->setObjectName(QStringLiteral("zoomLabel"));
  QFont small = m_label->font();
  small.setPointSize(9);
  m_label->setFont(small);
  row->addWidget(m_zoomOut);
  row->addWidget(m_zoomIn);
  if (m_zoomFit)
    row->addWidget(m_zoomFit);
  row->addWidget(m_zoom100);
  row->addWidget(m_label);
}

// Pads on the left to five characters before the percent sign: 0.08 gives "  8.0%" and 1.5 gives
// "150.0%".
QString ZvZoomBar::scaleText(double scale) {
  return QStringLiteral("%1%").arg(scale * 100.0, 5, 'f', 1, QLatin1Char(' '));
}

double ZvZoomBar::zoomInTarget() const {
  const double s = m_view->scale();
  // Written as a negated comparison so that a NaN scale also ends here instead of reaching the
  // step functions.
  if (!(s < ZvImage::kMaxScale))
    return std::nan("");
  return m_steps.wholeSteps ? ZvImage::wholeZoomInScale(s) : ZvImage::zoomInScale(s);
}

double ZvZoomBar::zoomOutTarget() const {
  const double s = m_view->scale();
  const double fit = m_view->fitScale();
  // Tested before the fit, so whole steps stop at 100 % even when the fit lies lower, such as
  // scale 1.0 with fit 0.4.
  if (m_steps.wholeSteps && nearOne(s))
    return std::nan("");
  if (!(s > fit))
    return std::nan("");
  return m_steps.wholeSteps ? ZvImage::wholeZoomOutScale(s) : ZvImage::zoomOutScale(s, fit);
}

// True means that the view was asked, not that its scale differs afterwards.
bool ZvZoomBar::scaleTo(double target) {
  if (std::isnan(target))
    return false;
  m_view->setScale(target);
  return true;
}

bool ZvZoomBar::zoomIn() { return scaleTo(zoomInTarget()); }
bool ZvZoomBar::zoomOut() { return scaleTo(zoomOutTarget()); }

bool ZvZoomBar::zoom100() {
  if (nearOne(m_view->scale()))
    return false;
  m_view->setScale(1.0);
  return true;
}

bool ZvZoomBar::zoomFit() {
  const double s = m_view->scale();
  const double fit = m_view->fitScale();
  // Within 0.001 of the fit on either side nothing is asked: scale 0.5 with fit 0.5005 gives
  // false, with fit 0.498 it goes on.
  if (!(s - 0.001 > fit || fit > s + 0.001))
    return false;
  // The fit is requested as 0; the value of fitScale serves only for the comparison above.
  m_view->setScale(0);
  return true;
}

// The sign of steps gives the direction and its size the count, so -3 is up to three steps out.
// Zero steps change nothing and give false.
bool ZvZoomBar::wheelZoom(int steps, const QPoint& anchor) {
  const double before = m_view->scale();
  for (int i = 0; i < std::abs(steps); ++i) {
    // Computed anew in each round from the view's current scale, so the steps build on one another
    // and end at the first limit.
    const double target = steps > 0 ? zoomInTarget() : zoomOutTarget();
    if (std::isnan(target))
      break;
    m_view->setScaleAt(target, anchor);
  }
  return m_view->scale() != before;
}

void ZvZoomBar::updateControls() {
  const double s = m_view->scale();
  const double fit = m_view->fitScale();
  const bool aboveFit = s > fit + 1e-5;
  // Whole steps never go below 100 %.
  m_zoomOut->setEnabled(aboveFit && !(m_steps.wholeSteps && s <= 1.00001));
  if (m_zoomFit)
    m_zoomFit->setEnabled(aboveFit);
  // Stops just short of 400 %, so a scale such as 3.99995 left by rounding already disables the
  // button.
  m_zoomIn->setEnabled(s < 3.9999);
  m_zoom100->setEnabled(!nearOne(s));
  m_label->setText(scaleText(s));
}
