// Edge-smoothing panel: the record's tables and random settings.
#include "frontends/glemo/glemo_param_panel.h"

#include <cstring>

namespace glemo {

ParamPanel::ParamPanel(QWidget* parent)
    : ZvTablePanel(params(), sections(),
                   [](double* values, std::uint32_t seed) {
                     Record r;
                     makeRandomParams(&r, seed);
                     std::memcpy(values, r.values, sizeof r.values);
                   },
                   parent) {}

}  // namespace glemo
