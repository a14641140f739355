// The adjustment product's parameter panel: the table-driven panel with its twenty record
// slots in four collapsible sections (Exposure, Details, Color, Noise), and two check boxes
// of its own under the sliders of Details (MODE) and Noise (NM). The main window places
// the panel in its parameter area, answers currentParams() with record(), and wires the
// signals: paramsChanged to the image data's doParamChanged, requestUndoRedo to its
// historyRequest and previewClickRequested to its Preview button.
#pragma once

#include "ui/brivo/brivo_param_map.h"
#include "ui/zv_table_panel.h"

class QCheckBox;

namespace brivo {

class ParamPanel : public ZvTablePanel {
  Q_OBJECT

public:
  explicit ParamPanel(QWidget* parent = nullptr);

  // Every slider and both check boxes from the map, without announcing.
  void updateSliders() override;
  // The map as the adjustment product's parameter map.
  ParamMap paramMap() const;

  QCheckBox* modeCheckBox() const { return m_modeCheck; }
  QCheckBox* hushelCheckBox() const { return m_hushelCheck; }
  ZvHeaderButton* header(Section s) const { return ZvTablePanel::header(int(s)); }
  QFrame* section(Section s) const { return sectionFrame(int(s)); }

public slots:
  void doMODEchkChange(bool checked);
  void doNMchkChange(bool checked);

private:
  // The two check boxes, under the sliders of their sections (the table panel made the
  // sections and sliders).
  void setupParamPanel();
  QCheckBox* addCheckBox(const char* code, void (ParamPanel::*changed)(bool));

  QCheckBox* m_modeCheck = nullptr;
  QCheckBox* m_hushelCheck = nullptr;
};

}  // namespace brivo
