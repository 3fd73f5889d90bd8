// Lab keys, directions and leads.
#include "lib/parse/labs.h"

#include <algorithm>

#include "lib/text/norm.h"
#include "lib/text/regex.h"

namespace tivra {
namespace {

bool in(const std::string& s, std::initializer_list<const char*> list) {
  for (const char* x : list)
    if (s == x) return true;
  return false;
}

bool startsWithAny(const std::string& s, std::initializer_list<const char*> list) {
  for (const char* x : list)
    if (s.rfind(x, 0) == 0) return true;
  return false;
}

// The test is a plain function pointer, so only lambdas without captures can be passed.
bool anyToken(const ParsedQuery& pq, bool (*test)(const std::string&)) {
  return std::any_of(pq.tokens.begin(), pq.tokens.end(), test);
}

bool isBpName(const std::string& lower) { return in(lower, {"혈압", "bp", "sbp"}); }

// Skips a lead that is already listed, so the first place a screen earns is the one it keeps.
// Callers rely on this to set priority simply by adding in order.
void add(std::vector<std::string>& out, const char* lead) {
  if (std::find(out.begin(), out.end(), lead) == out.end()) out.push_back(lead);
}

// Leads for a glucose value. From 70 up to but not including 250 nothing is added; at 250 or more
// a child gets a single card, and every other group gets two, ordered by the words in the query.
void glucoseLeads(std::vector<std::string>& out, const ParsedQuery& pq, const std::optional<std::string>& group,
                  double v) {
  if (v < 70) return add(out, "card:hypoglycemia");
  if (v < 250) return;
  if (group == "child") return add(out, "card:peds_dka");
  // Matching by prefix lets a token with an ending attached still count. The result only decides
  // which of the two cards comes first.
  bool crisis = anyToken(pq, [](const std::string& t) {
    return startsWithAny(t, {"dka", "hhs", "케톤", "산증", "구토", "복통", "의식", "탈수", "호흡"});
  });
  add(out, crisis ? "card:dka" : "card:inpatient_hyperglycemia");
  add(out, crisis ? "card:inpatient_hyperglycemia" : "card:dka");
}

// Leads for a systolic value: below 90 shock, from 180 both pressure cards, from 140 to below 180
// the outpatient set unless the group is a child. Values from 90 to below 140 add nothing.
void bpLeads(std::vector<std::string>& out, const ParsedQuery& pq, const std::optional<std::string>& group,
             double v) {
  static const JsRegex calmRaw = JsRegex::literal("증상 없|두통 없|무증상");
  static const JsRegex wardRaw = JsRegex::literal("병동|입원|콜|무증상|증상 없");
  if (v < 90) return add(out, "card:shock");
  if (v >= 180) {
    // Single words are matched as token prefixes, while phrases holding a space, such as "증상 없",
    // are looked for in the raw line. Either one puts the inpatient card first.
    bool calm = anyToken(pq, [](const std::string& t) { return startsWithAny(t, {"병동", "입원", "콜", "무증상"}); }) ||
                calmRaw.test(std::string_view(pq.raw));
    add(out, calm ? "card:inpatient_htn" : "card:htn_emergency");
    add(out, calm ? "card:htn_emergency" : "card:inpatient_htn");
  } else if (v >= 140 && group != "child") {
    if (wardRaw.test(std::string_view(pq.raw))) add(out, "card:inpatient_htn");
    add(out, "set:pc_hypertension");
  }
}

}  // namespace

// Folds the Korean and Latin spellings of a lab into one key, whatever the letter case: "BST" and
// "혈당" both give "혈당". A name outside these lists, such as "INR", comes back lower-cased.
std::string labKey(std::string_view name) {
  std::string n = jsLower(name);
  if (in(n, {"k", "칼륨", "포타슘"})) return "k";
  if (in(n, {"na", "나트륨"})) return "na";
  if (in(n, {"혈당", "bst"})) return "혈당";
  if (in(n, {"ca", "칼슘"})) return "ca";
  if (in(n, {"mg", "마그네슘"})) return "mg";
  if (in(n, {"체온", "bt"})) return "체온";
  if (in(n, {"hr", "맥박"})) return "hr";
  if (in(n, {"혈압", "sbp", "bp"})) return "bp";
  if (in(n, {"ck", "cpk"})) return "ck";
  if (in(n, {"p", "인", "인산", "phosphate"})) return "p";
  if (in(n, {"젖산", "lactate", "락테이트"})) return "젖산";
  if (n == "ph") return "ph";
  if (in(n, {"삼투압", "osmolality", "osm"})) return "삼투압";
  return n;
}

// Directions exist only for the keys tested here; any other lab, or a value between its two
// limits, gives none. Potassium 5.5 is high, 3.5 is neither and 3.4 is low.
std::optional<std::string> labDir(std::string_view name, double v, bool mmol) {
  std::string k = labKey(name);
  auto dir = [](bool high, bool low) -> std::optional<std::string> {
    if (high) return "high";
    if (low) return "low";
    return std::nullopt;
  };
  // The calcium limits are not applied to a value typed with mmol, so such a value has no
  // direction.
  if (k == "ca") return mmol ? std::nullopt : dir(v >= 12, v < 8.5);
  // The two ends differ: exactly 40 is not high, but exactly 35 is low.
  if (k == "체온") return dir(v > 40, v <= 35);
  if (k == "k") return dir(v >= 5.5, v < 3.5);
  if (k == "na") return dir(false, v < 135);
  if (k == "혈당") return dir(v >= 250, v < 70);
  if (k == "mg") return dir(false, v < 1.8);
  if (k == "hr") return dir(v >= 150, v < 50);
  if (k == "bp") return dir(v >= 180, v < 90);
  return std::nullopt;
}

bool severePregnancyBp(const ParsedQuery& pq) {
  static const JsRegex notPregnant = JsRegex::literal("임신\\s*계획|가임기|비임신");
  // An unknown week count does not rule the test out; a known one below 20 does.
  if (!pq.pregnant || (pq.gestWeeks && *pq.gestWeeks < PREG_MIN_WEEKS)) return false;
  // The pregnancy flag is set by the bare word "임신", which also occurs in phrases about planning a
  // pregnancy or not being pregnant, so those are excluded here.
  if (notPregnant.test(std::string_view(pq.raw))) return false;
  for (const LabValue& l : pq.labs) {
    std::string n = jsLower(l.name);
    if (!isBpName(n) && n != "dbp") continue;
    // Either limit is enough: 150/112 qualifies by its diastolic part alone. The value of a "dbp"
    // entry is not held against the systolic limit.
    if ((n != "dbp" && l.value >= PREG_SEVERE_SBP) || (l.dia && *l.dia >= PREG_SEVERE_DBP)) return true;
  }
  return false;
}

// Needs both a mention of blood pressure medicine in the raw line and at least one systolic value
// below 140; exactly 140 does not count.
bool lowBpAntihypertensive(const ParsedQuery& pq) {
  static const JsRegex asks = JsRegex::literal("고?혈\\s*압\\s*약|강압제|항고혈압");
  if (!asks.test(std::string_view(pq.raw))) return false;
  return std::any_of(pq.labs.begin(), pq.labs.end(),
                     [](const LabValue& l) { return isBpName(jsLower(l.name)) && l.value < HTN_ROUTE_SBP; });
}

// One sodium value of 135 or more is enough, even beside a lower one. Without a sodium lab the
// answer is false.
bool naNotLow(const ParsedQuery& pq) {
  return std::any_of(pq.labs.begin(), pq.labs.end(), [](const LabValue& l) {
    return labKey(l.name) == "na" && labDir(l.name, l.value, l.mmol) != "low";
  });
}

// Walks the labs in their stored order, so earlier labs lead. Severe pregnancy pressure goes in
// before the loop to stay on top: with 165/100 at 30 weeks and an adult group, the result is
// eclampsia, htn_emergency, then pc_hypertension from bpLeads.
std::vector<std::string> labLeads(const ParsedQuery& pq, const std::optional<std::string>& group) {
  std::vector<std::string> out;
  if (severePregnancyBp(pq)) {
    add(out, "card:eclampsia");
    add(out, "card:htn_emergency");
  }
  for (const LabValue& l : pq.labs) {
    std::string n = jsLower(l.name);
    double v = l.value;
    if (in(n, {"k", "칼륨", "포타슘"})) {
      // Any potassium value beside one of these exact tokens puts the dka card ahead of the
      // potassium card, even when potassium itself is normal.
      if (anyToken(pq, [](const std::string& t) { return in(t, {"dka", "hhs", "케톤산증", "당뇨병케톤산증", "고삼투압"}); }))
        add(out, "card:dka");
      if (v >= 5.5) add(out, "card:hyperkalemia");
      else if (v < 3.5) add(out, "card:hypokalemia");
    } else if (in(n, {"na", "나트륨"})) {
      if (v < 135) add(out, "card:hyponatremia");
    } else if (in(n, {"혈당", "bst"})) {
      glucoseLeads(out, pq, group, v);
    } else if (in(n, {"hr", "맥박"})) {
      if (v < 50) add(out, "card:bradycardia");
      else if (v >= 150)
        for (const char* c : {"card:tachy_unstable", "card:tachy_svt", "card:tachy_wide", "card:tachy_af_rvr"}) add(out, c);
    } else if (in(n, {"mg", "마그네슘"})) {
      if (v < 1.8) add(out, "card:lyte_mg_ca_phos");
    } else if (n == "inr") {
      if (v >= 1.3) add(out, "card:anticoag_reversal");
    } else if (in(n, {"ca", "칼슘"})) {
      // Going through labDir keeps the mmol exception in one place, so a calcium value typed with
      // mmol adds no lead.
      auto d = labDir(l.name, v, l.mmol);
      if (d == "low") add(out, "card:lyte_mg_ca_phos");
      else if (d == "high") add(out, "card:hypercalcemia");
    } else if (in(n, {"체온", "bt"})) {
      // Only a low temperature leads to a screen; a high one adds nothing here.
      if (labDir(l.name, v, l.mmol) == "low") add(out, "card:hypothermia");
    } else if (isBpName(n)) {
      bpLeads(out, pq, group, v);
    }
  }
  return out;
}

}  // namespace tivra
