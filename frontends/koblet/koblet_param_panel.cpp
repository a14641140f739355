// JPEG-artefact panel: the record's tables and random settings.
#include "frontends/koblet/koblet_param_panel.h"

namespace koblet {

ParamPanel::ParamPanel(QWidget* parent)
    : ZvTablePanel(params(), sections(), randomSettings(&makeRandomParams), parent) {}

}  // namespace koblet
