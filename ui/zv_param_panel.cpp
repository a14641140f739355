// The parameter panels' common parts: collapsible sections, the zoom warning row and the
// section states kept in the settings.
#include "ui/zv_param_panel.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/zv_header_button.h"

namespace {

// Builds collapsible sections for derived panels, keeps their open or closed state in the settings
// and announces parameter changes. A section's state lives in its checkable header, so saving
// reads the header and restoring clicks it. The announcements take the record from the derived
// panel, which must have updated it before calling them.
constexpr int kSectionWidth = 205;
constexpr const char* kHeaderToolTip = "Click to expand/collapse the parameter view under the header.";
constexpr const char* kWarningText = "Preview must be greater than 50% !";

}  // namespace

// The context must match the one in the translation files; without a match the source text comes
// back.
QString ZvParamPanel::trw(const char* text) { return QCoreApplication::translate("MyMainWindow", text); }

// Works on a copy of the widget's font, so that family and weight stay as they are.
QFont ZvParamPanel::pointFont(const QWidget* w, int points) {
  QFont f = w->font();
  f.setPointSize(points);
  return f;
}

ZvParamPanel::SectionParts ZvParamPanel::makeSection(const char* headerText, int topMargin, int spacing) {
  auto* header = new ZvHeaderButton(this);
  header->setText(trw(headerText));
  header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  header->setArrowType(Qt::RightArrow);
  header->setFont(pointFont(header, 9));
  header->setIconSize(QSize(10, 10));
  header->setFixedSize(kSectionWidth, 28);
  header->setCheckable(true);
  header->setChecked(false);
  header->setToolTip(trw(kHeaderToolTip));

  auto* frame = new QFrame(this);
  frame->setFixedWidth(kSectionWidth);
  frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  frame->setBackgroundRole(QPalette::Light);
  frame->setAutoFillBackground(true);
  // Given the frame as parent, the layout installs itself there; addWarningRow relies on finding
  // it.
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(7, topMargin, 7, 14);
  layout->setSpacing(spacing);
  header->attachSection(frame);  // hidden until the header is checked
  // Both are children of the panel but in no layout yet: the caller places them.
  return {header, frame};
}

void ZvParamPanel::addWarningRow(QFrame* frame, QToolButton** icon, QLabel** label) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  *icon = new QToolButton(frame);
  (*icon)->setAutoRaise(true);
  (*icon)->setFixedSize(30, 15);
  (*icon)->setIcon(QIcon(QStringLiteral(":/resources/warning.png")));
  // The button is picture only and 15 high: the sign must fit it whole.
  (*icon)->setIconSize(QSize(13, 13));
  (*icon)->setToolTip(trw(kWarningText));
  *label = new QLabel(trw(kWarningText), frame);
  (*label)->setFont(pointFont(*label, 7));
  row->addWidget(*icon);
  row->addWidget(*label);
  row->addStretch();
  // The cast holds only for a frame with a QVBoxLayout, as makeSection gives it. The row is
  // appended, so it comes out on top only if it is added before the section's controls.
  static_cast<QVBoxLayout*>(frame->layout())->addLayout(row);
}

void ZvParamPanel::restoreSections(QSettings& settings, QWidget* window, ZvHeaderButton* const* headers,
                                   const char* const* keys, const bool* defaults, int count) {
  if (window && settings.contains(QStringLiteral("geometry")))
    window->restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
  // headers, keys and defaults run in parallel and need at least count entries. Sections are only
  // opened, never closed: a header already checked stays so even if false is stored, so this
  // expects freshly built sections.
  for (int i = 0; i < count; ++i) {
    const bool expanded = settings.value(QLatin1String(keys[i]), defaults[i]).toBool();
    // A click checks the header, shows the frame and turns the arrow.
    if (expanded && !headers[i]->isChecked())
      headers[i]->click();
  }
}

void ZvParamPanel::saveSections(QSettings& settings, const QWidget* window, ZvHeaderButton* const* headers,
                                const char* const* keys, int count) {
  if (window)
    settings.setValue(QStringLiteral("geometry"), window->saveGeometry());
  // Each key must stand at the same index as in restoreSections, or a state would return to
  // another section.
  for (int i = 0; i < count; ++i)
    settings.setValue(QLatin1String(keys[i]), headers[i]->isChecked());
}

void ZvParamPanel::publish() {
  emit paramsChanged(record());
  emit requestUndoRedo(1);
  // Asked after both signals, so a view mode changed by their receivers already counts. Without a
  // source viewMode gives 1 and no click is requested.
  if (viewMode() == 0)
    emit previewClickRequested();
}

void ZvParamPanel::announceReset() {
  // No requestUndoRedo here: the reset's history push is already made, and another would add a
  // second step.
  emit paramsChanged(record());
  if (viewMode() == 0)
    emit previewClickRequested();
}

void ZvParamPanel::applyFullSizeOnly(double scale, std::span<QWidget* const> controls, QToolButton* icon,
                                     QLabel* label) {
  // Exactly 0.5 is still too small. Null controls are skipped, but icon and label must exist.
  const bool usable = scale > 0.5;
  for (QWidget* control : controls)
    if (control)
      control->setEnabled(usable);
  icon->setVisible(!usable);
  label->setVisible(!usable);
}
