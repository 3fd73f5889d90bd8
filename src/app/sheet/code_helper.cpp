// The code clock's state and its answers to presses, keys and the 500 ms tick.
#include "app/sheet/code_helper.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "lib/sheet/prep_text.h"
#include "lib/text/format.h"
#include "ui/sheet/sheet.h"

namespace tivra {

namespace P = protocol;

namespace {
constexpr double kMinute = 60000;
const char* const kOtherPatient = "다른 환자의 기록이 남아 있습니다 — 아래 띠에서 끝낸 뒤 기록하세요";

// A line hidden only because a product must be chosen still counts as shown, so it can fill a role
// even though its figure may be withheld.
bool shown(const PrepLine& l) { return !l.hidden || l.hidden == "needProduct"; }

bool isField(const P::Node* n) {
  return n && (n->tag == "input" || n->tag == "textarea" || n->tag == "select" || n->editable);
}

// The letter of a physical key ("KeyS" -> 's'), else of the key typed; 0 for anything else.
char keyLetter(const P::Event& e) {
  // The physical key is used first, so the shortcuts work while a Korean input method is on.
  // Setting bit 0x20 lowers an ASCII letter: 'S' (0x53) becomes 's' (0x73).
  if (e.code.size() == 4 && e.code.compare(0, 3, "Key") == 0) return static_cast<char>(e.code[3] | 0x20);
  // The typed character is consulted only when the event carries no physical code at all.
  if (e.code.empty() && e.key.size() == 1 && std::isalpha(static_cast<unsigned char>(e.key[0])))
    return static_cast<char>(e.key[0] | 0x20);
  return 0;
}
}  // namespace

// The first fitting line takes each role, and a second amiodarone line becomes amio2. The pointers
// lead into ctx.lines, so the result must not outlive the context.
CodeRoles roles(const CodeContext& ctx) {
  CodeRoles r;
  if (!ctx.known) return r;
  for (const PrepLine& l : ctx.lines) {
    if (!shown(l)) continue;
    if (!r.epi && isEpiLine(l)) r.epi = &l;
    if (isAmioLine(l)) {
      if (!r.amio1) r.amio1 = &l;
      else if (!r.amio2) r.amio2 = &l;
    }
    // Synchronised energy is cardioversion, not defibrillation, so such a line never becomes the
    // shock button's line.
    if (!r.shock && l.kind == "energy" && l.energy && !l.energy->sync) r.shock = &l;
  }
  return r;
}

std::string kindOfLine(const PrepLine& l) {
  // An energy line without energy details also counts as a shock here, while roles() demands the
  // details.
  if (l.kind == "energy" && !(l.energy && l.energy->sync)) return "shock";
  if (l.item.rfind("에피네프린", 0) == 0) return "epi";
  if (isAmioLine(l)) return "amio";
  return "given";
}

bool canGive(const PrepLine& l) { return ui::isDoseLine(l); }

// Starts with a plain label and replaces it with the line's own dose text and row id when the role
// has a line. ROSC and roles without a line keep the label.
CodeEvent eventOf(const std::string& kind, const CodeContext& ctx, int n) {
  CodeRoles r = roles(ctx);
  CodeEvent e;
  e.kind = kind;
  const PrepLine* line = nullptr;
  if (kind == "shock") line = r.shock, e.text = "제세동";
  else if (kind == "epi") line = r.epi, e.text = "에피네프린";
  else if (kind == "amio") line = n >= 2 && r.amio2 ? r.amio2 : r.amio1, e.text = "아미오다론";
  else e.text = "ROSC";
  if (line) {
    // The press number matters only for shocks, whose energy can rise; drug doses pass 1.
    e.text = givenText(*line, kind == "shock" ? n : 1);
    e.rowId = line->rowId;
  }
  return e;
}

CodeHelper::CodeHelper(CodeHost host, Env env) : host_(std::move(host)), env_(env) {
  // The function captures this object, which is why the class can't be copied: a copy would go on
  // using the first object's clock.
  offset_ = [this](double at) { return env_.clock.utcOffsetMinutes(at); };
  log_ = restore(env_.storage.get(CODE_STORE_KEY), now());
  // A restored log with neither entries nor a clock holds nothing worth showing, so it is treated
  // as no log.
  if (log_ && log_->events.empty() && !log_->clock) log_.reset();
}

std::string CodeHelper::time(double at) const { return hhmm(at, offset_); }

// Call once the host can take effects, because the constructor only restores the log. The timer
// runs for a stopped log too, but the screen is kept awake only for a running clock.
void CodeHelper::resume() {
  if (!log_) return;
  host_.markActive(true);
  host_.effect(P::setTimer(CODE_TICK_TIMER, CODE_TICK_MS));
  if (running()) {
    host_.effect(P::wakeLock(true));
    locked_ = true;
  }
  sync();
}

// True only if the running clock belongs to this very patient and sheet; *log_->clock may be read
// because running() is tested first.
bool CodeHelper::clockHere(const CodeContext& ctx) const {
  return running() && log_->patient == ctx.patient && *log_->clock == ctx.sitId;
}

// Must come before topHtml and bottomHtml, which set panel_ and logShown_ again. The fresh
// elements lack the texts and highlight classes sync wrote, so forgetting both makes sync write
// them anew.
void CodeHelper::screenChanged() {
  panel_.reset();
  logShown_ = false;
  parts_.clear();
  lit_.clear();
}

// ---- Drawing -------------------------------------------------------------------------------------

std::array<std::string, 3> CodeHelper::handoff(const CodeContext* ctx) const {
  // The fallback is the first visible dose line, handed to the transfer note along with the log.
  // Lines still waiting for a product are skipped here. Without a log the result is three empty
  // strings.
  std::string fallback;
  if (ctx)
    for (const PrepLine& l : ctx->lines)
      if (canGive(l) && !l.hidden) {
        fallback = givenText(l);
        break;
      }
  return log_ ? handoffLines(*log_, fallback, offset_) : std::array<std::string, 3>{};
}

std::string CodeHelper::chartText() const { return log_ ? logText(*log_, offset_) : ""; }

// Builds the panel from the log and the sheet without changing state, so topHtml, bottomHtml and
// each sync can all call it.
ui::CodePanelView CodeHelper::panelView(const CodeContext& ctx) const {
  ui::CodePanelView v;
  if (!log_) return v;
  const CodeLog& log = *log_;
  double t = env_.clock.nowMs();
  double elapsed = elapsedMs(log, t);
  // Once the clock has stopped, the sheet's own id stands in for the clock kind.
  v.clock = log.clock.value_or(ctx.sitId);
  v.elapsed = clockText(elapsed);
  v.patient = log.patient.empty() ? "환자 값 없음" : log.patient;
  v.rosc = log.roscAt.has_value();
  v.end = {ending_, confirm_, handoff(&ctx)};
  TimeRules rules = timeRules(ctx.lines);
  for (const TimeMark& m : rules.marks)
    v.marks.push_back({format::num(m.minute) + "분 · " + m.label, log.startedAt && elapsed >= m.minute * kMinute});
  if (rules.cycleMin) {
    CycleInfo c = cycleInfo(log, t, *rules.cycleMin);
    v.cycleFrac = c.frac;
    v.cycleText = cycleText(c, *rules.cycleMin);
  }
  EpiState epi = epiInfo(log, t, rules.epi);
  std::string gap = rules.epi ? " · 간격 " + format::num(rules.epi->from) + "–" + format::num(rules.epi->to) + "분" : "";
  v.epiText = epi.level == "none" ? "에피네프린 기록 없음" + gap : "에피네프린 " + clockText(epi.sinceMs) + " 전" + gap;
  v.epiLevel = epi.level;

  CodeRoles r = roles(ctx);
  // Prefers the line's hero figure, then its plain dose, and gives an empty text when the role has
  // no line.
  auto figure = [](const PrepLine* l) -> std::string {
    if (!l) return "";
    if (l->hero && !l->hidden) return format::num(l->hero->n) + " " + format::unit(l->hero->unit);
    return l->dose ? format::qty(*l->dose, l->doseUnit) : "";
  };
  int shocks = countOf(log, "shock"), amios = countOf(log, "amio");
  std::string shockSub;
  // Shows the energy of the next shock. None given reads entry 0, one reads entry 1, and two or
  // more stay on entry 2.
  if (r.shock && r.shock->energy && !r.shock->hidden)
    shockSub = format::num(r.shock->energy->shocks[std::min(shocks, 2)]) + " J";
  v.buttons.push_back({"shock", "충격", "S", shockSub, shocks, false, false});
  v.buttons.push_back({"epi", "에피", "E", figure(r.epi), countOf(log, "epi"), false, false});
  auto max = amioMax(ctx.lines);
  bool done = amioDone(log, max);
  // At the maximum the button shows the completed count instead of a dose. Reading *max relies on
  // amioDone being true only when a maximum exists.
  v.buttons.push_back({"amio", "아미오", "A", done ? std::to_string(*max) + "회 완료" : figure(amios >= 1 && r.amio2 ? r.amio2 : r.amio1),
                       amios, false, done});
  v.buttons.push_back({"rosc", "ROSC", "R", log.roscAt ? time(*log.roscAt) : "", 0, v.rosc, false});
  v.unknownNote = !ctx.known;
  if (log.clock && log.startedAt)
    v.log.head = time(*log.startedAt) + (*log.clock == "seizure" ? " 경련 시계 시작" : " 코드 시작");
  for (const CodeEvent& e : log.events)
    v.log.rows.push_back({e.id, time(e.at) + " " + e.text + eventTail(log, e), e.kind == "rosc", editing_ == e.id});
  v.canUndo = !log.events.empty();
  return v;
}

// Offers the start button when no clock runs, and nothing when one runs for another patient or
// sheet, since sync then shows the band instead.
std::string CodeHelper::topHtml(const CodeContext& ctx) {
  if (ctx.sitId != "arrest" && ctx.sitId != "seizure") return "";
  if (!clockHere(ctx)) return running() ? "" : ui::codeStartHtml(ctx.sitId);
  // The context is copied because sync redraws the panel's parts from it on later ticks, after the
  // caller's own has gone.
  panel_ = ctx;
  return ui::codeTopHtml(panelView(ctx));
}

std::string CodeHelper::bottomHtml(const CodeContext& ctx) {
  // The log stands under the sheet only when this patient has entries and no clock is running; a
  // running clock lists them in its panel.
  if (!forThisPatient(ctx) || log_->events.empty() || running()) return "";
  logShown_ = true;
  ui::CodePanelView v = panelView(ctx);
  return ui::codeBottomHtml(v.log, v.end, v.canUndo);
}

// Events without a row id are skipped. Later events overwrite the time, so the last one in the
// log's order wins: two records of a row, the second at 14:05, give "14:05 ×2".
std::map<std::string, std::string> CodeHelper::givenMap(const CodeContext& ctx) const {
  std::map<std::string, std::string> out;
  if (!forThisPatient(ctx)) return out;
  std::map<std::string, std::pair<double, int>> last;
  for (const CodeEvent& e : log_->events)
    if (e.rowId) {
      auto& [at, n] = last[*e.rowId];
      at = e.at;
      ++n;
    }
  for (const auto& [row, seen] : last) out[row] = time(seen.first) + (seen.second > 1 ? " ×" + std::to_string(seen.second) : "");
  return out;
}

// ---- Recording -----------------------------------------------------------------------------------

bool CodeHelper::ensure(const CodeContext& ctx) {
  // One log holds one patient. Recording for another is refused with a message until the old log
  // is ended, so their entries can't mix.
  if (log_ && log_->patient != ctx.patient) {
    host_.toast(kOtherPatient);
    return false;
  }
  if (!log_) {
    // A log can begin without a clock when a dose is recorded first; ticking starts even then, so
    // that the band stays current.
    log_ = newLog({ctx.patient, ctx.sit, ctx.sitId, ctx.q, ctx.adult}, now());
    host_.markActive(true);
    host_.effect(P::setTimer(CODE_TICK_TIMER, CODE_TICK_MS));
  }
  return true;
}

void CodeHelper::start(const std::string& clock, const CodeContext& ctx) {
  // A second start is ignored, so a running clock can't be reset by accident.
  if (running() || !ensure(ctx)) return;
  // Doses recorded before the clock stay in the log; only its sheet and query move to the current
  // one, which is where the band will lead back to.
  log_->sit = ctx.sit;
  log_->sitId = ctx.sitId;
  log_->q = ctx.q;
  log_->adult = ctx.adult;
  startClock(*log_, clock, now());
  ending_ = confirm_ = false;
  // Focus leaves the pressed button, because onKey ignores Enter while a button holds it.
  host_.effect(P::blur());
  save();
  host_.effect(P::wakeLock(true));
  locked_ = true;
  host_.redraw();
}

// Needs an existing log, as it reads *log_. press() is called only with a running clock, and
// give() calls it after ensure().
bool CodeHelper::amioRefused(const std::string& kind, const CodeContext& ctx) {
  if (kind != "amio") return false;
  auto max = amioMax(ctx.lines);
  if (!amioDone(*log_, max)) return false;
  host_.toast("아미오다론 " + std::to_string(*max) + "회 완료 — 더 기록하지 않습니다");
  return true;
}

void CodeHelper::press(const std::string& kind, const CodeContext& ctx) {
  // ROSC is recorded once; pressing it again does nothing until the first is removed.
  if (amioRefused(kind, ctx) || (kind == "rosc" && log_->roscAt)) return;
  // The press number is the count so far plus one, taken before adding. Nothing is saved or
  // redrawn if the event isn't accepted.
  if (addEvent(*log_, eventOf(kind, ctx, countOf(*log_, kind) + 1), now())) changed();
}

void CodeHelper::give(const std::string& rowId, const CodeContext& ctx) {
  const PrepLine* line = nullptr;
  for (const PrepLine& l : ctx.lines)
    if (l.rowId == rowId) line = &l;
  // ensure() comes last on purpose: it may create a log, which must not happen for a missing line
  // or one that takes no dose.
  if (!line || !canGive(*line) || !ensure(ctx)) return;
  std::string kind = kindOfLine(*line);
  if (amioRefused(kind, ctx)) return;
  CodeEvent e;
  e.kind = kind;
  // Uses the same numbering as the shock button, so both ways of recording count one series of
  // shocks.
  e.text = givenText(*line, kind == "shock" ? countOf(*log_, "shock") + 1 : 1);
  e.rowId = line->rowId;
  addEvent(*log_, std::move(e), now());
  changed();
}

void CodeHelper::save() {
  if (log_) env_.storage.set(CODE_STORE_KEY, serialize(*log_));
}

void CodeHelper::changed(bool redraw) {
  // Undoing or deleting the last entry of a log without a clock ends it altogether, instead of
  // storing an empty log.
  if (log_ && log_->events.empty() && !log_->clock) return finish();
  save();
  if (redraw) host_.redraw();
}

// Erases the log and its stored copy and undoes the page effects. The title, class and wake lock
// are released only if they were set, so their flags are read before being cleared. The log goes
// first so the final redraw no longer finds it.
void CodeHelper::finish() {
  log_.reset();
  ending_ = confirm_ = false;
  editing_.reset();
  env_.storage.remove(CODE_STORE_KEY);
  host_.effect(P::clearTimer(CODE_TICK_TIMER));
  if (!title_.empty()) host_.effect(P::title(std::nullopt));
  if (codeOn_) host_.setClass(":root", "code-on", false);
  dropBand();
  if (locked_) host_.effect(P::wakeLock(false));
  codeOn_ = locked_ = false;
  title_.clear();
  host_.markActive(false);
  host_.redraw();
}

// ---- Presses and keys ----------------------------------------------------------------------------

bool CodeHelper::onClick(const P::Event& e, const CodeContext* ctx) {
  // The band can be pressed from any screen, so it is tested before the check for a sheet, and it
  // leads back by running the log's own query.
  bool band = std::any_of(e.path.begin(), e.path.end(), [](const P::Node& n) { return n.id == ui::CODE_BAND_ID; });
  if (band) {
    if (log_) host_.open(log_->q);
    return true;
  }
  if (!ctx) return false;
  if (const P::Node* n = e.closest("v2CodeStart")) {
    start(*n->attr("v2CodeStart"), *ctx);
    return true;
  }
  if (const P::Node* n = e.closest("v2Give")) {
    give(*n->attr("v2Give"), *ctx);
    return true;
  }
  // The buttons below act on *log_, so a sheet without a log or for another patient stops here.
  if (!forThisPatient(*ctx)) return false;
  auto idOf = [](const std::string& s) { return std::strtol(s.c_str(), nullptr, 10); };
  if (const P::Node* n = e.closest("v2CodeBtn")) {
    // The press is consumed even when no clock runs, but it records nothing then.
    if (running()) press(*n->attr("v2CodeBtn"), *ctx);
    return true;
  }
  if (e.closest("v2CodeUndo")) {
    // The row open for correction may be the very one undone, so it is closed first.
    editing_.reset();
    if (undo(*log_, now())) changed();
    return true;
  }
  if (e.closest("v2CodeCopy")) {
    host_.copy(chartText(), "기록을 복사했습니다");
    return true;
  }
  if (e.closest("v2CodeHandoff")) {
    auto lines = handoff(ctx);
    host_.copy(lines[0] + "\n" + lines[1] + "\n" + lines[2], "전원 노티 3줄을 복사했습니다");
    return true;
  }
  if (e.closest("v2CodeEnd") || e.closest("v2CodeContinue")) {
    // Both buttons share this step: ending opens the closing view, continuing leaves it. Either
    // way a half-given confirmation to clear is withdrawn.
    ending_ = e.closest("v2CodeEnd") != nullptr;
    confirm_ = false;
    host_.redraw();
    return true;
  }
  if (e.closest("v2CodeClear")) {
    // Clearing takes two presses: the first only asks for confirmation, the second erases the log
    // for good.
    if (confirm_) return finish(), true;
    confirm_ = true;
    host_.redraw();
    return true;
  }
  // Each press shifts the entry by one minute, as -60000 or +60000 ms, and the log is saved only
  // if the time could be changed.
  for (auto [attr, delta] : {std::pair{"v2CodeMinus", -kMinute}, std::pair{"v2CodePlus", kMinute}})
    if (const P::Node* n = e.closest(attr)) {
      if (retime(*log_, idOf(*n->attr(attr)), delta, now())) changed();
      return true;
    }
  if (const P::Node* n = e.closest("v2CodeDel")) {
    editing_.reset();
    if (removeEvent(*log_, idOf(*n->attr("v2CodeDel")), now())) changed();
    return true;
  }
  if (const P::Node* n = e.closest("v2CodeRow")) {
    long id = idOf(*n->attr("v2CodeRow"));
    // Pressing the row already open closes it; pressing another moves the correction there.
    editing_ = editing_ == id ? std::nullopt : std::optional<long>(id);
    host_.redraw();
    return true;
  }
  return false;
}

bool CodeHelper::onKey(const P::Event& e, const CodeContext* ctx) {
  // Key combinations and typing in a field are left alone, so a letter typed in the search box
  // can't record a dose.
  if (!ctx || e.ctrl || e.alt || e.meta || isField(e.target())) return false;
  bool onButton = e.focus && (e.focus->tag == "button" || e.focus->tag == "a" || e.focus->tag == "summary");
  if (e.key == " ") {
    // With a button or link focused, Space keeps its usual meaning of pressing it. Otherwise it
    // starts the clock, but only on the two sheets that have one.
    if (onButton || (ctx->sitId != "arrest" && ctx->sitId != "seizure") || running()) return false;
    start(ctx->sitId, *ctx);
    return true;
  }
  // The remaining keys need the running panel drawn on screen, and they are off in the closing
  // view, so nothing is recorded unseen.
  if (!clockHere(*ctx) || ending_ || e.shift || !panel_) return false;
  if (e.key == "Backspace") {
    editing_.reset();
    if (undo(*log_, now())) changed();
    return true;
  }
  if (e.key == "Enter") {
    if (onButton) return false;
    host_.copy(chartText(), "기록을 복사했습니다");
    return true;
  }
  // The letter keys serve the arrest sheet alone; a seizure clock still has Backspace and Enter.
  if (ctx->sitId != "arrest") return false;
  switch (keyLetter(e)) {
    case 's': press("shock", *ctx); return true;
    case 'e': press("epi", *ctx); return true;
    case 'a': press("amio", *ctx); return true;
    case 'r': press("rosc", *ctx); return true;
    default: return false;
  }
}

// ---- Running texts -------------------------------------------------------------------------------

bool CodeHelper::onTimer(const std::string& name) {
  if (name != CODE_TICK_TIMER) return false;
  // Without a log the tick is consumed but not set again, which ends the chain of timers.
  if (!log_) return true;
  sync();
  host_.effect(P::setTimer(CODE_TICK_TIMER, CODE_TICK_MS));
  return true;
}

// Browsers release a page's wake lock when the page is hidden, so it is requested again on return.
// The texts are brought up to date at once, without waiting for a tick.
void CodeHelper::onVisible() {
  if (!log_) return;
  sync();
  if (running()) {
    host_.effect(P::wakeLock(true));
    locked_ = true;
  }
}

void CodeHelper::setPart(const std::string& id, const std::string& html) {
  auto it = parts_.find(id);
  // Unchanged content isn't sent again, which spares most of the two writes a second each part
  // would otherwise cost.
  if (it != parts_.end() && it->second == html) return;
  parts_[id] = html;
  host_.part(id, html);
}

void CodeHelper::dropBand() {
  if (!band_.empty()) host_.effect(P::layer(ui::CODE_BAND_ID, std::nullopt));
  band_.clear();
}

// Settles what the page shows for the log: the live panel, the log under its sheet, or, on any
// other screen, the band. Remembered values keep each tick from repeating effects.
void CodeHelper::sync() {
  if (!log_) return dropBand();
  double t = now();
  std::string el = clockText(elapsedMs(*log_, t));
  if (running()) {
    if (!codeOn_) host_.setClass(":root", "code-on", true);
    codeOn_ = true;
    std::string title = el + (*log_->clock == "seizure" ? " 경련" : " 코드") + " — 티브라";
    if (title != title_) host_.effect(P::title(title));
    title_ = title;
  }
  if (panel_ && clockHere(*panel_)) {
    ui::CodePanelView v = panelView(*panel_);
    setPart(ui::CODE_ELAPSED_ID, v.elapsed);
    if (v.clock == "seizure") {
      setPart(ui::CODE_MARKS_ID, ui::codeMarksHtml(v.marks));
      // The lines of the latest mark reached are highlighted.
      TimeRules rules = timeRules(panel_->lines);
      std::vector<std::string> now;
      double elapsed = elapsedMs(*log_, t);
      // Each mark reached replaces the rows of the one before instead of adding to them, so the
      // marks must be in rising order. With marks at 5 and 20 minutes, 21 minutes lights only the
      // rows of the second.
      for (const TimeMark& m : rules.marks)
        if (elapsed >= m.minute * kMinute) now = m.rowIds;
      // Only the differences are applied: rows no longer current lose the class, new ones gain it,
      // and the rest are left untouched.
      for (const std::string& r : lit_)
        if (std::find(now.begin(), now.end(), r) == now.end()) host_.setClass("v2l-" + r, "v2-now", false);
      for (const std::string& r : now)
        if (std::find(lit_.begin(), lit_.end(), r) == lit_.end()) host_.setClass("v2l-" + r, "v2-now", true);
      lit_ = now;
    } else {
      if (v.cycleFrac) setPart(ui::CODE_CYCLE_ID, ui::codeCycleHtml(*v.cycleFrac, v.cycleText));
      setPart(ui::CODE_EPI_ID, ui::codeEpiHtml(v.epiText, v.epiLevel));
    }
    return dropBand();
  }
  if (logShown_) return dropBand();  // the log stands under the sheet on screen
  std::string who = (log_->patient.empty() ? std::string("환자 값 없음") : log_->patient) + " · 기록 " +
                    std::to_string(log_->events.size());
  // The elapsed time is passed only while the clock runs; a stopped log still gets a band with its
  // patient and entry count.
  std::string band = ui::codeBandHtml(running() ? std::optional(el) : std::nullopt, who, running(), log_->roscAt.has_value());
  if (band != band_) host_.effect(P::layer(ui::CODE_BAND_ID, band));
  band_ = band;
}

}  // namespace tivra
