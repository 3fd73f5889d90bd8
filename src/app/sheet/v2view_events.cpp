// The sheet view's answers to the page: clicks, keys, typing and leaving the home fields, swipes in
// the row sheet; the home drawing; the row sheet and the big view.
#include <algorithm>

#include "app/sheet/v2view.h"
#include "lib/data/json.h"
#include "lib/sheet/prep_text.h"
#include "lib/text/jstrim.h"
#include "ui/html.h"
#include "ui/sheet/sheet.h"

namespace tivra {

namespace P = protocol;

namespace {
// Browsers report key code 229 for keys an input method is handling. Without this test, the Enter
// that finishes a Korean syllable would submit the field.
bool composing(const P::Event& e) { return e.composing || e.keyCode == 229; }

// Returns a reference for reading and writing. Any key other than "age" and "kg" falls through to
// the height.
std::string& fieldOf(ui::HomeValues& v, const std::string& key) {
  return key == "age" ? v.age : key == "kg" ? v.kg : v.cm;
}

// Elements of the home whose press keeps working on the home (the focus may land on them).
bool homeControl(const P::Node* n) {
  return n && (n->attr("v2Pt") || n->attr("v2Chip") || n->attr("v2AgeUnit") || n->attr("v2Sex") || n->attr("v2PtOpen"));
}

void writePicks(Storage& s, const char* key, const V2Picks& picks) {
  std::string o = "{";
  for (const auto& [k, v] : picks) {
    // A size above 1 means that an entry already follows the opening brace. No picks give "{}",
    // which overwrites earlier ones in the storage.
    if (o.size() > 1) o += ",";
    o += json::quote(k) + ":" + json::quote(v);
  }
  s.set(key, o + "}");
}
}  // namespace

// ---- Home ----------------------------------------------------------------------------------------

ui::HomeOptions V2View::homeOptions() const {
  ui::HomeOptions o;
  o.ageUnit = session_.ageUnit;
  o.sex = session_.sex;
  o.values = home_;
  o.open = ptOpen_;
  return o;
}

std::string V2View::homeHtml() {
  // The home takes over the region, so the sheet's lines, its context and the open layers go
  // first.
  offScreen();
  // While the user types, home_ is the source and must not be overwritten. Otherwise unit, sex and
  // fields are read back from the host's patient words, and each filled field is marked as
  // carried.
  if (!homeBusy_) {
    HomeFields f = homeFieldsOf(host_.patientWords ? host_.patientWords() : "");
    session_.ageUnit = f.unit;
    session_.sex = f.sex;
    home_ = {f.age, f.kg, f.cm};
    carried_.clear();
    for (const char* k : {"age", "kg", "cm"})
      if (!fieldOf(home_, k).empty()) carried_.insert(k);
    carriedSex_ = f.sex.has_value();
  }
  std::string h = ui::homeBlocksHtml(homeOptions());
  // Carried values select themselves on entry, so a new number replaces them; leaving a field is
  // reported; the unit and sex buttons leave the focus in the field.
  for (const char* k : {"age", "kg", "cm"}) {
    std::string at = std::string("data-v2-pt=\"") + k + "\"";
    // The attributes go in right behind the marker text, so this depends on homeBlocksHtml writing
    // the markers exactly so. A marker that is not found is skipped.
    size_t pos = h.find(at);
    if (pos == std::string::npos) continue;
    std::string extra = " data-report-blur";
    if (carried_.count(k)) extra += " data-select-focus";
    h.insert(pos + at.size(), extra);
  }
  // Only the first occurrence of each marker is changed.
  for (const char* at : {"data-v2-age-unit", "data-v2-sex=\"M\"", "data-v2-sex=\"F\""})
    if (size_t pos = h.find(at); pos != std::string::npos) h.insert(pos + std::string(at).size(), " data-keep-focus");
  return h;
}

bool V2View::homeHasPatient() const { return ui::homePtSummary(homeOptions()).has_value(); }

void V2View::drawHome() { host_.draw(homeHtml(), true); }

void V2View::homeQueryRun() {
  host_.setQuery(homeQuery(HomeFields{home_.age, home_.kg, home_.cm, session_.ageUnit, session_.sex}, session_.ageUnit,
                           session_.sex));
}

bool V2View::onInput(const P::Event& e) {
  const P::Node* t = e.target();
  const std::string* key = t ? t->attr("v2Pt") : nullptr;
  if (!key) return false;
  // Set before the query runs, because handleQuery() and homeHtml() both check it to leave the
  // form open and the typed text alone.
  homeBusy_ = true;
  std::string k = *key;
  if (k == "age" || k == "kg") {
    // A new age or weight describes a new patient: what was carried over goes.
    for (const std::string& other : carried_)
      if (other != k) {
        fieldOf(home_, other).clear();
        // The value is cleared on the page as well as in home_. With a carried age of 3 and 14 kg,
        // typing 20 as the weight empties the age; the age typed next then leaves the 20 in place,
        // as nothing is carried any more.
        host_.effect(P::setValue("[data-v2-pt=\"" + other + "\"]", ""));
      }
    // Needs carried_ as it was, so it comes before the clearing. A unit that belonged to the old
    // age must not apply to the new one.
    if (carried_.count("age") && k != "age") session_.ageUnit = "세";
    if (carriedSex_) session_.sex.reset();
    carriedSex_ = false;
    carried_.clear();
  } else {
    // A height does not replace the patient: it just stops being a carried value itself, and age,
    // weight and sex stay.
    carried_.erase(k);
  }
  // Written after the clearing above. An event without a value empties the field.
  fieldOf(home_, k) = e.value.value_or("");
  homeQueryRun();
  drawHome();
  return true;
}

bool V2View::onBlur(const P::Event& e) {
  const P::Node* t = e.target();
  if (!t || !t->attr("v2Pt")) return false;
  // Moving from the age to the weight, or to the unit or sex button, is not leaving the home, so
  // homeBusy_ stays set and the typed text is kept.
  if (homeControl(e.to ? &*e.to : nullptr)) return true;  // still in the home
  // Cleared before the refresh, so that a home drawn by it reads its fields from the patient words
  // again.
  homeBusy_ = false;
  host_.refresh();
  return true;
}

bool V2View::clickHome(const P::Event& e) {
  if (const P::Node* n = e.closest("v2Chip")) {
    env_.storage.set(V2_ONBOARD_KEY, "1");
    // The query comes from a chip and not from typing, so handleQuery() may fold the patient form.
    homeBusy_ = false;
    host_.setQuery(*n->attr("v2Chip"));
    return true;
  }
  if (e.closest("v2PtOpen")) {
    ptOpen_ = !ptOpen_;
    drawHome();
    // On a touch screen the form opens without taking the focus. A host without the coarse
    // callback is treated as not touch.
    if (ptOpen_ && !(host_.coarse && host_.coarse())) host_.effect(P::focus("[data-v2-pt=\"age\"]", false));
    if (!ptOpen_) host_.effect(P::blur());
    return true;
  }
  if (e.closest("v2AgeUnit")) {
    session_.ageUnit = nextAgeUnit(session_.ageUnit);
    // The query with the new unit is sent before the drawing: when homeBusy_ is false, homeHtml()
    // replaces the unit with the one in the host's patient words.
    homeQueryRun();
    drawHome();
    return true;
  }
  if (const P::Node* n = e.closest("v2Sex")) {
    std::string sex = *n->attr("v2Sex");
    // Pressing the sex that is already chosen clears it.
    session_.sex = session_.sex == sex ? std::nullopt : std::optional(sex);
    // The sex is now the user's own choice, so a new age or weight typed afterwards no longer
    // drops it.
    carriedSex_ = false;
    homeQueryRun();
    drawHome();
    return true;
  }
  return false;
}

// ---- Clicks --------------------------------------------------------------------------------------

bool V2View::clickSheet(const P::Event& e) {
  if (const P::Node* n = e.closest("v2Sit")) {
    const Situation* s = situationById(*n->attr("v2Sit"));
    if (!s) return true;
    // Needs a situation with at least one alias; an unknown id has already ended the click above.
    std::string q = s->aliases.front();
    bool words = host_.patientWords && !host_.patientWords().empty();
    // When the host has patient words, withPatient() adds them during routing. The last patient is
    // written into the query only when there are none, for instance when it was typed there.
    if (!words && lastPt_) {
      std::string w = patientWords(*lastPt_);
      if (!w.empty()) q += " " + w;
    }
    host_.setQuery(q);
    return true;
  }
  if (e.closest("v2MixKeep")) {
    SheetPatient p = patientOf(lastPt_.value_or(TextPatient{}));
    // The rows are rebuilt from the lines on screen, so that mixAskRows picks the same ones the
    // section showed.
    SheetRows sheetRows;
    for (const PrepLine& l : shown_)
      for (const Row* r : rows_)
        if (r->id == l.rowId) sheetRows.push_back(r);
    for (const Row* r : mixAskRows(sheetRows, p)) {
      std::vector<const Mix*> fixed = fixedMixes(*r);
      std::string inUse = mixInUse(*r, p);
      bool marked = std::any_of(fixed.begin(), fixed.end(), [&](const Mix* m) { return m->id == inUse; });
      // Stores the marked mixture, or the first fixed one when none was marked. front() is valid
      // because mixAskRows returns only rows with more than one fixed mixture. Each asked row now
      // has a pick, so the redraw drops the section.
      mixes_[r->id] = marked ? inUse : fixed.front()->id;
    }
    storeMixes();
    redraw();
    return true;
  }
  if (const P::Node* n = e.closest("v2Mix")) {
    if (const std::string* row = n->attr("v2Row")) mixes_[*row] = *n->attr("v2Mix");
    storeMixes();
    redraw();
    return true;
  }
  if (const P::Node* n = e.closest("v2Prod")) {
    const std::string* rowId = n->attr("v2Row");
    for (const Row* r : rows_)
      if (rowId && r->id == *rowId) {
        // optionsFor() looks at the row's own id first, so an old pick there would hide the new
        // one stored under the shared key.
        picked_.erase(r->id);
        picked_[v2ProdKey(*r)] = *n->attr("v2Prod");
      }
    storePicks();
    redraw();
    return true;
  }
  if (e.closest("v2Confirm")) {
    // Resolves the patient just as patientOf() does, so that isConfirmed() recognises it at the
    // next drawing.
    if (lastPt_) session_.confirm(resolvePatient(inputOf(*lastPt_), growth_));
    if (host_.refresh) host_.refresh();
    else redraw();
    return true;
  }
  if (e.closest("v2Back")) {
    closeRowSheet();
    host_.back(lastPt_ ? patientWords(*lastPt_) : "");
    return true;
  }
  return false;
}

bool V2View::clickRowSheet(const P::Event& e) {
  if (e.closest("v2BigClose")) {
    closeBig();
    return true;
  }
  // The index is checked on each click, as a redraw may have changed the lines since the page was
  // drawn.
  bool inSheet = rs_ >= 0 && rs_ < static_cast<int>(shown_.size());
  if (e.closest("v2RsBig")) {
    if (inSheet && !shown_[rs_].copyBlocked && prepText(shown_[rs_])) openBig();
    return true;
  }
  if (e.closest("v2RsCopy")) {
    if (!inSheet) return true;
    const PrepLine& l = shown_[rs_];
    auto text = prepText(l);
    // A blocked or empty line swallows the click without copying or saying so.
    if (l.copyBlocked || !text) return true;
    // The id is copied for the callback: shown_ may be rebuilt before the copy finishes, and l
    // would then dangle. The callback compares it with the open row, so another row does not get
    // the copied mark.
    std::string row = l.rowId;
    host_.copy(*text, "준비 한 줄을 복사했습니다", [this, row](bool ok) {
      // The row sheet says "복사했습니다" only once the copy went through.
      if (!ok || rs_ < 0 || rs_ >= static_cast<int>(shown_.size()) || shown_[rs_].rowId != row) return;
      rsCopied_ = true;
      drawRowSheet();
    });
    return true;
  }
  if (e.closest("v2RsMore")) {
    rsMenu_ = !rsMenu_;
    drawRowSheet();
    return true;
  }
  if (e.closest("v2RsPrint")) {
    printSheet();
    return true;
  }
  if (e.closest("v2RsOdd")) {
    if (inSheet && host_.report) host_.report(shown_[rs_].rowId, prepText(shown_[rs_]).value_or(""));
    return true;
  }
  if (e.closest("v2RsClose")) {
    closeRowSheet();
    return true;
  }
  return false;
}

bool V2View::onClick(const P::Event& e) {
  // The clock gets the click first and may use it up; a null context tells it that no lines are on
  // screen.
  if (code_->onClick(e, ctx_ ? &*ctx_ : nullptr)) return true;
  if (clickHome(e) || clickSheet(e) || clickRowSheet(e)) return true;
  // Any other button, summary or folded block inside a line is left to the controller.
  for (const P::Node& n : e.path) {
    // The path is walked from the pressed element outwards, so a button inside a line is met
    // before the line and ends the search without opening it.
    if (n.attr("v2Line")) {
      int i = indexOf(*n.attr("v2Line"));
      if (i < 0) return false;
      openRowSheet(i);
      return true;
    }
    if (n.tag == "button" || n.tag == "summary" || n.tag == "details" || n.tag == "a" || n.tag == "input") return false;
  }
  return false;
}

// ---- Keys ----------------------------------------------------------------------------------------

bool V2View::onKey(const P::Event& e) {
  const P::Node* t = e.target();
  if (e.key == "Enter" && !composing(e) && t && t->attr("v2Pt")) {
    homeQueryRun();
    // Cleared between the query and the refresh, so the refresh no longer treats the home as being
    // typed in. The search field gets the focus last, after the blur.
    homeBusy_ = false;
    host_.effect(P::blur());
    host_.refresh();
    host_.focusSearch();
    return true;
  }
  // With the row sheet or the big view open, the clock gets no keys, so Escape and the arrows
  // reach the layer on top.
  if (rs_ < 0 && !big_ && code_->onKey(e, ctx_ ? &*ctx_ : nullptr)) return true;
  // The big view lies over the row sheet, so the first Escape closes it and a second one the row
  // sheet.
  if (e.key == "Escape" && big_) {
    closeBig();
    return true;
  }
  if (rs_ >= 0) {
    if (e.key == "Escape") {
      closeRowSheet();
      return true;
    }
    if (e.key == "ArrowRight" || e.key == "ArrowLeft") {
      // The arrows go through the swipe rule with a fixed distance: ArrowRight counts as a swipe
      // of -60, ArrowLeft as one of 60. The key is used up even when the index does not change.
      int i = ui::swipeIndex(rs_, static_cast<int>(shown_.size()), e.key == "ArrowRight" ? -60 : 60);
      if (i != rs_) openRowSheet(i);
      return true;
    }
  }
  if (e.key == "Enter" && e.shift && !e.ctrl && !e.alt && !e.meta && !composing(e) && !shown_.empty()) {
    // Opens the focused line, or the first when no line has the focus or its id is not on screen.
    int i = e.focus && e.focus->attr("v2Line") ? indexOf(*e.focus->attr("v2Line")) : 0;
    openRowSheet(i < 0 ? 0 : i);
    return true;
  }
  return false;
}

bool V2View::onSwipe(const P::Event& e) {
  if (rs_ < 0) return false;
  // A swipe that leads to no other row leaves the sheet as it is, menu included, because
  // openRowSheet would reset it.
  int i = ui::swipeIndex(rs_, static_cast<int>(shown_.size()), e.dx);
  if (i != rs_) openRowSheet(i);
  return true;
}

bool V2View::onTimer(const std::string& name) { return code_->onTimer(name); }

void V2View::onVisible() { code_->onVisible(); }

// ---- Row sheet and big view ----------------------------------------------------------------------

int V2View::indexOf(const std::string& rowId) const {
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i].rowId == rowId) return static_cast<int>(i);
  return -1;
}

// Also used to move to another row, so the menu and the copied mark start afresh for each. The
// focus is sent after the layer, since its target is part of that HTML.
void V2View::openRowSheet(int index) {
  if (index < 0 || index >= static_cast<int>(shown_.size())) return;
  rs_ = index;
  rsMenu_ = rsCopied_ = false;
  drawRowSheet();
  host_.effect(P::focus(std::string("#") + ui::ROW_SHEET_ID + " [data-v2-rs-big]", false));
}

void V2View::drawRowSheet() {
  // Reached with an invalid index, for example after the lines changed, it closes the layer
  // instead of reading past shown_.
  if (rs_ < 0 || rs_ >= static_cast<int>(shown_.size())) return closeRowSheet();
  // The backdrop carries the close marker, so a press beside the sheet ends up in clickRowSheet()
  // and closes it.
  std::string html = "<div class=\"v2-rs-back v2-rs-bg\" data-v2-rs-close></div>" +
                     ui::rowSheetHtml(shown_[rs_], rs_, static_cast<int>(shown_.size()), {rsMenu_, rsCopied_});
  host_.effect(P::layer(ROW_SHEET_LAYER, html));
}

void V2View::closeRowSheet() {
  // Returning here keeps handleQuery() and offScreen() from sending a layer effect when no row
  // sheet is open.
  if (rs_ < 0) return;
  rs_ = -1;
  rsMenu_ = rsCopied_ = false;
  host_.effect(P::layer(ROW_SHEET_LAYER, std::nullopt));
}

// Reads shown_[rs_] unchecked; clickRowSheet() has tested the index, the copy block and the text
// before calling.
void V2View::openBig() {
  big_ = true;
  host_.effect(P::layer(BIG_VIEW_LAYER, ui::bigViewHtml(shown_[rs_])));
  host_.effect(P::focus("[data-v2-big-close]", false));
}

void V2View::closeBig() {
  if (!big_) return;
  big_ = false;
  host_.effect(P::layer(BIG_VIEW_LAYER, std::nullopt));
}

void V2View::storePicks() { writePicks(env_.storage, V2_PROD_KEY, picked_); }
void V2View::storeMixes() { writePicks(env_.storage, V2_MIX_KEY, mixes_); }

}  // namespace tivra
