// The noise preferences dialog: one choice, kept under "STARTUP_MODE".
#include "frontends/hushel/hushel_preferences_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace hushel {

ZvPreferencesDialog::ZvPreferencesDialog() {
  setObjectName(QStringLiteral("ZvPreferencesDialog"));
  QDialogButtonBox* buttons = makeOkCancel();
  m_group = new QGroupBox(this);
  auto* choices = new QVBoxLayout(m_group);
  m_absolute = new QRadioButton(m_group);
  m_relative = new QRadioButton(m_group);
  choices->addWidget(m_absolute);
  choices->addWidget(m_relative);
  auto* column = new QVBoxLayout(this);
  column->addWidget(m_group);
  column->addWidget(buttons);
  // Called only once the group and both buttons exist, since it writes through their pointers.
  retranslateUi();
  // A missing key reads as 0, and text that is not a number also converts to 0, so both end up as
  // absolute.
  const bool relative = QSettings().value(QLatin1String(kStartupModeKey), 0).toInt() == 1;
  (relative ? m_relative : m_absolute)->setChecked(true);
}

void ZvPreferencesDialog::retranslateUi() {
  setWindowTitle(tr("Preferences"));
  m_group->setTitle(tr("Parameter Settings at Startup"));
  m_absolute->setText(tr("Absolute"));
  m_relative->setText(tr("Relative to Noise Estimate"));
}

// The choice is stored before accept() closes the dialog, so code that runs on acceptance already
// reads the new value. Closing the dialog any other way does not come through here and leaves the
// setting as it was.
void ZvPreferencesDialog::okClicked() {
  QSettings settings;
  settings.setValue(QLatin1String(kStartupModeKey), 0);
  if (m_relative->isChecked())
    settings.setValue(QLatin1String(kStartupModeKey), 1);
  accept();
}

}  // namespace hushel
