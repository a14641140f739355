// The checkable header of a collapsible parameter section: its arrow points down while
// the section is shown and right while it is hidden.
#pragma once

#include <QToolButton>

class ZvHeaderButton : public QToolButton {
  Q_OBJECT

public:
  explicit ZvHeaderButton(QWidget* parent = nullptr);
  // One click then shows or hides section together with the arrow.
  void attachSection(QWidget* section);

public slots:
  void doClicked(bool checked);
};
