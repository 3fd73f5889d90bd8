// The sheet view: routing a query, the patient, and drawing the situation list, a sheet, a drug's
// rows or the order calculator with the clock around it.
#include "app/sheet/v2view.h"

#include <algorithm>

#include "lib/data/json.h"
#include "lib/rx/words.h"
#include "lib/text/jstrim.h"
#include "ui/html.h"
#include "ui/sheet/sheet.h"

namespace tivra {

namespace P = protocol;
using ui::esc;

namespace {
V2Picks readPicks(Storage& s, const char* key) { return readV2Picks(s.get(key)); }

// Tests for presence, not for a value: an age alone is enough, and so is a weight alone.
bool known(const SheetPatient& p) { return p.weightKg || p.ageMonths; }
}  // namespace

// growth_ points into data and session_ is a reference, so both must outlive the view. Rows that
// are not shown are dropped here once, so routing, drawing and clicks all work on the same
// filtered rows_.
V2View::V2View(const V2Data& data, V2Host host, Env env, PatientSession& session)
    : host_(std::move(host)), env_(env), session_(session) {
  for (const Row* r : data.rows())
    if (r->shown()) rows_.push_back(r);
  products_ = data.productMap();
  growth_ = data.growth ? &*data.growth : nullptr;
  picked_ = readPicks(env_.storage, V2_PROD_KEY);
  mixes_ = readPicks(env_.storage, V2_MIX_KEY);
  // The lambdas capture this. The view can be neither copied nor moved, because its destructor is
  // declared and code_ is a unique_ptr, so the pointer holds for as long as code_ does.
  CodeHost ch;
  ch.copy = [this](const std::string& text, const std::string& msg) { host_.copy(text, msg, nullptr); };
  ch.toast = [this](const std::string& msg) { host_.toast(msg); };
  ch.open = [this](const std::string& q) { host_.setQuery(q); };
  ch.redraw = [this] { redraw(); };
  ch.part = [this](const std::string& id, const std::string& html) { host_.part(id, html); };
  ch.setClass = [this](const std::string& id, const std::string& cls, bool on) { host_.setClass(id, cls, on); };
  ch.effect = [this](P::Effect e) { host_.effect(std::move(e)); };
  ch.markActive = [this](bool on) { host_.markActive(on); };
  code_ = std::make_unique<CodeHelper>(std::move(ch), env_);
}

V2View::~V2View() = default;

// Tells the host whether a clock is active before resume() acts on it.
void V2View::started() {
  host_.markActive(code_->active());
  code_->resume();
}

// ---- Routing -------------------------------------------------------------------------------------

std::string V2View::withPatient(const std::string& q) const {
  std::string t = jsTrim(q);
  // The early returns hand q back untrimmed; only a query that gets patient words added is
  // trimmed.
  if (t.empty() || !host_.patientWords) return q;
  std::string words = host_.patientWords();
  if (words.empty()) return q;
  TextPatient pt = parsePatientWords(t).pt;
  // A patient typed in the query wins over the host's words. With "3세 14kg" from the host, "에피"
  // becomes "에피 3세 14kg", while "에피 20kg" stays as typed. An age in days or a newborn word counts
  // as a patient too.
  if (pt.weightKg || pt.ageMonths || pt.ageDays || pt.neonateWord) return q;
  return t + " " + words;
}

// The hook is copied over only when the host has one; otherwise RouteOptions keeps its own
// default.
static RouteOptions routeOptions(const V2Host& host) {
  RouteOptions o;
  if (host.legacyDrug) o.legacyDrug = host.legacyDrug;
  return o;
}

bool V2View::claims(const std::string& q) const {
  auto r = route2(withPatient(q), rows_, products_, routeOptions(host_));
  return r && r->kind != "score";
}

// Stricter than claims(): a situation without a single shown row is refused as well. The test
// mirrors the one in handleQuery(), so for the same state both give the same answer; change them
// together.
bool V2View::takes(const std::string& q) const {
  auto r = route2(withPatient(q), rows_, products_, routeOptions(host_));
  if (!r || r->kind == "score") return false;
  // rowsOf gets no patient here. A sheet whose rows exist but do not fit this patient is still
  // taken, and drawSheet() then explains why it is empty.
  return !(r->kind == "sheet" && rowsOf(*r->situation, rows_).empty());
}

std::optional<std::string> V2View::shortQuery(const std::string& q) const {
  return shortSituationQuery(q, rows_, products_);
}

// Confirmation is looked up on the resolved patient, the same form that the confirm button stores,
// so it comes after resolvePatient.
SheetPatient V2View::patientOf(const TextPatient& pt) const {
  SheetPatient p = resolvePatient(inputOf(pt), growth_);
  p.weightConfirmed = session_.isConfirmed(p);
  return p;
}

// A stored pick wins for any patient. Without one, an adult gets the first mixture whose label
// contains "성인"; nullopt leaves the choice to the line builder.
OptText V2View::mixFor(const Row& row, const SheetPatient& p) const {
  if (auto it = mixes_.find(row.id); it != mixes_.end()) return it->second;
  if (p.adult && row.infusion && !row.infusion->altMixes.empty()) {
    // The row's main mixture goes in first, so it wins when an alternative is labelled for adults
    // as well.
    std::vector<const Mix*> all;
    if (row.infusion->mix) all.push_back(&*row.infusion->mix);
    for (const Mix& m : row.infusion->altMixes) all.push_back(&m);
    for (const Mix* m : all)
      if (m->label.find("성인") != std::string::npos) return m->id;
  }
  return std::nullopt;
}

PrepOptions V2View::optionsFor(const Row& row, const SheetPatient& p) const {
  PrepOptions o;
  // A pick under the row's own id goes before one under the key from v2ProdKey. The product
  // buttons write the second kind and erase the first.
  if (auto it = picked_.find(row.id); it != picked_.end()) o.productId = it->second;
  else if (auto g = picked_.find(v2ProdKey(row)); g != picked_.end()) o.productId = g->second;
  o.mixId = mixFor(row, p);
  // The settings are asked for on each call, so a change in them shows at the next drawing without
  // rebuilding the view.
  if (host_.hospital) {
    HospitalSettings h = host_.hospital();
    o.hospitalProducts = h.products;
    o.deadSpaceMl = h.deadSpaceMl;
    o.defibSteps = h.defibSteps;
  }
  return o;
}

PrepLine V2View::lineOf(const Row& row, const SheetPatient& p, const std::optional<PrepOrder>& order) const {
  PrepOptions o = optionsFor(row, p);
  o.order = order;
  return buildPrepLine(row, prepPatientOf(p), products_, o);
}

// ---- Drawing -------------------------------------------------------------------------------------

bool V2View::handleQuery(const std::string& q) {
  // Queries sent while a home field is being typed in must not fold the patient form; any other
  // non-empty query does.
  if (!jsTrim(q).empty() && !homeBusy_) ptOpen_ = false;
  route_ = route2(withPatient(q), rows_, products_, routeOptions(host_));
  lastQ_ = jsTrim(q);
  // The draw methods append to shown_ and fill ctx_ only when they have lines. Without this
  // clearing, a redraw would double the lines and a message screen would keep the previous sheet's
  // context.
  ctx_.reset();
  shown_.clear();
  code_->screenChanged();
  bool sheetless = route_ && route_->kind == "sheet" && rowsOf(*route_->situation, rows_).empty();
  // The query is not for this view, so nothing is drawn and the caller gets false. Forgetting
  // lastCounted_ lets the same situation be counted again on its next visit.
  if (!route_ || route_->kind == "score" || sheetless) {
    sheetOnScreen_ = false;
    lastCounted_.clear();
    closeRowSheet();
    code_->sync();
    return false;
  }
  SheetPatient p = patientOf(route_->pt);
  // Kept beyond this drawing: confirming, going back, keeping the mixtures and opening another
  // situation all start from this patient. A refused query leaves it as it was.
  lastPt_ = route_->pt;
  Drawn d;
  if (route_->kind == "list") d = drawList(p);
  else if (route_->kind == "sheet") d = drawSheet(*route_->situation, p);
  else if (route_->kind == "drug") d = drawDrug(p);
  else d = drawOrder(p);
  if (route_->kind != "sheet") lastCounted_.clear();
  host_.draw(d.html, false);
  sheetOnScreen_ = true;
  // The open row sheet follows its index, not its row. With index 4 open, a redraw that leaves
  // three lines closes it; with five or more it shows whatever line is now at 4.
  if (rs_ >= 0) {
    if (rs_ < static_cast<int>(shown_.size())) drawRowSheet();
    else closeRowSheet();
  }
  code_->sync();
  return true;
}

// Does no more than sync the clock when no sheet or context is left, so homeHtml() can call it on
// each drawing. lastPt_ and lastCounted_ survive, unlike in resetView().
void V2View::offScreen() {
  if (!sheetOnScreen_ && !ctx_) return code_->sync();
  sheetOnScreen_ = false;
  ctx_.reset();
  shown_.clear();
  closeRowSheet();
  closeBig();
  code_->screenChanged();
  code_->sync();
}

// Runs the whole last query again instead of patching lines, so new picks and a confirmed weight
// reach each line, the notes and the clock context together.
void V2View::redraw() {
  if (sheetOnScreen_) handleQuery(lastQ_);
  else code_->sync();
}

std::string V2View::growthNote(const SheetPatient& p) const {
  std::string pt = ui::patientText(p);
  if (p.weightGuard == "orange") return "<p class=\"v2-pill orange v2-growth\">" + esc(pt + " — 성장도표 P3–P97 밖, 체중 확인") + "</p>";
  // The red bar stays until this patient is confirmed; after that the method returns an empty
  // text. Its button is answered in clickSheet() under v2Confirm.
  if (p.weightGuard == "red" && !p.weightConfirmed) {
    // Two causes lead to red: a weight above IMPLAUSIBLE_KG, or one that is far off for the age.
    // The first is tested by itself so that the text names the right one.
    std::string reason = p.weightKg && *p.weightKg > IMPLAUSIBLE_KG ? "체중이 150 kg 를 넘습니다" : "나이에 비해 체중이 너무 벗어납니다";
    return "<div class=\"v2-redbar\" role=\"alert\">" + esc(pt + " — " + reason + ". 숫자를 숨겼습니다.") +
           " <button type=\"button\" class=\"btn sm\" data-v2-confirm>체중 맞음</button></div>";
  }
  return "";
}

std::string V2View::noFitText(const SheetPatient& p, const SheetRows& rows) const {
  // A weight counts as a cause only when its source is "실측". With an age and a weight from another
  // source, the message blames the age alone.
  bool age = p.ageMonths.has_value(), weight = p.weightKg.has_value() && p.weightSource == "실측";
  std::string which = age && weight ? "이 나이 · 체중" : age ? "이 나이" : "이 체중";
  std::string t = which + "에 맞는 줄이 없습니다";
  // Item names are listed once each, in row order, so two rows of one drug give one name. The
  // callers pass rows not filtered by patient, so the user sees what does exist.
  std::vector<std::string> names;
  for (const Row* r : rows)
    if (std::find(names.begin(), names.end(), r->item) == names.end()) names.push_back(r->item);
  return names.empty() ? t : t + " — 있는 줄: " + joinTexts(names, " · ");
}

// The main mixture comes first, then the alternatives, and those without a fixed amount are
// skipped. The pointers lead into the row itself.
std::vector<const Mix*> V2View::fixedMixes(const Row& r) {
  std::vector<const Mix*> out;
  if (!r.infusion) return out;
  if (r.infusion->mix && r.infusion->mix->fixedAmount) out.push_back(&*r.infusion->mix);
  for (const Mix& m : r.infusion->altMixes)
    if (m.fixedAmount) out.push_back(&m);
  return out;
}

std::vector<const Row*> V2View::mixAskRows(const SheetRows& rows, const SheetPatient& p) const {
  std::vector<const Row*> asked;
  if (!p.adult) return asked;
  for (const Row* r : rows)
    if (fixedMixes(*r).size() > 1) asked.push_back(r);
  auto rank = [](const Row* r) {
    // "노르에피" has to be tested first, because it contains "에피" and would otherwise get rank 1.
    if (r->item.find("노르에피") != std::string::npos) return 0;
    return r->item.find("에피") != std::string::npos ? 1 : 2;
  };
  // A stable sort keeps the sheet's order among rows of equal rank, so the cut to three below
  // drops the last rows of the lowest rank.
  std::stable_sort(asked.begin(), asked.end(), [&](const Row* a, const Row* b) { return rank(a) < rank(b); });
  if (asked.size() > 3) asked.resize(3);
  return asked;
}

// The mixture to mark as pressed: the stored pick or adult default, else the row's main one. An
// empty id means that no button is marked.
std::string V2View::mixInUse(const Row& r, const SheetPatient& p) const {
  return mixFor(r, p).value_or(r.infusion && r.infusion->mix ? r.infusion->mix->id : "");
}

std::string V2View::adultMixAsk(const SheetRows& rows, const SheetPatient& p) const {
  std::vector<const Row*> asked = mixAskRows(rows, p);
  // One asked row without a stored pick is enough to show the section, and then the rows already
  // picked are drawn too. With two of three chosen, all three still appear; after the third the
  // section goes away.
  bool open = std::any_of(asked.begin(), asked.end(), [&](const Row* r) { return !mixes_.count(r->id); });
  if (!open) return "";
  std::string h = "<section class=\"v2-mixask\"><p>처음 한 번: 성인 혼합을 고르세요</p>";
  for (const Row* r : asked) {
    std::string inUse = mixInUse(*r, p);
    h += "<div class=\"v2-mixask-row\" data-v2-ask-row=\"" + esc(r->id) + "\"><b>" + esc(r->item) + "</b>";
    for (const Mix* m : fixedMixes(*r)) {
      bool on = m->id == inUse;
      h += "<button type=\"button\" class=\"v2-prod" + std::string(on ? " on" : "") + "\" data-v2-mix=\"" + esc(m->id) +
           "\" data-v2-row=\"" + esc(r->id) + "\" aria-pressed=\"" + (on ? "true" : "false") + "\">" + esc(m->label) + "</button>";
    }
    h += "</div>";
  }
  return h + "<button type=\"button\" class=\"btn sm\" data-v2-mix-keep>이대로 쓰기</button></section>";
}

V2View::Drawn V2View::drawList(const SheetPatient& p) {
  std::vector<ui::ListItem> items;
  for (const Situation* s : visibleSituations(p, rows_)) {
    ui::ListItem item{s, std::nullopt};
    // Lines are worked out for the first seven situations only; later ones, and those without a
    // hero row, are listed without a summary.
    if (items.size() < 7)
      if (const Row* hero = heroRowOf(*s, rows_, p)) {
        PrepLine line = lineOf(*hero, p);
        bool adultRow = hero->population == std::optional<std::string>("adult");
        item.summary = ui::heroSummary(&line, adultRow ? std::nullopt : s->heroShort);
      }
    items.push_back(item);
  }
  std::string list = ui::listHtml(items, p, static_cast<bool>(host_.patientWords));
  // The host's polish is applied to the list alone; the growth note is added after it.
  return {(host_.polish ? host_.polish(list) : list) + growthNote(p), false};
}

// Reads ctx_ and shown_, so the caller must fill both first; an empty ctx_ would be dereferenced.
// The clock flag governs the top block only, the bottom block is drawn either way.
std::string V2View::sheetWithClock(const ui::SheetHead& head, const SheetPatient& p, const ui::SheetOptions& o, bool clock) {
  std::string h = clock ? code_->topHtml(*ctx_) : "";
  ui::SheetOptions so = o;
  so.give = true;
  so.given = code_->givenMap(*ctx_);
  return h + ui::sheetHtml(head, shown_, p, so) + code_->bottomHtml(*ctx_);
}

V2View::Drawn V2View::drawSheet(const Situation& s, const SheetPatient& p) {
  SheetRows fit = rowsOf(s, rows_, &p);
  ui::SheetOptions o;
  o.bar = static_cast<bool>(host_.patientWords);
  ui::SheetHead head{s.id, s.title};
  if (fit.empty()) {
    // The rows are fetched again without the patient, since the fitted set is empty and could name
    // nothing.
    o.empty = noFitText(p, rowsOf(s, rows_));
    // Leaves before the count and the context, so an empty sheet is not counted and gives the
    // clock nothing to work with.
    return {growthNote(p) + ui::sheetHtml(head, {}, p, o), false};
  }
  // With neither weight nor age the adult rows are marked and the lead text asks for a child's
  // weight.
  if (!known(p))
    for (const Row* r : fit)
      if (r->population == std::optional<std::string>("adult")) o.adultIds.insert(r->id);
  if (!o.adultIds.empty()) o.lead = ADULT_FIRST_LEAD;
  // Counts a visit, not a drawing: redraws and further typing within one situation add nothing.
  // The patient flag is therefore the one at the first drawing.
  if (lastCounted_ != s.id && host_.count) host_.count(s.id, known(p));
  lastCounted_ = s.id;
  for (const Row* r : fit) shown_.push_back(lineOf(*r, p));
  // The order matters: the lines are built, then the context that carries them, then the HTML that
  // reads both.
  ctx_ = CodeContext{s.id, s.title, lastQ_, ui::patientText(p), p.adult, known(p), shown_};
  return {growthNote(p) + adultMixAsk(fit, p) + sheetWithClock(head, p, o, true), true};
}

V2View::Drawn V2View::drawDrug(const SheetPatient& p) {
  ui::SheetOptions o;
  o.bar = static_cast<bool>(host_.patientWords);
  ui::SheetHead head{"drug", route_->drug};
  for (const Row* r : route_->rows)
    if (rowFits(*r, p)) shown_.push_back(lineOf(*r, p));
  if (shown_.empty()) {
    o.empty = noFitText(p, route_->rows);
    return {growthNote(p) + ui::sheetHtml(head, {}, p, o), false};
  }
  ctx_ = CodeContext{"drug", route_->drug, lastQ_, ui::patientText(p), p.adult, known(p), shown_};
  return {growthNote(p) + sheetWithClock(head, p, o, false), true};
}

V2View::Drawn V2View::drawOrder(const SheetPatient& p) {
  const Order& order = *route_->order;
  ui::SheetOptions o;
  o.bar = static_cast<bool>(host_.patientWords);
  ui::SheetHead head{"order", "오더 계산기"};
  // The order is matched against fitting rows only, so that it cannot land on a row meant for
  // another kind of patient.
  SheetRows fit;
  for (const Row* r : rows_)
    if (rowFits(*r, p)) fit.push_back(r);
  auto row = rowForOrder(order, fit, products_, DRUG_ALIASES);
  if (!row) {
    // Two failures are told apart. Patient words are stripped from the drug text and the drug is
    // looked up among all rows: if it is found, the patient does not fit; if not, the name is
    // unknown.
    std::string drugText = parsePatientWords(order.drugText).rest;
    if (auto all = rowsForDrug(jsTrim(drugText), rows_, products_)) {
      o.empty = noFitText(p, all->rows);
      return {growthNote(p) + ui::sheetHtml(head, {}, p, o), false};
    }
    return {"<p class=\"v2-ask\">" + esc("'" + order.drugText + "' 줄이 아직 없습니다 — 약 이름을 확인하세요") + "</p>", false};
  }
  // p is the resolved patient, so a weight that resolvePatient worked out is enough here too.
  if (order.perKg && !p.weightKg)
    return {"<p class=\"v2-ask\">" + esc("체중을 넣어 주세요 (예: " + order.drugText + " … 18kg)") + "</p>", false};
  shown_.push_back(lineOf(*row, p, orderOption(order)));
  ctx_ = CodeContext{"order", "오더 계산기", lastQ_, ui::patientText(p), p.adult, known(p), shown_};
  // Goes straight to sheetHtml, so the calculator has no clock blocks and no given marks. ctx_ is
  // still set, and clicks and keys pass it to the clock.
  return {growthNote(p) + ui::sheetHtml(head, shown_, p, o), true};
}

std::string V2View::lineFor(const std::string& rowId) const {
  for (const PrepLine& l : shown_)
    if (l.rowId == rowId) return ui::lineHtml(l);
  return "";
}

// ---- Starting over -------------------------------------------------------------------------------

void V2View::resetView() {
  // Touches just the unit and the sex of the shared session; reset() clears the session itself
  // first. Product and mixture picks stay, as they are stored choices and not part of the patient.
  session_.ageUnit = "세";
  session_.sex.reset();
  lastPt_.reset();
  route_.reset();
  shown_.clear();
  ctx_.reset();
  lastCounted_.clear();
  ptOpen_ = false;
  // Closing depends on rs_ and big_ alone, so it still removes the layers although shown_ is
  // already empty.
  closeRowSheet();
  closeBig();
  home_ = {};
  carried_.clear();
  carriedSex_ = false;
}

void V2View::reset() {
  session_.reset();
  resetView();
}

}  // namespace tivra
