// The noise-reduction program's preferences: whether the record handed back to the host
// on OK keeps absolute values or is made relative to the image's noise estimate
// ("STARTUP_MODE" 0 or 1 in the program's settings), so that the next image starts from
// values scaled to its own noise.
#pragma once

#include "ui/zv_modal_dialog.h"

class QGroupBox;
class QRadioButton;

namespace hushel {

inline constexpr const char* kStartupModeKey = "STARTUP_MODE";

class ZvPreferencesDialog : public ZvModalDialog {
  Q_OBJECT

public:
  // Reads "STARTUP_MODE": 1 checks "Relative to Noise Estimate", anything else "Absolute".
  ZvPreferencesDialog();

  QRadioButton* absoluteButton() const { return m_absolute; }
  QRadioButton* relativeButton() const { return m_relative; }
  QGroupBox* groupBox() const { return m_group; }

public slots:
  // Writes 0, then 1 when "Relative to Noise Estimate" is checked, and accepts.
  void okClicked() override;

protected:
  void retranslateUi() override;

private:
  QGroupBox* m_group = nullptr;
  QRadioButton* m_absolute = nullptr;
  QRadioButton* m_relative = nullptr;
};

}  // namespace hushel
