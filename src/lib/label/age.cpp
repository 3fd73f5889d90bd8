// The label's minimum age of a drug (see age.h).
#include "lib/label/age.h"

#include "lib/data/records.h"
#include "lib/text/regex.h"

namespace tivra {

// The match starts at the digits and needs a limit word: "만 12세 미만의 소아" gives "12세 미만의 소아", a bare
// "12세" gives "".
std::string ageClause(std::string_view quote) {
  static const JsRegex re = JsRegex::literal(
      R"(\d+\s*(?:세|개월|주|일)\s*(?:미만|이하|이상)(?:의 영아|의 소아|의 어린이|의 청소년)?)");
  auto m = re.exec(quote);
  return m ? m->u8() : std::string();
}

std::optional<MinAge> minAgeOf(const Drug& drug) {
  // An age limit without months is passed over, and min_age_months decides instead.
  if (drug.age_limit && drug.age_limit->min_months) {
    const auto& lim = *drug.age_limit;
    std::string rule = lim.rule.value_or("");
    // Only these two exact rules block; a missing or different rule becomes "not_est".
    return MinAge{*lim.min_months, rule == "금기" || rule == "허가 연령" ? "contra" : "not_est",
                  ageClause(lim.quote.value_or("")), lim.url};
  }
  if (drug.min_age_months) return MinAge{*drug.min_age_months, "contra", drug.min_age_text.value_or(""), std::nullopt};
  return std::nullopt;
}

}  // namespace tivra
