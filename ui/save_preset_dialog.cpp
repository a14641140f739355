// The save-preset dialog: fixed 400 x 320, modal, title bar only.
#include "ui/save_preset_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Check-box order; the grid puts them two to a row.
const char* const kCategories[6] = {"Architecture and Buildings", "Nature and Landscape", "People and Animals",
                                    "Flowers and Plants",         "Objects and Still Life", "Black and White"};
// Order of the good-for list.
const char* const kGoodFor[6] = {"Nature and Landscape", "People and Animals",     "Architecture and Buildings",
                                 "Flowers and Plants",   "Objects and Still Life", "Black and White"};

QHBoxLayout* rightAligned(QWidget* label, QWidget* field, Qt::Alignment labelAlign = {}) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(label, 0, labelAlign);
  row->addWidget(field);
  return row;
}

}  // namespace

const QStringList& ZvSavePresetDialog::categories() {
  static const QStringList list = [] {
    QStringList l;
    for (const char* c : kCategories)
      l << QString::fromLatin1(c);
    return l;
  }();
  return list;
}

ZvSavePresetDialog::ZvSavePresetDialog() : QDialog(nullptr) {
  setupUi();
}

void ZvSavePresetDialog::setupUi() {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  setFixedSize(400, 320);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  auto* layout = new QVBoxLayout(this);

  m_nameLabel = new QLabel(this);
  m_nameEdit = new QLineEdit(this);
  m_nameEdit->setMaxLength(30);
  m_nameEdit->setFixedWidth(300);
  m_nameEdit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[A-Za-z]{1}[A-Za-z0-9_ ]{0,30}")), m_nameEdit));
  m_nameLabel->setBuddy(m_nameEdit);
  layout->addLayout(rightAligned(m_nameLabel, m_nameEdit));

  m_createdByLabel = new QLabel(this);
  m_createdByEdit = new QLineEdit(this);
  m_createdByEdit->setMaxLength(30);
  m_createdByEdit->setFixedWidth(300);
  layout->addLayout(rightAligned(m_createdByLabel, m_createdByEdit));

  auto* goodForLabel = new QLabel(tr("Good For:"), this);
  m_goodForBox = new QComboBox(this);
  m_goodForBox->setEditable(false);
  m_goodForBox->setFixedWidth(300);
  for (const char* g : kGoodFor)
    m_goodForBox->addItem(tr(g), QString::fromLatin1(g));
  m_goodForBox->setCurrentIndex(0);
  layout->addLayout(rightAligned(goodForLabel, m_goodForBox));

  // The group spans the dialog, so that two columns of check boxes show their captions
  // whole (the fields' 300 pixels hold only one of "Architecture and Buildings").
  auto* group = new QGroupBox(tr("Also Good For"), this);
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setHorizontalSpacing(6);
  QFont small = font();
  small.setPointSize(9);
  for (int i = 0; i < 6; ++i) {
    m_checks[i] = new QCheckBox(tr(kCategories[i]), group);
    m_checks[i]->setFont(small);
    grid->addWidget(m_checks[i], i / 2, i % 2);
  }
  layout->addWidget(group);

  m_descriptionLabel = new QLabel(this);
  m_descriptionEdit = new QTextEdit(this);
  m_descriptionEdit->setFixedSize(300, 50);
  layout->addLayout(rightAligned(m_descriptionLabel, m_descriptionEdit, Qt::AlignTop));

  layout->addStretch();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &ZvSavePresetDialog::okClicked);
  connect(buttons, &QDialogButtonBox::rejected, this, &ZvSavePresetDialog::cancelClicked);

  retranslateUi();
}

void ZvSavePresetDialog::retranslateUi() {
  setWindowTitle(tr("Save Preset"));
  m_nameLabel->setText(tr("Preset Name:"));
  m_createdByLabel->setText(tr("Created By:"));
  m_descriptionLabel->setText(tr("Description:"));
}

QCheckBox* ZvSavePresetDialog::alsoGoodForBox(const QString& category) const {
  const int i = categories().indexOf(category);
  return i >= 0 ? m_checks[i] : nullptr;
}

void ZvSavePresetDialog::cancelClicked() {
  m_cancelled = true;
  reject();
}

void ZvSavePresetDialog::okClicked() {
  m_presetName = m_nameEdit->text();
  m_createdBy = m_createdByEdit->text();
  m_description = m_descriptionEdit->toPlainText();
  m_goodFor = m_goodForBox->currentText();
  QStringList also;
  for (int i = 0; i < 6; ++i) {
    const QString name = QString::fromLatin1(kCategories[i]);
    if (m_checks[i]->isChecked() && name != m_goodFor)
      also << name;
  }
  m_alsoGoodFor = also.join(QStringLiteral(", "));
  accept();
}

PresetEntries ZvSavePresetDialog::presetEntries() const {
  PresetEntries e;
  e.createdBy = m_createdBy;
  e.accountId = m_authorId;
  e.description = m_description;
  e.goodFor = m_goodFor;
  e.alsoGoodFor = m_alsoGoodFor;
  return e;
}

void ZvSavePresetDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    retranslateUi();
  QDialog::changeEvent(event);
}
