// Edge-smoothing panel: the record's tables and random settings.
#include "frontends/glemo/glemo_param_panel.h"

namespace glemo {

ParamPanel::ParamPanel(QWidget* parent)
    : ZvTablePanel(params(), sections(), randomSettings(&makeRandomParams), parent) {}

}  // namespace glemo
