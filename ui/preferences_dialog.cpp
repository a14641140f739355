// Preferences dialog: two groups of radio buttons loaded from and stored into the
// program's settings; Cancel writes nothing.
#include "ui/preferences_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

// Builds the two radio groups, then fills in their texts and the stored choices, which needs the
// widgets to exist already. A fill button's id is at once its index in m_fill and the number
// stored in the settings. The settings are read once at construction and written only in
// okClicked.
ZvPreferencesDialog::ZvPreferencesDialog() {
  setObjectName(QStringLiteral("ZvPreferencesDialog"));

  auto* layout = new QVBoxLayout(this);
  m_fillBox = new QGroupBox(this);
  auto* fillLayout = new QVBoxLayout(m_fillBox);
  m_fillGroup = new QButtonGroup(this);
  m_fillGroup->setExclusive(true);
  for (int id = 0; id < 4; ++id) {
    m_fill[id] = new QRadioButton(m_fillBox);
    fillLayout->addWidget(m_fill[id]);
    m_fillGroup->addButton(m_fill[id], id);
  }
  layout->addWidget(m_fillBox);

  m_modeBox = new QGroupBox(this);
  auto* modeLayout = new QVBoxLayout(m_modeBox);
  // These two buttons join no QButtonGroup; they exclude each other because radio buttons with the
  // same parent do so by default.
  m_quick = new QRadioButton(m_modeBox);
  m_highQuality = new QRadioButton(m_modeBox);
  modeLayout->addWidget(m_quick);
  modeLayout->addWidget(m_highQuality);
  layout->addWidget(m_modeBox);

  layout->addWidget(makeOkCancel());
  // Fixed: the dialog keeps the size of its contents and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  retranslateUi();
  loadSettings();
}

QRadioButton* ZvPreferencesDialog::fillButton(int id) const { return id >= 0 && id < 4 ? m_fill[id] : nullptr; }

void ZvPreferencesDialog::retranslateUi() {
  setWindowTitle(tr("Preferences"));
  m_fillBox->setTitle(tr("Initial Fill"));
  m_fill[0]->setText(tr("Use Input"));
  m_fill[1]->setText(tr("Set to KEEP"));
  m_fill[2]->setText(tr("Set to CUT"));
  m_fill[3]->setText(tr("Set to COMPUTE"));
  m_modeBox->setTitle(tr("Compute Mode (affects only large images)"));
  m_quick->setText(tr("Quick one-pass"));
  m_highQuality->setText(tr("High quality (slow)"));
}

void ZvPreferencesDialog::loadSettings() {
  QSettings settings;
  // With nothing stored the value is 1, which checks "Set to KEEP". A stored 7 matches no id and
  // leaves all four unchecked.
  const int fill = settings.value(QLatin1String(kInitialTrimapKey), 1).toInt();
  // An exclusive group keeps one button checked; lift that to show "none" for values
  // that name no choice.
  m_fillGroup->setExclusive(false);
  for (int id = 0; id < 4; ++id)
    m_fill[id]->setChecked(id == fill);
  m_fillGroup->setExclusive(true);
  (storedHighQuality(settings) ? m_highQuality : m_quick)->setChecked(true);
}

bool ZvPreferencesDialog::storedHighQuality(const QSettings& settings) {
  const QVariant mode = settings.value(QLatin1String(kComputeModeKey), 0);
  bool number = false;
  const int value = mode.toInt(&number);
  // A number, or text that converts to one, is decided here, so 2 means quick. Only text that is
  // no number, such as "true", goes on to the comparison below.
  if (number)
    return value == 1;
  return mode.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void ZvPreferencesDialog::storeComputeMode(QSettings& settings, bool highQuality) {
  settings.setValue(QLatin1String(kComputeModeKey), highQuality ? 1 : 0);
}

void ZvPreferencesDialog::okClicked() {
  QSettings settings;
  // checkedId is -1 while no fill button is checked; that value loads as no choice again.
  settings.setValue(QLatin1String(kInitialTrimapKey), m_fillGroup->checkedId());
  storeComputeMode(settings, m_highQuality->isChecked());
  // The values are flushed to storage before accept ends the dialog, so code that runs after it
  // can read them.
  settings.sync();
  accept();
}
