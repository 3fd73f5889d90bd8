// The controller's set screen: drawing it into the screen seam, its copy texts in the answer seam,
// the set preview above the result rows, and the combination copy button.
#include "app/app.h"

#include "app/rx_answer.h"
#include "app/screen_ctx.h"
#include "app/set_screen.h"
#include "lib/rules/rules.h"
#include "lib/rx/build.h"
#include "lib/set/setcombo.h"
#include "ui/answer.h"
#include "ui/html.h"

namespace tivra {

namespace P = protocol;
using ui::esc;

namespace {
// Returns a pointer into d.sets, so it stays valid only while that vector is left unchanged. An
// unknown id gives null, which callers must test.
const Set* findSet(const AppData& d, const std::string& id) {
  for (const Set& s : d.sets)
    if (s.id == id) return &s;
  return nullptr;
}
}  // namespace

// Gathers the ids to leave out of a set for this patient and query. An unset pregnancy state
// counts as not pregnant, and both pregnancy lists then stay empty.
std::set<std::string> App::setExclude(const std::string& setId, const std::string& query) const {
  bool pregnant = state_.pregnant.value_or(false);
  std::set<std::string> nsaids, banned;
  if (pregnant) {
    // The NSAID ids are worked out at the first pregnant use and kept for later calls, which a
    // const method can do only because the member is a cache.
    if (!pregNsaids_) pregNsaids_ = pregnancyNsaidIds(data_->drugs);
    nsaids = *pregNsaids_;
    banned = safety_->pregnancyBanned(data_->drugs);
  }
  return setExclusions(pregnant, search_->rules().zeroFor(query, "set:" + setId).drugs, nsaids, banned);
}

// Besides returning the HTML, this stores the screen's prescription, texts and answer in the last*
// members, so it must run for the set on screen and not for a mere preview.
std::string App::drawSet(const Set& set) {
  ScreenCtx c = screenCtx();
  c.srcOrder = set.sources;
  c.shareLink = seams_.shareLink(View{"set", set.id}).has_value();
  SetScreenIn in;
  // The exclusions follow the text the screen was opened with, whereas the preview uses the query
  // being typed now.
  in.exclude = setExclude(set.id, openedText_.value_or(""));
  in.openHits = openHits_;
  in.askAge = askAge_;
  SetScreenOut out = renderSet(c, set, in);
  ageChecked_ = out.ageChecked;
  lastRxKey_ = "set:" + set.id;
  lastRx_ = std::move(out.rx);
  lastCopy_ = std::move(out.copyText);
  lastTextRx_ = std::move(out.textRx);
  lastAnswer_ = std::move(out.answer);
  lastMessage_ = std::move(out.message);
  // A set has no hero steps, so those left by an earlier screen are dropped.
  heroSteps_.clear();
  return out.html;
}

// Gives nullopt when the first hit is not a set. The button is built in pieces and each return
// path must close it.
std::optional<std::string> App::setPreviewHtml(const Hit& first) const {
  const Set* set = findSet(*data_, first.id);
  if (!set) return std::nullopt;
  ScreenCtx c = screenCtx();
  SetForCondition sfc = setForCondition(*set, conditionOf(c.pregnant, c.lactating));
  std::string h = "<button type=\"button\" class=\"rx-preview\" data-open=\"set:" + esc(set->id) + "\" data-hit=\"0\">";
  // A note for the patient's condition replaces the whole preview: only the name and the note are
  // shown, without drug lines.
  if (sfc.note) return h + "<b>" + esc(set->name) + "</b> <small>" + esc(*sfc.note) + "</small></button>";
  // The same exclusions as the set screen, so the preview never shows a line the screen removes.
  Set s = setForScreen(c, *set, setExclude(set->id, state_.query));
  RxResult r = buildSetRx(s, data_->drugs, c.rx, c.rxc);
  std::optional<RxPatient> calc = effectivePatient(*set, c.rx);
  bool lines = !r.lines.empty();
  // The patient is derived from the full set, the items from the filtered one. Without lines or a
  // usable patient the combination is built without patient-specific items.
  SetCombination combo = lines && calc ? setCombo(s, data_->drugs, itemsForPatient(s, *calc)) : setCombo(s, data_->drugs);
  std::string head = set->name + " · 처방 조합";
  if (lines) {
    std::string pt = r.patient;
    if (size_t at = pt.find(" (나이로 추정)"); at != std::string::npos) pt.replace(at, std::string(" (나이로 추정)").size(), " 추정");
    head += " · " + pt;
  }
  h += "<small>" + esc(head) + "</small><span class=\"combo-pre\">" + esc(comboLine(combo)) + "</span>";
  std::string warn = sfc.warn ? esc(*sfc.warn) : std::string();
  // Only one warning is shown: the set's own comes first, otherwise that of the first line that
  // has one.
  if (warn.empty())
    for (auto& l : r.lines)
      if (std::string w = condWarn(c, l); !w.empty()) {
        warn = w;
        break;
      }
  if (!warn.empty()) h += "<small class=\"ans-warn\">● " + warn + "</small>";
  if (!combo.alts.empty()) {
    std::string alts;
    // At most three alternatives are named. With five, the first three are joined and " 외 2"
    // follows.
    for (size_t i = 0; i < combo.alts.size() && i < 3; ++i) alts += (i ? " · " : "") + combo.alts[i];
    if (combo.alts.size() > 3) alts += " 외 " + std::to_string(combo.alts.size() - 3);
    h += "<small>대신: " + esc(alts) + "</small>";
  }
  for (size_t i = 0; i < r.lines.size() && i < 3; ++i)
    h += "<span class=\"pv-line\"><b>" + esc(pshort(c, r.lines[i]) + " " + r.lines[i].amount) + "</b> <small>" +
         esc(r.lines[i].freq) + "</small></span>";
  if (r.lines.size() > 3) h += "<small>외 " + std::to_string(r.lines.size() - 3) + "개 약</small>";
  return h + "</button>";
}

void App::installSetScreen() {
  // The earlier handler is copied before the seam is overwritten, so it must already be installed
  // when this runs. An unknown set id falls through to it.
  auto nextHtml = seams_.screenHtml;
  seams_.screenHtml = [this, nextHtml](const View& v) -> std::optional<std::string> {
    if (v.kind == "set")
      if (const Set* s = findSet(*data_, v.id)) return drawSet(*s);
    return nextHtml(v);
  };
  auto nextAnswer = seams_.answer;
  seams_.answer = [this, nextAnswer](const View& v) -> std::optional<CopyAnswer> {
    if (v.kind == "set") return answerOf(v);
    return nextAnswer(v);
  };
  seams_.setPreview = [this](const Hit& first) { return setPreviewHtml(first); };
}

// Returns true for a copy button even if its set can't be found, so the press goes no further.
bool App::onSetClick(const P::Event& e) {
  const P::Node* n = e.closest("copyCombo");
  if (!n) return false;
  if (const Set* s = findSet(*data_, *n->attr("copyCombo"))) {
    ScreenCtx c = screenCtx();
    // The set is filtered again with the opened text, as in drawSet, so the copied combination
    // leaves out the same drugs as the screen.
    Set shown = setForScreen(c, *s, setExclude(s->id, openedText_.value_or("")));
    std::optional<RxPatient> calc = effectivePatient(*s, c.rx);
    SetCombination combo = calc ? setCombo(shown, data_->drugs, itemsForPatient(shown, *calc)) : setCombo(shown, data_->drugs);
    copyText(comboCopyText(s->name, combo), "조합을 복사했습니다", "#detail [data-copy-combo]", After::None);
  }
  return true;
}

}  // namespace tivra
