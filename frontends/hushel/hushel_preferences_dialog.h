// The noise-reduction program's preferences: whether the record handed back to the host
// on OK keeps absolute values or is made relative to the image's noise estimate
// ("STARTUP_MODE" 0 or 1 in the program's settings), so that the next image starts from
// values scaled to its own noise.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QGroupBox;
class QRadioButton;

namespace hushel {

inline constexpr const char* kStartupModeKey = "STARTUP_MODE";

class ZvPreferencesDialog : public QDialog {
  Q_OBJECT

public:
  // Reads "STARTUP_MODE": 1 checks "Relative to Noise Estimate", anything else "Absolute".
  ZvPreferencesDialog();

  QRadioButton* absoluteButton() const { return m_absolute; }
  QRadioButton* relativeButton() const { return m_relative; }
  QGroupBox* groupBox() const { return m_group; }
  QDialogButtonBox* buttonBox() const { return m_buttons; }

public slots:
  // Writes 0, then 1 when "Relative to Noise Estimate" is checked, and accepts.
  void okClicked();

protected:
  void changeEvent(QEvent* event) override;

private:
  void setupUi();
  void retranslateUi();

  QDialogButtonBox* m_buttons = nullptr;
  QGroupBox* m_group = nullptr;
  QRadioButton* m_absolute = nullptr;
  QRadioButton* m_relative = nullptr;
};

}  // namespace hushel
