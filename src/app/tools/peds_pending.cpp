// (temporary) the paediatric sheets before they are drawn.
#include "app/app.h"
#include "app/tools/tools.h"

namespace tivra {
// Gives these tool methods empty bodies. An empty string from pedsSheet, pedsAbx or mine makes
// Tools::screen report no screen, and toggleMine changes nothing.
std::string Tools::pedsSheet() const { return {}; }
std::string Tools::pedsAbx() const { return {}; }
std::string Tools::mine() const { return {}; }
std::string Tools::pedsCopyText() const { return {}; }
std::string Tools::mineCopyText() const { return {}; }
std::string Tools::mineStar(const std::string&) const { return {}; }
void Tools::toggleMine(const std::string&) {}
std::string Tools::weightRow(const WeightRowArgs&) const { return {}; }
}  // namespace tivra
