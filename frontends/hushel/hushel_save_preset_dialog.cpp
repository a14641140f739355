// The noise save-preset dialog: seven right-aligned rows over OK and Cancel, 400 x 320,
// modal, title bar only. Its texts belong to the translation context
// "ZvSavePresetDialog", shared with the framework's dialog of that name.
#include "frontends/hushel/hushel_save_preset_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace hushel {

namespace {

// These are shown as they stand, while the image types below pass through text() for translation.
const char* const kIsoValues[] = {"100", "200", "400", "800", "1600", "3200", "6400", "12800"};
const char* const kImageTypes[] = {"RAW",        "sRAW",     "JPEG-Normal", "JPEG-Low Quality", "JPEG-High Quality",
                                   "RAW+JPEG"};
// Must be added as the last item of each box, because clearWhenLast knows it by position and not
// by its text.
const char* const kOther = "Other, please specify";

// Empties the edit line so that the prompt itself does not end up as the value. Other choices keep
// their text.
void clearWhenLast(QComboBox* box, int idx) {
  if (idx == box->count() - 1)
    box->clearEditText();
}

}  // namespace

// setupUi() has to run first, since it creates the Created By field that the stored name is put
// into.
ZvSavePresetDialog::ZvSavePresetDialog() {
  setupUi();
  const QString name = QSettings().value(QStringLiteral("NAME")).toString();
  if (!name.isEmpty())
    createdByEdit()->setText(name);
}

void ZvSavePresetDialog::setupUi() {
  resize(400, 320);

  auto* layout = new QVBoxLayout(this);
  layout->setAlignment(Qt::AlignRight);
  // A letter first, then letters, digits, underscores, blanks and hyphens; the edit's
  // limit, not the pattern, bounds the length.
  layout->addLayout(nameRow(QStringLiteral("[A-Za-z]{1}[A-Za-z0-9_ -]{0,30}")));

  auto* typeLabel = new QLabel(text("Preset Type:"), this);
  m_typeBox = new QGroupBox(this);
  m_typeBox->setFixedWidth(300);
  auto* typeRow = new QHBoxLayout(m_typeBox);
  typeRow->setContentsMargins(3, 1, 3, 1);
  m_relative = new QRadioButton(text("Relative to Noise Estimate"), m_typeBox);
  m_relative->setToolTip(text("tbd"));
  // The dialog opens on relative although m_presetType starts as absolute; the field follows the
  // buttons only in okClicked(). Both buttons share m_typeBox as parent, so checking one unchecks
  // the other.
  m_relative->setChecked(true);
  m_absolute = new QRadioButton(text("Absolute"), m_typeBox);
  typeRow->addWidget(m_relative);
  typeRow->addWidget(m_absolute);
  layout->addLayout(rightAligned(typeLabel, m_typeBox));

  layout->addLayout(createdByRow());

  auto* cameraLabel = new QLabel(text("Camera:"), this);
  m_cameraEdit = textField(this);
  cameraLabel->setBuddy(m_cameraEdit);
  layout->addLayout(rightAligned(cameraLabel, m_cameraEdit));

  auto* isoLabel = new QLabel(text("ISO:"), this);
  m_isoBox = new QComboBox(this);
  // Editable, so a value outside the list can be typed. okClicked() reads the current text rather
  // than the index, and typed and chosen values are therefore taken alike.
  m_isoBox->setEditable(true);
  m_isoBox->setFixedWidth(300);
  for (const char* iso : kIsoValues)
    m_isoBox->addItem(QString::fromLatin1(iso));
  // Appended after the loop so that it stays last however many values the array holds.
  m_isoBox->addItem(text(kOther));
  isoLabel->setBuddy(m_isoBox);
  layout->addLayout(rightAligned(isoLabel, m_isoBox));

  auto* imageTypeLabel = new QLabel(text("Image Type:"), this);
  m_imageTypeBox = new QComboBox(this);
  m_imageTypeBox->setEditable(true);
  m_imageTypeBox->setFixedWidth(300);
  for (const char* type : kImageTypes)
    m_imageTypeBox->addItem(text(type));
  m_imageTypeBox->addItem(text(kOther));
  imageTypeLabel->setBuddy(m_imageTypeBox);
  layout->addLayout(rightAligned(imageTypeLabel, m_imageTypeBox));

  layout->addLayout(descriptionRow(Qt::AlignTop));

  layout->addStretch();
  layout->addWidget(makeOkCancel());

  retranslateUi();

  // The activated signal comes only from a choice by the user, not from changes made in code, so
  // filling or presetting a box does not clear its text. It also comes when the same item is
  // chosen again.
  connect(m_isoBox, &QComboBox::activated, this, &ZvSavePresetDialog::enterISO);
  connect(m_imageTypeBox, &QComboBox::activated, this, &ZvSavePresetDialog::enterImageType);
}

void ZvSavePresetDialog::enterISO(int idx) { clearWhenLast(m_isoBox, idx); }

void ZvSavePresetDialog::enterImageType(int idx) { clearWhenLast(m_imageTypeBox, idx); }

// Copies the controls into the members before accept() ends the dialog, because presetEntries()
// and the accessors read the members and not the controls. If the dialog is cancelled, the members
// keep their initial values.
void ZvSavePresetDialog::okClicked() {
  takeEntries();
  m_imageType = m_imageTypeBox->currentText();
  m_camera = m_cameraEdit->text();
  m_iso = m_isoBox->currentText();
  // Only the absolute button is asked; anything else counts as relative.
  m_presetType = m_absolute->isChecked() ? kPresetTypeAbsolute : kPresetTypeRelative;
  m_alsoGoodFor.clear();
  accept();
}

// Adds this dialog's fields to the entries the base class gathers. Call it after OK, as it does
// not look at the controls itself. The keys inserted here are the ones the preset schema lists as
// its own attributes and the information pane looks up, so a renamed key has to change in all
// three places.
PresetEntries ZvSavePresetDialog::presetEntries() const {
  PresetEntries e = ZvPresetEntryDialog::presetEntries();
  e.accountId = m_accountId;
  e.goodFor = m_imageType;
  e.own.insert(QStringLiteral("CAMERA"), m_camera);
  e.own.insert(QStringLiteral("ISO"), m_iso);
  e.own.insert(QStringLiteral("IMAGETYPE"), m_imageType);
  e.presetType = m_presetType;
  return e;
}

}  // namespace hushel
