// The dialog that asks for the name and descriptive data of a new user preset: name,
// author, main category, further categories and a description. It only collects
// text; the panel checks the name and writes the file.
#pragma once

#include <QString>
#include <QStringList>

#include "ui/zv_preset_entry_dialog.h"

class QCheckBox;
class QComboBox;

class ZvSavePresetDialog : public ZvPresetEntryDialog {
  Q_OBJECT

public:
  ZvSavePresetDialog();

  const QString& authorId() const { return m_authorId; }
  const QString& goodFor() const { return m_goodFor; }
  const QString& alsoGoodFor() const { return m_alsoGoodFor; }
  bool cancelled() const { return m_cancelled; }
  PresetEntries presetEntries() const override;

  QComboBox* goodForBox() const { return m_goodForBox; }
  // The check box of a category (untranslated name), or null.
  QCheckBox* alsoGoodForBox(const QString& category) const;

  // The categories in check-box order (untranslated).
  static const QStringList& categories();

public slots:
  void cancelClicked() override;
  void okClicked() override;

private:
  void setupUi();

  QComboBox* m_goodForBox = nullptr;
  QCheckBox* m_checks[6] = {};

  QString m_authorId;
  QString m_goodFor;
  QString m_alsoGoodFor;
  bool m_cancelled = false;
};
