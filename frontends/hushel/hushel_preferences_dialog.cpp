// The noise preferences dialog: one choice, kept under "STARTUP_MODE".
#include "frontends/hushel/hushel_preferences_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace hushel {

ZvPreferencesDialog::ZvPreferencesDialog() : QDialog(nullptr) {
  setupUi();
  const bool relative = QSettings().value(QLatin1String(kStartupModeKey), 0).toInt() == 1;
  (relative ? m_relative : m_absolute)->setChecked(true);
}

void ZvPreferencesDialog::setupUi() {
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("ZvPreferencesDialog"));
  // Title only: no close, minimise or help buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setModal(true);
  m_buttons = new QDialogButtonBox(Qt::Horizontal, this);
  m_buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  m_group = new QGroupBox(this);
  auto* choices = new QVBoxLayout(m_group);
  m_absolute = new QRadioButton(m_group);
  m_relative = new QRadioButton(m_group);
  choices->addWidget(m_absolute);
  choices->addWidget(m_relative);
  auto* column = new QVBoxLayout(this);
  column->addWidget(m_group);
  column->addWidget(m_buttons);
  retranslateUi();
  connect(m_buttons, &QDialogButtonBox::accepted, this, &ZvPreferencesDialog::okClicked);
  connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ZvPreferencesDialog::retranslateUi() {
  setWindowTitle(tr("Preferences"));
  m_group->setTitle(tr("Parameter Settings at Startup"));
  m_absolute->setText(tr("Absolute"));
  m_relative->setText(tr("Relative to Noise Estimate"));
}

void ZvPreferencesDialog::okClicked() {
  QSettings settings;
  settings.setValue(QLatin1String(kStartupModeKey), 0);
  if (m_relative->isChecked())
    settings.setValue(QLatin1String(kStartupModeKey), 1);
  accept();
}

void ZvPreferencesDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::LanguageChange)
    retranslateUi();
}

}  // namespace hushel
