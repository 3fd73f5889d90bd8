// The drug-utilisation-review fragments the drug, set, dictionary and product screens share: tag
// chips, the tail of a set item, the DUR panel, combination alerts, and recall badges and facts.
#pragma once
#include <string>
#include <vector>

#include "lib/dur/dur.h"
#include "lib/dur/recall.h"

namespace tivra::ui {

// One chip per tag, red for contraindications and yellow for cautions, filled when hot; `small` for set items.
std::string durTagsHtml(const std::vector<DurTag>& tags, bool small = false);
// The tags that concern this patient (hot ones, and 임부금기 while pregnant): "[DUR] 연령금기 · …".
std::string durTailHtml(const std::vector<DurTag>& tags, bool pregnant);
// The panel titled "DUR": tags, their texts, the contraindicated ingredients and the source line.
std::string durPanelHtml(const std::vector<DurTag>& tags, const std::vector<DurPair>& pairs, const std::string& source);
// One alert line per contraindicated combination inside a set.
std::string setPairAlertHtml(const std::vector<SetPairWarning>& warnings, const std::string& alertIcon);
std::string recallBadgeHtml(const std::vector<RecallRecord>& records);
std::string recallFactHtml(const std::vector<RecallRecord>& records);
// "출처 식품의약품안전처 의약품안전사용서비스(DUR) 품목정보 (S731) · " and the fetch date.
std::string durSource(const std::string& fetched);

}  // namespace tivra::ui
