// The noise save-preset dialog: seven right-aligned rows over OK and Cancel, 400 x 320,
// modal, title bar only. Its texts belong to the translation context
// "ZvSavePresetDialog", shared with the framework's dialog of that name.
#include "frontends/hushel/hushel_save_preset_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QTextEdit>
#include <QVBoxLayout>

namespace hushel {

namespace {

QString text(const char* source) { return QCoreApplication::translate("ZvSavePresetDialog", source); }

const char* const kIsoValues[] = {"100", "200", "400", "800", "1600", "3200", "6400", "12800"};
const char* const kImageTypes[] = {"RAW",        "sRAW",     "JPEG-Normal", "JPEG-Low Quality", "JPEG-High Quality",
                                   "RAW+JPEG"};
const char* const kOther = "Other, please specify";

QHBoxLayout* rightAligned(QWidget* label, QWidget* field, Qt::Alignment align = {}) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(label, 0, align);
  row->addWidget(field, 0, align);
  return row;
}

QLineEdit* textField(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(30);
  edit->setFixedWidth(300);
  return edit;
}

void clearWhenLast(QComboBox* box, int idx) {
  if (idx == box->count() - 1)
    box->clearEditText();
}

}  // namespace

ZvSavePresetDialog::ZvSavePresetDialog() : QDialog(nullptr) {
  setupUi();
  const QString name = QSettings().value(QStringLiteral("NAME")).toString();
  if (!name.isEmpty())
    m_createdByEdit->setText(name);
}

void ZvSavePresetDialog::setupUi() {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(400, 320);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  layout->setAlignment(Qt::AlignRight);

  m_nameLabel = new QLabel(this);
  m_nameEdit = textField(this);
  // A letter first, then letters, digits, underscores, blanks and hyphens; the edit's
  // limit, not the pattern, bounds the length.
  m_nameEdit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[A-Za-z]{1}[A-Za-z0-9_ -]{0,30}")), m_nameEdit));
  m_nameLabel->setBuddy(m_nameEdit);
  layout->addLayout(rightAligned(m_nameLabel, m_nameEdit));

  auto* typeLabel = new QLabel(text("Preset Type:"), this);
  m_typeBox = new QGroupBox(this);
  m_typeBox->setFixedWidth(300);
  auto* typeRow = new QHBoxLayout(m_typeBox);
  typeRow->setContentsMargins(3, 1, 3, 1);
  m_relative = new QRadioButton(text("Relative to Noise Estimate"), m_typeBox);
  m_relative->setToolTip(text("tbd"));
  m_relative->setChecked(true);
  m_absolute = new QRadioButton(text("Absolute"), m_typeBox);
  typeRow->addWidget(m_relative);
  typeRow->addWidget(m_absolute);
  layout->addLayout(rightAligned(typeLabel, m_typeBox));

  m_createdByLabel = new QLabel(this);
  m_createdByEdit = textField(this);
  m_createdByLabel->setBuddy(m_createdByEdit);
  layout->addLayout(rightAligned(m_createdByLabel, m_createdByEdit));

  auto* cameraLabel = new QLabel(text("Camera:"), this);
  m_cameraEdit = textField(this);
  cameraLabel->setBuddy(m_cameraEdit);
  layout->addLayout(rightAligned(cameraLabel, m_cameraEdit));

  auto* isoLabel = new QLabel(text("ISO:"), this);
  m_isoBox = new QComboBox(this);
  m_isoBox->setEditable(true);
  m_isoBox->setFixedWidth(300);
  for (const char* iso : kIsoValues)
    m_isoBox->addItem(QString::fromLatin1(iso));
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

  m_descriptionLabel = new QLabel(this);
  m_descriptionEdit = new QTextEdit(this);
  m_descriptionEdit->setFixedSize(300, 50);
  m_descriptionLabel->setBuddy(m_descriptionEdit);
  layout->addLayout(rightAligned(m_descriptionLabel, m_descriptionEdit, Qt::AlignTop));

  layout->addStretch();
  m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  layout->addWidget(m_buttons);

  retranslateUi();

  connect(m_buttons, &QDialogButtonBox::accepted, this, &ZvSavePresetDialog::okClicked);
  connect(m_buttons, &QDialogButtonBox::rejected, this, &ZvSavePresetDialog::cancelClicked);
  connect(m_isoBox, &QComboBox::activated, this, &ZvSavePresetDialog::enterISO);
  connect(m_imageTypeBox, &QComboBox::activated, this, &ZvSavePresetDialog::enterImageType);
}

// Only the title and three captions follow a language change; the other texts keep
// the language the dialog was built in.
void ZvSavePresetDialog::retranslateUi() {
  setWindowTitle(text("Save Preset"));
  m_nameLabel->setText(text("Preset Name:"));
  m_createdByLabel->setText(text("Created By:"));
  m_descriptionLabel->setText(text("Description:"));
}

void ZvSavePresetDialog::enterISO(int idx) { clearWhenLast(m_isoBox, idx); }

void ZvSavePresetDialog::enterImageType(int idx) { clearWhenLast(m_imageTypeBox, idx); }

void ZvSavePresetDialog::cancelClicked() { reject(); }

void ZvSavePresetDialog::okClicked() {
  m_presetName = m_nameEdit->text();
  m_createdBy = m_createdByEdit->text();
  m_description = m_descriptionEdit->toPlainText();
  m_imageType = m_imageTypeBox->currentText();
  m_camera = m_cameraEdit->text();
  m_iso = m_isoBox->currentText();
  m_presetType = m_absolute->isChecked() ? kPresetTypeAbsolute : kPresetTypeRelative;
  m_alsoGoodFor.clear();
  accept();
}

PresetEntries ZvSavePresetDialog::presetEntries() const {
  PresetEntries e;
  e.createdBy = m_createdBy;
  e.accountId = m_accountId;
  e.description = m_description;
  e.goodFor = m_imageType;
  e.own.insert(QStringLiteral("CAMERA"), m_camera);
  e.own.insert(QStringLiteral("ISO"), m_iso);
  e.own.insert(QStringLiteral("IMAGETYPE"), m_imageType);
  e.presetType = m_presetType;
  return e;
}

void ZvSavePresetDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    retranslateUi();
  QDialog::changeEvent(event);
}

}  // namespace hushel
