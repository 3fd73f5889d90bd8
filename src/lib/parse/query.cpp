// parseQuery: the parser's steps in order; the Patient view of a parsed query; its JSON form.
#include "lib/parse/query.h"

#include "lib/data/json.h"
#include "lib/text/jstrim.h"
#include "lib/text/norm.h"
#include "lib/parse/steps.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

bool isCr(const std::string& name) {
  std::string k = jsLower(name);
  return k == "cr" || k == "크레아티닌";
}

}  // namespace

// The steps share one working text: each stores what it reads in pq and may cut or rewrite that
// part, so the next sees only what is left. Their order matters; rewriteText turns "wt 16" into
// "16kg", the form readPatient looks for.
ParsedQuery parseQuery(std::string_view raw) {
  ParsedQuery pq;
  pq.raw = std::string(raw);
  // Normalising turns full-width digits and letters into the plain ones the patterns expect, and
  // UTF-16 gives the offsets the regex matches use. pq.raw was stored before this, so tests on it
  // see the line as typed.
  parse::U16 q = toU16(jsTrim(nfkc(raw)));
  // Nothing to read in a blank line: the steps (and their regular expressions, compiled at their
  // first use) are not run for the page's start.
  if (q.empty()) return pq;
  parse::rewriteText(q, pq);
  parse::readPatient(q, pq);
  parse::readLabs(q, pq);
  parse::readIntentAndSex(q, pq);
  // Runs last so that the search words come from the text the other steps have left.
  parse::cutTokens(q, pq);
  return pq;
}

// Copies the patient values and leaves out tokens, days, intent and overdose. Of the labs only
// creatinine is carried over, besides the separate gfr field.
Patient patientOf(const ParsedQuery& pq) {
  Patient p;
  p.weightKg = pq.weightKg;
  p.heightCm = pq.heightCm;
  p.ageMonths = pq.ageMonths;
  p.ageDays = pq.ageDays;
  p.neonateWord = pq.neonateWord;
  p.ageEstimated = pq.ageEstimated;
  p.sex = pq.sex;
  p.pregnant = pq.pregnant;
  p.gestWeeks = pq.gestWeeks;
  p.lactating = pq.lactating;
  p.gfr = pq.gfr;
  for (const LabValue& l : pq.labs)
    if (isCr(l.name)) {
      p.scr = l.value;
      // The first creatinine wins: with 1.2 and then 2.0 typed, scr is 1.2.
      break;
    }
  p.dialysis = pq.dialysis;
  return p;
}

Patient parsePatient(std::string_view raw) { return patientOf(parseQuery(raw)); }

// Writes raw and tokens unconditionally, so each later member can start with its own comma. Absent
// values and false flags are left out.
std::string parsedQueryJson(const ParsedQuery& pq) {
  std::string o = "{\"raw\":" + json::quote(pq.raw) + ",\"tokens\":[";
  for (size_t i = 0; i < pq.tokens.size(); ++i) {
    if (i) o += ',';
    o += json::quote(pq.tokens[i]);
  }
  o += "]";
  // These helpers append to o through the captured reference, so the order of the calls below is
  // the order in the output. Keys are written without escaping and must stay plain literals.
  auto num = [&](const char* k, const std::optional<double>& v) {
    if (v) o += std::string(",\"") + k + "\":" + json::number(*v);
  };
  auto integer = [&](const char* k, const std::optional<int>& v) {
    if (v) o += std::string(",\"") + k + "\":" + std::to_string(*v);
  };
  auto flag = [&](const char* k, bool v) {
    if (v) o += std::string(",\"") + k + "\":true";
  };
  auto text = [&](const char* k, const std::optional<std::string>& v) {
    if (v) o += std::string(",\"") + k + "\":" + json::quote(*v);
  };
  num("weightKg", pq.weightKg);
  num("heightCm", pq.heightCm);
  integer("ageMonths", pq.ageMonths);
  integer("ageDays", pq.ageDays);
  flag("neonateWord", pq.neonateWord);
  flag("ageEstimated", pq.ageEstimated);
  text("sex", pq.sex);
  flag("pregnant", pq.pregnant);
  integer("gestWeeks", pq.gestWeeks);
  flag("lactating", pq.lactating);
  flag("dialysis", pq.dialysis);
  integer("days", pq.days);
  integer("elapsedDays", pq.elapsedDays);
  flag("refill", pq.refill);
  if (!pq.labs.empty()) {
    o += ",\"labs\":[";
    for (size_t i = 0; i < pq.labs.size(); ++i) {
      const LabValue& l = pq.labs[i];
      o += std::string(i ? "," : "") + "{\"name\":" + json::quote(l.name) + ",\"value\":" + json::number(l.value);
      if (l.dia) o += ",\"dia\":" + json::number(*l.dia);
      if (l.mmol) o += ",\"mmol\":true";
      o += "}";
    }
    o += "]";
  }
  num("gfr", pq.gfr);
  text("intent", pq.intent);
  if (pq.overdose) {
    o += ",\"overdose\":{";
    // Any of the three members may be missing, so each comma depends on whether something was
    // written before it. An overdose known only from a poison word gives an empty object.
    std::string inner;
    if (pq.overdose->count) inner += "\"count\":" + json::number(*pq.overdose->count);
    if (pq.overdose->unit) inner += std::string(inner.empty() ? "" : ",") + "\"unit\":" + json::quote(*pq.overdose->unit);
    if (pq.overdose->unknown) inner += std::string(inner.empty() ? "" : ",") + "\"unknown\":true";
    o += inner + "}";
  }
  return o + "}";
}

}  // namespace tivra
