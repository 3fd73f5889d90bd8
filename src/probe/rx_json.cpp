// The rx verb's JSON (see rx_json.h).
#include "probe/rx_json.h"

#include "lib/data/json.h"
#include "probe/dose_json.h"

namespace tivra::probe {
namespace {

// Turns a prescription result into nested JSON text by plain string building. Obj gathers one
// object's members through chained calls and list joins one array. rxResultJson walks the result
// and hands its lines to rxLineJson, which uses renalJson and stepJson for the nested parts. A
// value given to raw must already be valid JSON, while text quotes its value first and opt leaves
// the key out when there is no value.
struct Obj {
  std::string s = "{";
  Obj& raw(const char* k, const std::string& v) {
    // The string starts as "{", so a size above 1 means a member is already there and a comma must
    // come before the next.
    if (s.size() > 1) s += ",";
    s += json::quote(k) + ":" + v;
    return *this;
  }
  Obj& text(const char* k, const std::string& v) { return raw(k, json::quote(v)); }
  Obj& opt(const char* k, const std::optional<std::string>& v) {
    if (v) text(k, *v);
    return *this;
  }
  Obj& flag(const char* k, bool v) { return raw(k, v ? "true" : "false"); }
  // The brace goes on the returned copy, so s itself stays open.
  std::string done() { return s + "}"; }
};

// f must return finished JSON as a std::string, because items are joined without quoting. An empty
// vector gives "[]".
template <class T, class F>
std::string list(const std::vector<T>& v, F f) {
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + f(v[i]);
  return s + "]";
}

std::string renalJson(const RenalResult& r) {
  Obj o;
  o.flag("applies", r.applies).text("action", r.action).text("text", r.text).opt("range", r.range).opt("need", r.need);
  o.opt("kind", r.kind).flag("dialysis", r.dialysis).flag("substituted", r.substituted);
  if (r.value) o.raw("value", json::number(*r.value));
  return o.done();
}

std::string stepJson(const CalcStep& s) {
  Obj o;
  o.text("label", s.label).text("text", s.text).raw("value", pairJson(s.value)).text("unit", s.unit).opt("kind", s.kind);
  return o.done();
}

}  // namespace

std::string rxLineJson(const RxLine& l) {
  Obj o;
  // A blocked line ends here with its reason and, if set, the renal result. Readers must not
  // expect drug, amount or steps in it.
  if (l.blocked) {
    o.text("blocked", *l.blocked);
    if (l.renal) o.raw("renal", renalJson(*l.renal));
    return o.done();
  }
  o.text("drugId", l.drugId).text("drug", l.drug).text("product", l.product).opt("strength", l.strength);
  o.text("route", l.route).text("givenRoute", l.givenRoute).text("amount", l.amount).opt("amountBare", l.amountBare).opt("mg", l.mg).opt("range", l.range);
  o.text("freq", l.freq).opt("days", l.days).opt("timing", l.timing).flag("optional", l.optional).opt("context", l.context);
  o.text("basis", l.basis).opt("note", l.note).opt("intl", l.intl).opt("prep", l.prep);
  if (l.renal) o.raw("renal", renalJson(*l.renal));
  o.opt("renalUnapplied", l.renalUnapplied).opt("renalUsual", l.renalUsual);
  if (l.first) o.raw("first", Obj().text("amount", l.first->amount).opt("mg", l.first->mg).done());
  o.opt("then", l.then);
  if (l.noLiquid) o.raw("noLiquid", Obj().text("name", l.noLiquid->name).text("amount", l.noLiquid->amount).done());
  if (l.dose) {
    Obj d;
    d.raw("mg", pairJson(l.dose->mg)).flag("capped", l.dose->capped).raw("perKg", pairJson(l.dose->perKg));
    // Unlike the members written by opt, max keeps its key and becomes null when it is not set.
    d.raw("max", l.dose->max ? json::number(*l.dose->max) : "null").text("regimen", l.dose->regimen);
    o.raw("dose", d.done());
  }
  if (l.epi) o.raw("epi", Obj().text("kind", l.epi->kind).raw("mg", json::number(l.epi->mg)).done());
  o.raw("steps", list(l.steps, stepJson));
  return o.done();
}

// The text must end in the object's closing brace and hold at least one member, because the rx
// verb cuts that brace off and appends further members after a comma.
std::string rxResultJson(const RxResult& r) {
  Obj o;
  o.text("patient", r.patient).raw("lines", list(r.lines, rxLineJson));
  o.raw("alternatives", list(r.alternatives, [](const RxAlternative& a) {
    return Obj().text("group", a.group).flag("addon", a.addon).raw("line", rxLineJson(a.line)).done();
  }));
  o.raw("omitted", list(r.omitted, [](const RxOmitted& m) { return Obj().text("name", m.name).text("reason", m.reason).done(); }));
  o.raw("renalStops", list(r.renalStops, [](const RxRenalStop& s) {
    return Obj().text("name", s.name).raw("renal", renalJson(s.renal)).done();
  }));
  o.text("sentence", r.sentence).text("join", r.join).text("copyText", r.copyText);
  o.opt("needInput", r.needInput);
  // A present but empty list is written as [], while an absent one leaves the key out.
  if (r.missing) o.raw("missing", list(*r.missing, [](const std::string& s) { return json::quote(s); }));
  o.opt("stop", r.stop).opt("stopLink", r.stopLink);
  return o.done();
}

}  // namespace tivra::probe
