// Domestic-supply tags of card lines: the mark of an ingredient without a licensed Korean product
// beside the line, its "없으면 →" line once per screen, and the supply lines under a card answer.
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/krsupply/krsupply.h"

namespace tivra::ui {

// The line escaped, with a tag per marked ingredient found in it (titled with its route, else its
// source) and, for each one not yet in `seen`, its alternative line after it (the ingredient then
// joins `seen`). A line that already speaks of supply ("국내 허가품", "없으면 →") stays as written.
std::string ksLineHtml(const std::string& line, const std::vector<SupplyItem>& items, std::set<std::string>& seen);

// The lines closing a card answer: per marked ingredient in the answer's text, its tag and its
// alternative (else its route), with the route in small type when both exist.
std::string supplyAnswerHtml(std::string_view text, const std::vector<SupplyItem>& items);

// Records as explained every ingredient in the text whose mark calls for an alternative line.
void noteExplained(std::string_view text, const std::vector<SupplyItem>& items, std::set<std::string>& seen);

}  // namespace tivra::ui
