// The save-preset dialogs' common rows and captions.
#include "ui/zv_preset_entry_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextEdit>

QLineEdit* ZvPresetEntryDialog::textField(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(30);
  edit->setFixedWidth(300);
  return edit;
}

QString ZvPresetEntryDialog::text(const char* source) {
  return QCoreApplication::translate("ZvSavePresetDialog", source);
}

QHBoxLayout* ZvPresetEntryDialog::nameRow(const QString& namePattern) {
  m_nameLabel = new QLabel(this);
  m_nameEdit = textField(this);
  m_nameEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(namePattern), m_nameEdit));
  m_nameLabel->setBuddy(m_nameEdit);
  return rightAligned(m_nameLabel, m_nameEdit);
}

QHBoxLayout* ZvPresetEntryDialog::createdByRow() {
  m_createdByLabel = new QLabel(this);
  m_createdByEdit = textField(this);
  m_createdByLabel->setBuddy(m_createdByEdit);
  return rightAligned(m_createdByLabel, m_createdByEdit);
}

QHBoxLayout* ZvPresetEntryDialog::descriptionRow(Qt::Alignment fieldAlign) {
  m_descriptionLabel = new QLabel(this);
  m_descriptionEdit = new QTextEdit(this);
  m_descriptionEdit->setFixedSize(300, 50);
  m_descriptionLabel->setBuddy(m_descriptionEdit);
  return rightAligned(m_descriptionLabel, m_descriptionEdit, Qt::AlignTop, fieldAlign);
}

void ZvPresetEntryDialog::takeEntries() {
  m_presetName = m_nameEdit->text();
  m_createdBy = m_createdByEdit->text();
  m_description = m_descriptionEdit->toPlainText();
}

PresetEntries ZvPresetEntryDialog::presetEntries() const {
  PresetEntries e;
  e.createdBy = m_createdBy;
  e.description = m_description;
  return e;
}

void ZvPresetEntryDialog::retranslateUi() {
  if (!m_nameLabel || !m_createdByLabel || !m_descriptionLabel)
    return;  // rows not built yet
  setWindowTitle(text("Save Preset"));
  m_nameLabel->setText(text("Preset Name:"));
  m_createdByLabel->setText(text("Created By:"));
  m_descriptionLabel->setText(text("Description:"));
}
