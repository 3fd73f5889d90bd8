// Keys: the one keydown order of the page (search box, application root, document), the Enter
// gates of the result list, the Esc order and Ctrl+Enter.
#include "app/app.h"

#include "lib/session/ctrl_enter.h"
#include "lib/text/jstrim.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace P = protocol;

namespace {
// Routes each key press through a fixed chain of handlers and turns it into opening, copying,
// selecting or closing something. onKeyDown asks the command list, dialogs, search box and
// situation sheets in turn, then applies the page-wide keys; onSearchKey, enterOpen and onEscape
// carry out the details. The handlers share App's state, above all box_ (the text in the box) and
// state_.query (the query behind the shown hits), which can differ. Keys that belong to an input
// method's composition, also marked by key code 229, must not trigger actions.
bool composing(const P::Event& e) { return e.composing || e.keyCode == 229; }
bool isField(const P::Node* n) {
  if (!n) return false;
  return n->tag == "input" || n->tag == "textarea" || n->tag == "select" || n->editable;
}
bool inSearchBox(const P::Event& e) { return e.target() && e.target()->id == "q"; }
}  // namespace

// The order of the tests is the behaviour: a handler that returns early hides the key from those
// below it. The result of onSearchKey is ignored, so a key from the search box still reaches the
// later steps.
void App::onKeyDown(const P::Event& e) {
  // The command list keeps its keys: Esc closes it, the arrows and Enter work in the search box.
  if (cmdMode_ && !composing(e) && e.key == "Escape") {
    frame_.prevent = true;
    exitCmd(true);
    return;
  }
  if (inSearchBox(e) && onCmdKey(e)) return;
  if (onChatKey(e)) return;  // the open AI dialog takes every other key
  if (onAccountKey(e)) return;
  // The search box's own handler comes first.
  if (inSearchBox(e)) onSearchKey(e);
  // Then the application root's handler: Enter in a patient box applies its value now.
  if (e.key == "Enter" && !composing(e) && onVitalEnter(e)) return;
  // Then the document's handler: the situation sheets first.
  bool comp = composing(e);
  if (!comp && v2view_ && v2view_->onKey(e)) {
    frame_.prevent = true;
    return;
  }
  if (e.key == "Escape") {
    if (comp) return;  // the composition is cancelled and nothing else changes
    frame_.prevent = true;
    onEscape(e);
    return;
  }
  const P::Node* target = e.target();
  bool typing = isField(target);
  // Read after the search box's handler, which may just have opened a view. The !typing tests
  // below keep that same Enter from copying the new view as well.
  bool viewOpen = state_.view.has_value();
  bool modal = modalOpen();
  if (!comp && onShortcut(e, typing)) return;
  if (e.key == "Enter" && (e.ctrl || e.meta) && !e.shift && !e.alt && !typing && !comp && viewOpen) {
    frame_.prevent = true;
    ctrlEnter();
    return;
  }
  // Plain Enter copies only outside fields, with a view open and no modal, and not on
  // coarse-pointer devices; enterAction then weighs the modifiers and the focused element.
  if (e.key == "Enter" && !typing && !flags_.coarse && viewOpen && !modal) {
    EnterState s{e.ctrl || e.shift || e.alt || e.meta, comp, e.focus ? e.focus->tag : "", viewOpen, box_, openedText_};
    if (enterAction(s) == "copy") {
      frame_.prevent = true;
      copyCurrent();
      return;
    }
  }
  if (typing || modal) return;
  if (e.ctrl || e.alt || e.meta) return;
  if (e.key == "/") {
    // Prevented so that the slash only moves the focus and isn't typed into the box.
    frame_.prevent = true;
    effect(P::focus("#q", true));
    return;
  }
  // A key value of length 1 is a character, so typing anywhere starts a search; names such as "F5"
  // or "Tab" are longer and are left alone.
  if (e.key != " " && u16Length(e.key) == 1) effect(P::focus("#q", false));
}

// Returns true when the key was used. The tests run from special to general: the copy gates first,
// then the AI row, the arrows and Tab, and opening a hit last.
bool App::onSearchKey(const P::Event& e) {
  bool comp = composing(e);
  bool modsCtrl = e.ctrl || e.meta;
  if (e.key == "Enter" && modsCtrl && !e.shift && !e.alt && !comp) {
    frame_.prevent = true;
    ctrlEnter();
    return true;
  }
  if (e.key == "Enter") {
    bool mods = e.ctrl || e.shift || e.alt || e.meta;
    std::string focusTag = e.focus ? e.focus->tag : "input";
    EnterState s{mods, comp, focusTag, state_.view.has_value(), box_, openedText_};
    std::string action = enterAction(s);
    if (action == "none") {
      if (mods) frame_.prevent = true;
      return true;
    }
    if (action == "copy") {
      frame_.prevent = true;
      copyCurrent();
      return true;
    }
    // The typed text can be ahead of the query. A question is brought up to date here, because the
    // AI row below works only when both are equal.
    if (box_ != state_.query && seams_.isQuestionLike(box_)) setQuery(box_);
  }
  bool rows = !state_.hits.empty();
  // The AI row sits above the first hit: ArrowUp from hit 0 selects it and ArrowDown goes back to
  // hit 0. Both return early, so moveSel doesn't move the selection a second time.
  if (seams_.isQuestionLike(state_.query) && rows && box_ == state_.query) {
    if (e.key == "ArrowDown" && aiEntrySel_) {
      aiEntrySel_ = false;
      state_.selected = 0;
      frame_.prevent = true;
      render();
      return true;
    }
    if (e.key == "ArrowUp" && !aiEntrySel_ && state_.selected == 0) {
      aiEntrySel_ = true;
      frame_.prevent = true;
      render();
      return true;
    }
    if (e.key == "Enter" && aiEntrySel_ && !comp) {
      frame_.prevent = true;
      openChat("search", jsTrim(state_.query));
      return true;
    }
  }
  if ((e.key == "ArrowDown" || e.key == "ArrowUp") && rows) {
    frame_.prevent = true;
    moveSel(e.key == "ArrowDown" ? 1 : -1);
    return true;
  }
  // Tab steps through equally ranked candidates, backwards with Shift. With no tie, or with text
  // not yet searched, it keeps its normal effect.
  if (e.key == "Tab" && !e.ctrl && !e.alt && !e.meta && !state_.tie.empty() && tieChoice_ && box_ == state_.query) {
    frame_.prevent = true;
    // A negative sel means nothing is chosen yet, which enterOpen tests; the next line needs a
    // valid index from this step.
    tieChoice_ = choiceNext(*tieChoice_, e.shift ? -1 : 1);
    const std::string& key = tieChoice_->keys[tieChoice_->sel];
    // The first row of the candidate: a later product row of the same drug is not the candidate.
    for (size_t i = 0; i < state_.hits.size(); ++i)
      if (state_.hits[i].kind + ":" + state_.hits[i].id == key) {
        state_.selected = static_cast<int>(i);
        break;
      }
    aiEntrySel_ = false;
    render();
    return true;
  }
  if (e.key == "Enter" && !comp) {
    frame_.prevent = true;
    enterOpen();
    return true;
  }
  return false;
}

// Opens the selected hit unless one of the gates asks for a clearer choice. A gate shows its hint
// and returns without opening anything.
void App::enterOpen() {
  // The hits belong to state_.query, so newer text in the box is searched first; otherwise Enter
  // could open a row of the old result.
  if (box_ != state_.query) setQuery(box_);
  std::string q = jsTrim(state_.query);
  if (bareInitials(q)) {
    toast("자음만으로는 목록에서 고르세요 — ↑↓ Enter");
    return;
  }
  if (seams_.claims(state_.query)) return;
  int n = static_cast<int>(state_.hits.size());
  // Stops only while the first row is selected and Tab hasn't chosen; a row picked with the arrows
  // passes.
  if (!state_.tie.empty() && tieChoice_ && state_.selected == 0 && tieChoice_->sel < 0) {
    flashGray();
    toast("같은 순위 후보가 있습니다 — Tab 으로 고르세요");
    return;
  }
  if (!state_.fixed.empty() && !confirmGate_.pass(ConfirmCase{state_.query, state_.fixed, {}}).ok) {
    flashGray();
    toast("오타를 고쳐 찾았습니다 — 맞으면 Enter 한 번 더");
    return;
  }
  // The query is remembered when the hint is shown, so a second Enter on the same query goes
  // through, while a changed query gets the hint again.
  if (n > 1 && state_.selected == 0 && weakTop(state_.hits) && weakEnterQuery_ != state_.query) {
    weakEnterQuery_ = state_.query;
    weakHint_ = state_.query;
    toast("비슷하게 맞는 결과가 여럿입니다 — ↑↓ 로 고르거나 Enter 한 번 더");
    renderSide();
    return;
  }
  // Also covers an empty list, where n is 0.
  if (state_.selected < 0 || state_.selected >= n) return;
  // A copy, not a reference, so the row stays valid even if the calls below replace the hits.
  Hit row = state_.hits[state_.selected];
  remember(state_.query);
  open(row.kind, row.id, row.productSeq);
  if (flags_.coarse) effect(P::blur());
}

// Undoes one layer per press, from the command list down to hiding the window, and each branch
// returns so that the next press takes the next layer.
void App::onEscape(const P::Event& e) {
  if (cmdMode_) {
    exitCmd(true);
    return;
  }
  if (seams_.chat.isOpen()) {
    const P::Node* f = e.focus ? &*e.focus : nullptr;
    // Typed text in the AI input is kept: the first press only leaves the field, and a later one
    // closes the dialog.
    if (f && f->attr("aiIn") && f->value && !blank(*f->value)) effect(P::blur());
    else seams_.chat.close();
    return;
  }
  if (escSettingsPage()) return;
  if (modalOpen()) {
    state_.picker.reset();
    state_.settings = false;
    settingsPage_.clear();
    render();
    if (!flags_.coarse) effect(P::focus("#q", false));
    return;
  }
  // Comes before the view, so the branch that closes a view is reached only with a blank query.
  if (!blank(state_.query)) {
    if (v2view_) v2view_->resetView();
    putBox("");
    setQuery("");
    navTyped();
    return;
  }
  if (state_.view) {
    if (compact()) return navBack();
    if (v2view_) v2view_->resetView();
    state_.view.reset();
    render();
    return;
  }
  // The box can hold text although the query is blank, so it is tested separately.
  if ((v2view_ && v2view_->homeBusy()) || !box_.empty()) {
    if (v2view_) v2view_->resetView();
    putBox("");
    render();
    return;
  }
  hideByEsc(e);
}

void App::copyCurrent() { copyAnswer("rx"); }

void App::ctrlEnter() {
  std::optional<CopyAnswer> a;
  if (auto v = current()) a = seams_.answer(*v);
  // Falls back to the open view when the current item gives no answer.
  if (!a && state_.view) a = seams_.answer(*state_.view);
  CtrlEnterState s;
  s.canCopy = a && !a->text.empty();
  // canCopy must be set first: it keeps copyGate from running, and a from being read, when there
  // is no answer text.
  s.needsConfirm = s.canCopy && !copyGate(a->text);  // the gate shows its own line and toast
  s.desktop = flags_.desktop;
  CtrlEnterPlan plan = ctrlEnterAction(s);
  if (!plan.copy) return;
  copyText(a->text, plan.hide ? "복사했습니다 — 창을 숨기고 비웁니다" : "복사했습니다 — 검색 · 환자 값을 비웠습니다",
           "#detail [data-copy-rx]", plan.clear ? After::ClearAndHide : After::None);
}

}  // namespace tivra
