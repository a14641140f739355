// The modal progress dialog a long engine run reports to (the decomposition at start, a
// final pass): it opens at the first report short of the total (title bar only, 480
// pixels wide, fixed) and follows the reports; the total closes it. Once its Cancel was
// pressed (a click or Esc; Return never cancels) the next report closes it and answers 0,
// so that the engine stops.
#pragma once

#include <memory>

class QProgressDialog;

class ZvModalProgress {
public:
  struct Texts {
    const char* context;  // translation context of the texts; null: shown as they are
    const char* title;
    const char* label;
    const char* cancel;  // null: the dialog's own caption
  };
  struct Behaviour {
    // A total reached before the dialog opened makes the first report of the dialog set
    // its range again instead of its value (a run of several stages).
    bool rangeAfterEarlyEnd = false;
    // Pending events run at every report, so that a press of Cancel is seen at the next.
    bool processEvents = false;
  };

  ZvModalProgress(Texts texts, Behaviour behaviour);
  ~ZvModalProgress();
  ZvModalProgress(const ZvModalProgress&) = delete;
  ZvModalProgress& operator=(const ZvModalProgress&) = delete;

  // 0 once Cancel was pressed, else 1.
  int report(int done, int total);
  QProgressDialog* dialog() const { return m_dialog.get(); }

private:
  Texts m_texts;
  Behaviour m_behaviour;
  std::unique_ptr<QProgressDialog> m_dialog;
  bool m_rangePending = false;
};
