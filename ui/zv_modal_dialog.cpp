// The modal dialogs' frame: window flags, OK and Cancel, the language change.
#include "ui/zv_modal_dialog.h"

#include <QHBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>

// Sets up a parentless modal frame, whose two buttons end in the virtual slots okClicked and
// cancelClicked. A derived dialog calls makeOkCancel while it builds its layout; until then
// buttonBox returns null.
ZvModalDialog::ZvModalDialog() : QDialog(nullptr) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ZvModalDialog::cancelClicked() { reject(); }

QDialogButtonBox* ZvModalDialog::makeOkCancel() {
  m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  connect(m_buttons, &QDialogButtonBox::accepted, this, &ZvModalDialog::okClicked);
  connect(m_buttons, &QDialogButtonBox::rejected, this, &ZvModalDialog::cancelClicked);
  return m_buttons;
}

QHBoxLayout* ZvModalDialog::rightAligned(QWidget* label, QWidget* field, Qt::Alignment labelAlign,
                                         Qt::Alignment fieldAlign) {
  // The row has no parent yet: the caller adds it to a layout, which then takes it over. The
  // leading stretch absorbs all spare width, since both widgets have stretch 0.
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(label, 0, labelAlign);
  row->addWidget(field, 0, fieldAlign);
  return row;
}

void ZvModalDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    retranslateUi();
  // The base class gets each event, a language change included.
  QDialog::changeEvent(event);
}
