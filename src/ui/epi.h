// The epinephrine figure's two millilitre lines as HTML (concentration in bold, the arrest warning).
#pragma once
#include <string>

#include "lib/sheet/epi.h"

namespace tivra {

std::string epiLinesHtml(const EpiView& view);

}  // namespace tivra
