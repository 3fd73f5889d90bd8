// The combination of a prescription set without numbers: the drugs given together, those given
// instead, those added under a condition and those taken only as needed; and the set for pregnancy
// or lactation.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/data/records.h"

namespace tivra {

struct SetCombination {
  std::vector<std::string> ids, names, alts, addons, prn;
};

// Items default to all the set's items.
SetCombination setCombo(const Set& set, const std::vector<Drug>& drugs,
                        const std::optional<std::vector<SetItem>>& items = std::nullopt);
std::string comboLine(const SetCombination& c);
std::string comboCopyText(const std::string& setName, const SetCombination& c);

// A label that names a condition ("추가", "…하면", "구토 시", "동반" …), 필요시 not counted.
bool isConditional(const std::string& label);
// The drug's Korean name without a trailing " (…)", else the id.
std::string drugNameKo(const std::vector<Drug>& drugs, const std::string& id);

struct SetForCondition {
  Set set;
  std::optional<std::string> note, warn;
};
// condition: "임신", "수유" or none.
SetForCondition setForCondition(const Set& set, const std::optional<std::string>& condition);
// "임신" when pregnant, else "수유" when lactating, else none.
std::optional<std::string> conditionOf(bool pregnant, bool lactating);

}  // namespace tivra
