// Patient bar tokens, its input record and the remaining patient's expiry clock.
#include "lib/patient/pbar.h"

#include "lib/calc/patient.h"
#include "lib/data/json.h"
#include "lib/text/format.h"

namespace tivra {

// Exactly PATIENT_TTL_MS after the last use already counts as expired.
bool patientExpired(std::optional<double> patientAt, double now) {
  return patientAt && now - *patientAt >= PATIENT_TTL_MS;
}

// Writes present values and true flags in a fixed order, so equal records give equal text, which
// PatientClock::drawn relies on. Example: {"ageMonths":12,"sex":"F"}; an empty record gives {}.
std::string PbarInput::json() const {
  std::string out;
  // An empty out means this is the first key, which opens the brace; later keys start with a
  // comma.
  auto key = [&](const char* k) { out.append(out.empty() ? "{\"" : ",\"").append(k).append("\":"); };
  auto num = [&](const char* k, const OptNum& v) {
    // The comma operator puts both the key and its value under the if.
    if (v) key(k), out += json::number(*v);
  };
  auto flag = [&](const char* k, bool v) {
    if (v) key(k), out += "true";
  };
  auto text = [&](const char* k, const OptText& v) {
    if (v) key(k), out += json::quote(*v);
  };
  num("ageMonths", ageMonths);
  num("ageDays", ageDays);
  flag("neonateWord", neonateWord);
  num("weightKg", weightKg);
  flag("weightEstimated", weightEstimated);
  text("guard", guard);
  num("crcl", crcl);
  num("egfr", egfr);
  num("scr", scr);
  flag("dialysis", dialysis);
  flag("pregnant", pregnant);
  num("gestWeeks", gestWeeks);
  flag("lactating", lactating);
  num("heightCm", heightCm);
  text("sex", sex);
  return out.empty() ? "{}" : out + "}";
}

// Tests the same fields that json() writes, so a new field belongs in both. Optional numbers count
// by presence: a stored 0 is still a value.
bool PbarInput::any() const {
  return ageMonths || ageDays || neonateWord || weightKg || weightEstimated || guard || crcl || egfr || scr || dialysis ||
         pregnant || lactating || gestWeeks || heightCm || sex;
}

// Confirming a red weight lowers it to orange and does not clear the mark. A confirmed orange
// stays orange.
OptText pbarGuard(const SheetPatient& p) {
  if (!p.weightKg || p.weightSource == "추정") return std::nullopt;
  if (p.weightGuard == "red") return p.weightConfirmed ? "orange" : "red";
  if (p.weightGuard == "orange") return "orange";
  return std::nullopt;
}

// Age, height and sex come from the remaining patient as entered, while weight and its guard come
// from the resolved record, since only that one holds an estimate.
PbarInput pbarInputOf(const RemainingPatient& pat, const SheetPatient& resolved, OptNum crcl) {
  PbarInput in;
  if (pat.ageMonths) in.ageMonths = *pat.ageMonths;
  if (pat.ageDays) in.ageDays = *pat.ageDays;
  in.neonateWord = pat.neonateWord;
  in.weightKg = resolved.weightKg;
  in.weightEstimated = resolved.weightKg && resolved.weightSource == "추정";
  in.guard = pbarGuard(resolved);
  // A CrCl stored with the patient wins over the one passed in.
  in.crcl = pat.crcl ? pat.crcl : crcl;
  in.egfr = pat.egfr;
  in.scr = pat.scr;
  in.dialysis = pat.dialysis;
  in.pregnant = pat.pregnant;
  if (pat.gestWeeks) in.gestWeeks = *pat.gestWeeks;
  in.lactating = pat.lactating;
  in.heightCm = pat.heightCm;
  in.sex = pat.sex;
  return in;
}

PbarTokens pbarTokens(const PbarInput& in, bool foldRenal) {
  using format::num;
  PbarTokens t;
  if (in.neonateWord && !in.ageDays) t.shown.push_back({"age", "신생아"});
  else if (in.ageMonths || in.ageDays)
    t.shown.push_back({"age", formatPatientAge(AgeWords{in.ageMonths ? in.ageMonths : OptNum(0), in.ageDays, false})});
  if (in.weightKg) {
    PbarToken w{"weight", num(*in.weightKg) + " kg"};
    if (in.weightEstimated) w.text += " 추정";
    if (in.guard == "red") w.text += " 확인";
    if (!in.weightEstimated) w.flag = in.guard;
    w.estimated = in.weightEstimated;
    t.shown.push_back(w);
  }
  // Only one kidney value is shown: CrCl before eGFR before creatinine. Dialysis is added to it,
  // as in "CrCl 45 · 투석", or stands alone.
  std::string renal;
  if (in.crcl) renal = "CrCl " + num(*in.crcl);
  else if (in.egfr) renal = "eGFR " + num(*in.egfr);
  else if (in.scr) renal = "Cr " + num(*in.scr);
  if (in.dialysis) renal = renal.empty() ? "투석" : renal + " · 투석";
  if (!renal.empty() && !foldRenal) t.shown.push_back({"renal", renal});
  // Pushed before the other hidden tokens, which puts it at their front.
  if (!renal.empty() && foldRenal) t.hidden.push_back({"renal", renal});
  // Weeks of gestation appear only for a patient marked pregnant.
  if (in.pregnant) t.hidden.push_back({"preg", in.gestWeeks ? "임신 " + num(*in.gestWeeks) + "주" : "임신"});
  if (in.lactating) t.hidden.push_back({"lact", "수유"});
  if (in.heightCm) t.hidden.push_back({"height", "키 " + num(*in.heightCm) + " cm"});
  if (in.sex) t.hidden.push_back({"sex", *in.sex == "M" ? "남" : "여"});
  return t;
}

void PatientClock::drawn(const PbarInput& in, double now) {
  std::string s = in.json();
  // Redrawing the same input leaves the clock alone; otherwise each redraw would put off the
  // expiry.
  if (s == sig) return;
  sig = s;
  if (in.any()) patientAt = now;
  else patientAt.reset();
}

void PatientClock::used(double now) {
  // Extends a running clock but does not start one, so use without a patient has no effect.
  if (patientAt) patientAt = now;
}

// An active code only holds the answer back; time keeps counting, so the patient can be due as
// soon as it ends.
bool PatientClock::due(double now, bool codeActive) const { return !codeActive && patientExpired(patientAt, now); }

void PatientClock::clear() {
  patientAt.reset();
  // With the signature empty, the next drawing counts as a change even if its input equals the
  // last one.
  sig.clear();
}

}  // namespace tivra
