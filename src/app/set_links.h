// Pieces the set screen owns and the drug screen borrows: the open button of a set or card that a
// flag or a stop names, and the liquid products of another drug for a child without a liquid.
#pragma once
#include <string>

#include "app/screen_ctx.h"

namespace tivra {

// "kind:id", or a bare id (the set of that id when one exists, else the card): "<name> 열기 ›".
std::string linkButton(const AppData& data, const std::string& link);
// The rows titled "액상 제품" (nothing when the drug has no liquid alternatives for the patient).
std::string liquidAltHtml(const ScreenCtx& c, const std::string& drugId, const RxPatient* patient);

}  // namespace tivra
