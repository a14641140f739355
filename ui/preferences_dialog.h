// The framework's preferences dialog: how the mask map starts out ("INITIAL_TRIMAP")
// and how masks are computed on large images ("COMPUTE_MODE"), kept in the program's
// settings (organisation and application name of the running program).
#pragma once

#include "ui/zv_modal_dialog.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QSettings;

class ZvPreferencesDialog : public ZvModalDialog {
  Q_OBJECT

public:
  static constexpr const char* kInitialTrimapKey = "INITIAL_TRIMAP";
  static constexpr const char* kComputeModeKey = "COMPUTE_MODE";

  ZvPreferencesDialog();

  // "COMPUTE_MODE" is an int, 1 high quality, anything else quick, for this dialog and the
  // masking window alike; a bool that an earlier window wrote ("true") reads as 1.
  static bool storedHighQuality(const QSettings& settings);
  static void storeComputeMode(QSettings& settings, bool highQuality);

  QButtonGroup* initialFillGroup() const { return m_fillGroup; }
  QRadioButton* fillButton(int id) const;
  QRadioButton* quickButton() const { return m_quick; }
  QRadioButton* highQualityButton() const { return m_highQuality; }

public slots:
  void okClicked() override;

protected:
  void retranslateUi() override;

private:
  void loadSettings();

  QGroupBox* m_fillBox = nullptr;
  QGroupBox* m_modeBox = nullptr;
  QButtonGroup* m_fillGroup = nullptr;
  QRadioButton* m_fill[4] = {};
  QRadioButton* m_quick = nullptr;
  QRadioButton* m_highQuality = nullptr;
};
