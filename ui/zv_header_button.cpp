// Header button of a collapsible parameter section.
#include "ui/zv_header_button.h"

ZvHeaderButton::ZvHeaderButton(QWidget* parent) : QToolButton(parent) {
  // A checkable button starts unchecked, which matches the right arrow set below.
  setCheckable(true);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setArrowType(Qt::RightArrow);
}

// The section first takes the button's present state. After that both follow clicked(), which
// setChecked() does not emit, so checking from code moves neither arrow nor section.
void ZvHeaderButton::attachSection(QWidget* section) {
  if (section) {
    section->setVisible(isChecked());
    connect(this, &QToolButton::clicked, section, &QWidget::setVisible);
  }
  connect(this, &QToolButton::clicked, this, &ZvHeaderButton::doClicked);
}

void ZvHeaderButton::doClicked(bool checked) { setArrowType(checked ? Qt::DownArrow : Qt::RightArrow); }
