// The usual body of a window's showProgress: the first report shows the bar (range
// 0..total) and its label, each report sets the value and lets paint events through
// while user input waits, and the last report hides both again.
#pragma once

class QProgressBar;
class QWidget;

class ZvProgressDisplay {
public:
  ZvProgressDisplay(QProgressBar* bar, QWidget* label);
  void showProgress(int done, int total);
  bool isShown() const { return m_shown; }

private:
  QProgressBar* m_bar;
  QWidget* m_label;
  bool m_shown = false;
};
