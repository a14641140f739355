// The programs' small modal dialogs: no parent, title bar only (no close, minimise or
// help buttons), modal, fixed size policy, OK and Cancel in a button box, and the texts
// set again after a language change. Each dialog builds its rows and says what OK does.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QHBoxLayout;

class ZvModalDialog : public QDialog {
  Q_OBJECT

public:
  QDialogButtonBox* buttonBox() const { return m_buttons; }

public slots:
  virtual void okClicked() = 0;
  // Rejects.
  virtual void cancelClicked();

protected:
  ZvModalDialog();

  // OK and Cancel, for the dialog's layout: OK calls okClicked, Cancel cancelClicked.
  QDialogButtonBox* makeOkCancel();
  // A row pushed to the right: label, then field.
  static QHBoxLayout* rightAligned(QWidget* label, QWidget* field, Qt::Alignment labelAlign = {},
                                   Qt::Alignment fieldAlign = {});
  // The texts that follow a language change (none by default, so that a change arriving
  // while the dialog is built or destroyed finds something to call).
  virtual void retranslateUi() {}
  void changeEvent(QEvent* event) override;

private:
  QDialogButtonBox* m_buttons = nullptr;
};
