// The JPEG-artefact product's parameter panel: the plain table-driven panel, one slider
// per record slot in one section, with the record's random settings.
#pragma once

#include "frontends/koblet/koblet_record.h"
#include "ui/zv_table_panel.h"

namespace koblet {

class ParamPanel : public ZvTablePanel {
  Q_OBJECT

public:
  explicit ParamPanel(QWidget* parent = nullptr);
};

}  // namespace koblet
