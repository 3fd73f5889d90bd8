// JSON of preparation lines, renal results and calculation results for the probe.
#include "probe/formula_json.h"

#include "lib/data/json.h"

namespace tivra::probe {

// Takes v as finished JSON and appends it unescaped, so text values must go through str, which
// quotes them. s_ starts as "{", so a size above 1 means a member is already there and a comma is
// due: raw("a", "1") then raw("b", "2") leaves {"a":1,"b":2 and done() adds the closing brace to a
// copy. Keys are not checked for repeats.
JsonObj& JsonObj::raw(const char* key, const std::string& v) {
  if (s_.size() > 1) s_ += ',';
  s_ += json::quote(key) + ":" + v;
  return *this;
}
// Only an absent optional is skipped. A plain std::string argument converts to a present optional,
// so an empty string is still written as "".
JsonObj& JsonObj::str(const char* key, const std::optional<std::string>& v) { return v ? raw(key, json::quote(*v)) : *this; }
// Zero counts as a value and is written; only an absent number leaves the member out.
JsonObj& JsonObj::num(const char* key, const std::optional<double>& v) { return v ? raw(key, json::number(*v)) : *this; }
JsonObj& JsonObj::pair(const char* key, const std::optional<Pair>& v) { return v ? raw(key, pairJson(*v)) : *this; }
JsonObj& JsonObj::flag(const char* key, bool v) { return v ? raw(key, "true") : *this; }
// Unlike str and num, this writes its member even for an empty list, as [], so a reader can rely
// on the key being there.
JsonObj& JsonObj::strs(const char* key, const std::vector<std::string>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + json::quote(v[i]);
  return raw(key, out + "]");
}

// Skipped items leave no gap, so positions can shift: [1, "x", 3] gives two numbers, with 3 at
// index 1.
std::vector<double> numberList(const rapidjson::Value* v) {
  std::vector<double> out;
  if (v && v->IsArray())
    for (auto& x : v->GetArray())
      if (auto n = json::num(&x)) out.push_back(*n);
  return out;
}

// Writes both ends even when they are equal, so a reader always gets a two-item list and never a
// bare number.
std::string pairJson(Pair p) { return "[" + json::number(p.first) + "," + json::number(p.second) + "]"; }

namespace {

std::string mixJson(const Mix& m) {
  return JsonObj().str("id", m.id).str("label", m.label).num("perKgAmount", m.perKgAmount).num("fixedAmount", m.fixedAmount)
      .str("amountUnit", m.amountUnit).num("totalMl", m.totalMl).str("diluent", m.diluent).done();
}

std::string figureJson(const Figure& f) { return JsonObj().num("n", f.n).str("unit", f.unit).done(); }

}  // namespace

// Gathers the whole line in one builder. Nested objects are finished by builders of their own and
// passed in through raw, since str would quote them as text. Optional parts such as energy,
// infusion or dilution are tested before they are dereferenced, and their key is missing when the
// line has none.
std::string prepLineJson(const PrepLine& l) {
  JsonObj o;
  o.str("rowId", l.rowId).str("kind", l.kind).str("route", l.route).str("item", l.item).str("drug", l.drug)
      .str("sNo", l.sNo).str("status", l.status).num("weightKg", l.weightKg).str("weightSource", l.weightSource);
  if (l.product) o.str("product", l.product->id);
  std::vector<std::string> choices;
  // The choices are pointers that are dereferenced without a test, so productChoices must hold no
  // null entry. Only the ids go out, not the products.
  for (auto* p : l.productChoices) choices.push_back(p->id);
  o.strs("productChoices", choices);
  // The rule object is written for every line, while dosingWeight below appears only when the line
  // has one.
  o.raw("rule", JsonObj().num("perKg", l.rule.perKg).num("fixed", l.rule.fixed).str("unit", l.rule.unit)
                    .pair("range", l.rule.range).done());
  o.str("doseUnit", l.doseUnit).num("max", l.max).str("hidden", l.hidden);
  if (l.dosingWeight)
    o.raw("dosingWeight", JsonObj().str("basis", l.dosingWeight->basis).num("kg", l.dosingWeight->kg)
                              .num("bmi", l.dosingWeight->bmi).num("ibw", l.dosingWeight->ibw).done());
  o.num("rawDose", l.rawDose).num("dose", l.dose).num("fluidMl", l.fluidMl);
  if (l.energy)
    o.raw("energy", JsonObj().raw("shocks", "[" + json::number(l.energy->shocks[0]) + "," +
                                                 json::number(l.energy->shocks[1]) + "," +
                                                 json::number(l.energy->shocks[2]) + "]")
                        .flag("sync", l.energy->sync).done());
  if (l.infusion) {
    const PrepInfusion& i = *l.infusion;
    std::string mixes = "[";
    // The comma goes before each mix except the first, so an empty list closes as [] and two mixes
    // give [{...},{...}].
    for (size_t k = 0; k < i.mixes.size(); ++k) mixes += (k ? "," : "") + mixJson(i.mixes[k]);
    o.raw("infusion", JsonObj().raw("mix", mixJson(i.mix)).raw("mixes", mixes + "]").num("drugAmount", i.drugAmount)
                          .num("rawMl", i.rawMl).num("totalMl", i.totalMl).raw("finalConc", figureJson(i.finalConc))
                          .str("unit", i.unit).num("startDose", i.startDose).num("startMlh", i.startMlh)
                          .num("perMlh", i.perMlh).pair("range", i.range).num("max", i.max).pair("rangeMlh", i.rangeMlh)
                          .num("maxMlh", i.maxMlh).done());
  }
  o.num("drawMl", l.drawMl).num("deliverMl", l.deliverMl).num("actualDose", l.actualDose);
  if (l.dilution) {
    const PrepDilution& d = *l.dilution;
    o.raw("dilution", JsonObj().str("mode", d.mode).str("diluent", d.diluent).num("addMl", d.addMl)
                          .num("finalConc", d.finalConc).num("ampCount", double(d.ampCount)).num("portionMl", d.portionMl)
                          .num("stockConc", d.stockConc).num("stockMl", d.stockMl).num("totalMl", d.totalMl).done());
  }
  if (l.dilutionSuggestion) {
    const DilutionSuggestion& s = *l.dilutionSuggestion;
    o.raw("dilutionSuggestion", JsonObj().str("diluent", s.diluent).num("addMl", s.addMl).num("finalConc", s.finalConc)
                                    .num("drawMl", s.drawMl).num("vialMl", s.vialMl).done());
  }
  // The vial count is tested before it is read and turned into a double for num, so a line without
  // one drops the key instead of reading an empty optional.
  o.num("deadSpaceMl", l.deadSpaceMl).flag("splitNostrils", l.splitNostrils).num("perNostrilMl", l.perNostrilMl)
      .num("overMin", l.overMin).num("vials", l.vials ? std::optional<double>(double(*l.vials)) : std::nullopt)
      .num("rateMlh", l.rateMlh).num("syringeMl", l.syringeMl).str("text", l.text);
  if (l.hero) o.raw("hero", figureJson(*l.hero));
  // copyBlocked goes through raw because flag would drop a false value; here false has to be
  // visible to the reader.
  o.strs("flags", l.flags).str("severity", l.severity).raw("copyBlocked", l.copyBlocked ? "true" : "false");
  // Neither value is read from a field: verifyPrepLine and stockMlShown work them out from the
  // line at the moment of writing. verified is written either way, stockMlShown only when true.
  o.raw("verified", verifyPrepLine(l) ? "true" : "false").flag("stockMlShown", stockMlShown(l));
  return o.done();
}

std::string renalJson(const RenalStatus& s, const RenalResult& r) {
  JsonObj st;
  st.flag("entered", s.entered).flag("child", s.child).flag("dialysis", s.dialysis).num("egfr", s.egfr)
      .num("crcl", s.crcl).str("crclNeeds", s.crclNeeds).pair("crclBySex", s.crclBySex);
  // An empty list that is present is written as [], which stays distinct from no list at all.
  if (s.missing) st.strs("missing", *s.missing);
  JsonObj res;
  // criteria goes out as a count, not as the criteria themselves, so three of them are written as
  // 3.
  res.str("drug", r.drug).raw("applies", r.applies ? "true" : "false").str("action", r.action).str("text", r.text)
      .strs("sources", r.sources).raw("criteria", std::to_string(r.criteria.size())).str("quote", r.quote)
      .str("range", r.range).str("need", r.need).str("kind", r.kind).num("value", r.value).flag("dialysis", r.dialysis)
      .flag("mapped", r.mapped).flag("substituted", r.substituted).flag("boundary", r.boundary).flag("near", r.near)
      .pair("crclRange", r.crclRange);
  if (r.badge) res.raw("badge", JsonObj().str("text", r.badge->text).strs("sources", r.badge->sources).done());
  if (r.rx) {
    const RenalRx& x = *r.rx;
    // Both ends are dereferenced, which relies on present() being true only when lo and hi are
    // both set. A range that is not present becomes an empty optional, and pair then leaves its
    // key out.
    auto range = [](const NumRange& n) { return n.present() ? std::optional<Pair>(Pair{*n.lo, *n.hi}) : std::nullopt; };
    res.raw("rx", JsonObj().str("regimen_ref", x.regimenRef).pair("mg_per_dose", range(x.mgPerDose))
                      .pair("times_per_day", range(x.timesPerDay)).pair("interval_h", range(x.intervalH))
                      .num("first_dose", x.firstDose).num("max_mg_per_dose", x.maxMgPerDose)
                      .num("max_mg_per_day", x.maxMgPerDay).num("dose_fraction", x.doseFraction)
                      .num("min_interval_h", x.minIntervalH).num("max_duration_days", x.maxDurationDays).done());
  }
  return JsonObj().raw("status", st.done()).raw("result", res.done()).done();
}

// ok, missing and steps are written for every result, so a reader can test them directly; capped
// shows up only when true, and the optional values only when set.
std::string calcJson(const CalcResult& r) {
  std::string steps = "[";
  for (size_t i = 0; i < r.steps.size(); ++i) {
    const CalcStep& s = r.steps[i];
    steps += (i ? "," : "") + JsonObj().str("label", s.label).str("text", s.text).pair("value", s.value)
                                  .str("unit", s.unit).str("kind", s.kind).done();
  }
  return JsonObj().raw("ok", r.ok ? "true" : "false").strs("missing", r.missing).pair("value", r.value)
      .str("unit", r.unit).raw("steps", steps + "]").flag("capped", r.capped).pair("ml", r.ml)
      .str("blocked", r.blocked).done();
}

}  // namespace tivra::probe
