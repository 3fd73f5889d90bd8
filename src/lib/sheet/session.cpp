// The sheet's patient session, home fields <-> query words, and the merge of a query's patient.
#include "lib/sheet/session.h"

#include <cmath>
#include <vector>

#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"

namespace tivra {

namespace {
// A field kept only when it reads as a number above 0 (its first comma read as a point).
OptNum fieldNumber(const std::string& field) {
  // Only the first comma becomes a point: "3,5" gives 3.5, and "1,200" gives 1.2. Zero, negative
  // and infinite values count as an empty field.
  std::string t = jsTrim(field);
  if (auto c = t.find(','); c != std::string::npos) t[c] = '.';
  if (t.empty()) return std::nullopt;
  double n = jsNumber(t);
  if (!std::isfinite(n) || !(n > 0)) return std::nullopt;
  return n;
}
}  // namespace

// Ages in days are cut to whole days, so 3.7 becomes 3. The sex is added only after another part,
// so the button alone leaves the query empty.
std::string homeQuery(const HomeFields& f, std::string_view unit, const OptText& sex) {
  std::vector<std::string> parts;
  if (auto a = fieldNumber(f.age))
    parts.push_back(unit == "일" ? "생후 " + jsString(std::floor(*a)) + "일" : jsString(*a) + std::string(unit));
  if (auto kg = fieldNumber(f.kg)) parts.push_back(jsString(*kg) + "kg");
  if (auto cm = fieldNumber(f.cm)) parts.push_back(jsString(*cm) + "cm");
  if (sex && !parts.empty()) parts.push_back(*sex == "M" ? "남" : "여");
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// Reads back what homeQuery writes. The age units are tried as days, months, then years, and the
// first match sets both age and unit.
HomeFields homeFieldsOf(std::string_view words) {
  static const JsRegex days = JsRegex::literal(R"(생후\s*(\d+(?:\.\d+)?)\s*일)");
  static const JsRegex months = JsRegex::literal(R"((\d+(?:\.\d+)?)\s*개월)");
  static const JsRegex years = JsRegex::literal(R"((\d+(?:\.\d+)?)\s*세)");
  static const JsRegex kg = JsRegex::literal(R"((\d+(?:\.\d+)?)\s*kg)", "i");
  static const JsRegex cm = JsRegex::literal(R"((\d+(?:\.\d+)?)\s*cm)", "i");
  // The sex must be the last word and stand alone, as homeQuery places it; the text is trimmed
  // before matching because of the end anchor.
  static const JsRegex sex = JsRegex::literal(R"((?:^|\s)(남|여)$)");
  HomeFields f;
  std::string w(words);
  if (auto m = days.exec(w)) f.age = m->u8(1), f.unit = "일";
  else if (auto m2 = months.exec(w)) f.age = m2->u8(1), f.unit = "개월";
  else if (auto m3 = years.exec(w)) f.age = m3->u8(1), f.unit = "세";
  if (auto m = kg.exec(w)) f.kg = m->u8(1);
  if (auto m = cm.exec(w)) f.cm = m->u8(1);
  if (auto m = sex.exec(jsTrim(w))) f.sex = m->u8(1) == "남" ? "M" : "F";
  return f;
}

// Age 18 months and 10.5 kg give "18|10.5", and an unknown age gives "|10.5". A change in either
// value therefore ends an earlier confirmation.
std::string patientSig(const SheetPatient& p) {
  if (!p.weightKg) return "";
  return (p.ageMonths ? jsString(*p.ageMonths) : std::string()) + "|" + jsString(*p.weightKg);
}

// The empty test matters: a patient without a weight has the signature "", which would otherwise
// equal the okSig of a fresh session.
bool PatientSession::isConfirmed(const SheetPatient& p) const {
  std::string sig = patientSig(p);
  return !sig.empty() && sig == okSig;
}

void PatientSession::reset() {
  ageUnit = "세";
  sex.reset();
  okSig.clear();
}

// Tests presence, so an age of 0 months counts. A new field must be added here too, or
// mergePatient will ignore a query that holds only that field.
bool RemainingPatient::any() const {
  return ageMonths || ageDays || neonateWord || ageEstimated || weightKg || heightCm || sex || scr || egfr || crcl ||
         dialysis || pregnant || lactating || gestWeeks;
}

RemainingPatient remainingOf(const Patient& p) {
  RemainingPatient r;
  r.ageMonths = p.ageMonths;
  r.ageDays = p.ageDays;
  r.neonateWord = p.neonateWord;
  r.ageEstimated = p.ageEstimated;
  r.weightKg = p.weightKg;
  r.heightCm = p.heightCm;
  r.sex = p.sex;
  r.scr = p.scr;
  r.egfr = p.gfr;
  r.dialysis = p.dialysis;
  r.pregnant = p.pregnant;
  r.gestWeeks = p.gestWeeks;
  r.lactating = p.lactating;
  return r;
}

bool describesPatient(const RemainingPatient& q) {
  return q.weightKg || ((q.ageMonths || q.ageDays || q.neonateWord) && !q.ageEstimated);
}

// A query that describes a patient replaces the stored one entirely, so no old kidney value or
// pregnancy carries over. An empty query changes nothing. Anything else is laid over the stored
// patient: a creatinine alone keeps the stored weight and age.
RemainingPatient mergePatient(const RemainingPatient& stored, const RemainingPatient& q) {
  if (describesPatient(q)) {
    RemainingPatient r = q;
    // Weeks of gestation are kept only together with pregnancy.
    if (!r.pregnant) r.gestWeeks.reset();
    return r;
  }
  if (!q.any()) return stored;
  RemainingPatient r = stored;
  // An age assumed from words fills a gap only; any stored age or weight outranks it.
  if (q.ageEstimated && q.ageMonths && !stored.ageMonths && !stored.ageDays && !stored.neonateWord && !stored.weightKg) {
    r.ageMonths = q.ageMonths;
    r.ageEstimated = true;
  }
  if (q.sex) r.sex = q.sex;
  if (q.heightCm) r.heightCm = q.heightCm;
  if (q.scr) r.scr = q.scr;
  if (q.egfr) r.egfr = q.egfr;
  if (q.crcl) r.crcl = q.crcl;
  // Flags can only be switched on here, since false in a query means not mentioned.
  if (q.dialysis) r.dialysis = true;
  if (q.pregnant) {
    r.pregnant = true;
    if (q.gestWeeks) r.gestWeeks = q.gestWeeks;
  }
  if (q.lactating) r.lactating = true;
  return r;
}

}  // namespace tivra
