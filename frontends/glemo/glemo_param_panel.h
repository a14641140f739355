// The edge-smoothing product's parameter panel: the table-driven panel with the record's
// sliders in three collapsible sections (Clean, Edges, Texture) and the product's random
// settings.
#pragma once

#include "frontends/glemo/glemo_record.h"
#include "ui/zv_table_panel.h"

namespace glemo {

class ParamPanel : public ZvTablePanel {
  Q_OBJECT

public:
  explicit ParamPanel(QWidget* parent = nullptr);

  ZvHeaderButton* header(Section s) const { return ZvTablePanel::header(int(s)); }
};

}  // namespace glemo
