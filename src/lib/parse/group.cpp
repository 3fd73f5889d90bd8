// Patient group and age tags.
#include "lib/parse/group.h"

#include "lib/text/regex.h"

namespace tivra {

// Places a patient in an age group from the parsed query and reports when a drug's licensed ages
// or a dose entry's population does not suit that patient. A stated age outranks words in the
// query, and words outrank weight. The mismatch checks return a short tag to show, or none when
// nothing conflicts or too little is known.
std::optional<std::string> patientGroup(const ParsedQuery& pq) {
  if (pq.ageMonths) {
    // The bounds are 12 and 18 years in months, so exactly 144 is "teen" and exactly 216 is
    // "adult".
    if (*pq.ageMonths < 144) return "child";
    if (*pq.ageMonths < 216) return "teen";
    return "adult";
  }
  // The single syllable "애" counts only as a separate word, with optional particles, because it
  // also occurs inside other words.
  static const JsRegex child = JsRegex::literal(
      "소아|아이|아기|애기|영아|신생아|유아|어린이|여아|남아|아동|초등학생|유치원|"
      "(?<=^|\\s)(?:우리\\s?)?애(?:가|는|를|한테|이|도)?(?=\\s|$)");
  static const JsRegex adult = JsRegex::literal(
      "성인|어른|임산부|임신부|노인|고령|남성|여성|남자|여자|훈련병|병사|장병|이병|일병|상병|병장|군인|용사");
  std::string_view raw(pq.raw);
  // Child words are tested first, so a query with both "소아" and "성인" is "child".
  if (child.test(raw)) return "child";
  if (adult.test(raw)) return "adult";
  if (pq.weightKg) return *pq.weightKg < 40 ? "child" : "adult";
  return std::nullopt;
}

namespace {
std::string scopeOf(const OptText& population) {
  if (population == "adult" || population == "child") return *population;
  return "all";
}
}  // namespace

std::string ageScope(const Set& s) { return scopeOf(s.population); }
std::string ageScope(const Card& c) { return scopeOf(c.population); }

std::optional<std::string> ageMismatch(const std::optional<std::string>& group, const Drug& d,
                                       std::optional<int> ageMonths) {
  const std::string outside = "허가 연령 밖";
  // A drug with age_limit is judged by it alone; min_age_months is not consulted.
  if (d.age_limit) {
    // With a minimum but no known age nothing is reported, even for the child group. A limit
    // without a minimum excludes just that group.
    if (d.age_limit->min_months) {
      if (ageMonths && *ageMonths < *d.age_limit->min_months) return outside;
      return std::nullopt;
    }
    if (group == "child") return outside;
    return std::nullopt;
  }
  if (d.min_age_months && ageMonths && *ageMonths < *d.min_age_months) return outside;
  return std::nullopt;
}

std::optional<std::string> ageMismatch(const std::optional<std::string>& group, std::string_view scope) {
  if (!group) return std::nullopt;
  if (*group == "child" && scope == "adult") return "성인 기준";
  // Teens are grouped with adults here, and the scope "all" conflicts with no group.
  if ((*group == "teen" || *group == "adult") && scope == "child") return "소아 기준";
  return std::nullopt;
}

}  // namespace tivra
