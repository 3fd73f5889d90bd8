// The AI dialog in the controller: opening and closing, tabs, keys and typing inside it, drawing
// (typing, caret and composition survive every redraw), the allowance and the band under a screen.
#include "app/app.h"

#include <algorithm>

#include "lib/data/json.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"
#include "ui/aichat/band.h"
#include "ui/aichat/question.h"
#include "ui/aichat/texts.h"
#include "ui/html.h"

namespace tivra {

namespace P = protocol;
namespace A = ui::aichat;

namespace {
constexpr double kQuotaFreshMs = 300'000;

// A title without its leading card number ("12. ", "3a. ").
std::string withoutNumber(const std::string& title) {
  static const JsRegex re = JsRegex::literal("^\\d+[a-z]?\\.\\s*");
  return re.replace(title, "");
}

std::string itemTitle(const EvidenceItem& item) {
  if (auto c = std::get_if<const Card*>(&item.ref)) return (*c)->title;
  if (auto d = std::get_if<const Drug*>(&item.ref)) return (*d)->name_ko;
  return std::get<const Set*>(item.ref)->name;
}

P::Effect raw(const std::string& json) { return P::Effect{json}; }
}  // namespace

void App::installAi() {
  seams_.aiBox = [this](const std::string& screen) { return aiBox(screen); };
  seams_.chat.isOpen = [this] { return chat_.has_value(); };
  seams_.chat.close = [this] { closeChat(); };
  // On a screen: its card question; without one: the free question.
  seams_.chat.open = [this](const View* on) {
    if (on) openChat("card");
    else openAsk();
  };
  seams_.reportLine = [this](const std::string& screen) { return fbLine(screen); };
  seams_.wrongResultHtml = [this] { return wrongResultHtml("wrong"); };
  seams_.missingItemHtml = [this](const std::string&) { return wrongResultHtml("missing"); };
}

std::string App::aiGate() {
  account::Supa* supa = accountSupa();
  if (!supa || !supa->hasSession()) return "login";
  return ai_.gate == "login" ? "ok" : ai_.gate;
}

std::optional<EvidenceItem> App::aiOpenItem() const {
  if (!state_.view) return std::nullopt;
  const View& v = *state_.view;
  if (v.kind == "drug")
    for (const Drug& d : data_->drugs)
      if (d.id == v.id) return EvidenceItem{&d};
  if (v.kind == "card")
    for (const Card& c : data_->cards)
      if (c.id == v.id) return EvidenceItem{&c};
  if (v.kind == "set")
    for (const Set& s : data_->sets)
      if (s.id == v.id) return EvidenceItem{&s};
  return std::nullopt;
}

const std::vector<std::string>& App::drugFirstNames() {
  if (drugNames_.empty())
    for (const Drug& d : data_->drugs) {
      std::string w = d.name_ko.substr(0, d.name_ko.find(' '));
      if (u16Length(w) >= 2 && std::find(drugNames_.begin(), drugNames_.end(), w) == drugNames_.end()) drugNames_.push_back(w);
    }
  return drugNames_;
}

// ---- Opening and closing ------------------------------------------------------------------------

void App::openAsk() {
  if (!serverConfigured()) return;
  if (chat_) {
    if (A::shownTab(chatView()) != "free") setChatTab("free", false);
    return;
  }
  openChat(aiOpenItem() ? "card" : "home", std::nullopt, "free");
}

void App::openChat(const std::string& from, std::optional<std::string> question, const std::string& tab) {
  Chat c;
  c.id = ++chatIds_;
  c.from = from;
  if (from == "search") {
    for (const Hit& h : state_.hits) {
      if (c.searched.size() >= 3) break;
      if (auto p = std::get_if<const Card*>(&h.ref); p && *p && h.kind == "card") c.searched.push_back(EvidenceItem{*p});
      else if (auto d = std::get_if<const Drug*>(&h.ref); d && *d && h.kind == "drug") c.searched.push_back(EvidenceItem{*d});
      else if (auto s = std::get_if<const Set*>(&h.ref); s && *s && h.kind == "set") c.searched.push_back(EvidenceItem{*s});
    }
    if (!c.searched.empty()) c.item = c.searched.front();
  } else {
    c.item = aiOpenItem();
  }
  c.cardOk = c.item.has_value();
  c.tab = c.cardOk ? tab : "free";
  c.back = state_.view ? "card" : !blank(state_.query) ? "search" : "home";
  c.turns["card"];
  c.turns["free"];
  if (question && c.tab == "free") c.drafts["free"] = u16Slice(*question, 0, static_cast<long>(ai::kAiMaxFree));
  bool sendNow = question && c.tab == "card" && aiGate() == "ok";
  if (sendNow) c.drafts["card"] = *question;
  chat_ = std::move(c);
  renderChat("input", "end");
  if (accountSupa() && accountSupa()->hasSession()) refreshAiQuota(true);
  if (sendNow) sendChat();
}

void App::closeChat() {
  if (!chat_) return;
  chat_.reset();
  renderChat("", "");
  updateAiBand();
  if (!flags_.coarse) effect(P::focus("#q", false));
}

void App::setChatTab(const std::string& tab, bool focusTab) {
  if (!chat_) return;
  if (tab == "card" && !chat_->cardOk) {
    toast("‘이 카드로 질문’은 " + std::string(A::kAiCardTabHint));
    return;
  }
  chat_->tab = tab;
  renderChat(focusTab ? "tab" : "input", "end");
}

// ---- Drawing ------------------------------------------------------------------------------------

A::ChatView App::chatView() {
  A::ChatView v;
  v.gate = aiGate();
  v.remaining = ai_.remaining;
  v.limit = ai_.limit;
  v.newAccount = ai_.newAccount;
  v.first = ai_.first;
  v.expired = ai_.expired;
  v.deviceOut = ai_.deviceOut && ai_.remaining && *ai_.remaining == 0;
  v.coarse = flags_.coarse;
  v.names = drugFirstNames();
  if (!chat_) return v;
  const Chat& c = *chat_;
  v.tab = c.tab;
  v.cardOk = c.cardOk;
  v.back = c.back;
  std::string tab = A::shownTab(v);
  v.turns = &c.turns.at(tab);
  auto d = c.drafts.find(tab);
  v.draft = d == c.drafts.end() ? "" : d->second;
  const auto& other = c.turns.at(tab == "card" ? "free" : "card");
  v.busyOther = std::any_of(other.begin(), other.end(), [](const A::ChatTurn& t) { return t.busy; });
  if (c.ctx)
    for (const EvidenceCard& e : c.ctx->cards) v.basis.push_back(withoutNumber(e.title));
  else if (c.item)
    v.basis.push_back(withoutNumber(itemTitle(*c.item)));
  std::map<std::string, const EvidenceCard*> cards;
  if (c.ctx)
    for (const EvidenceCard& e : c.ctx->cards) cards[e.id] = &e;
  for (const auto& [n, line] : aiLines_) {
    A::QuoteLine q{line.item, line.text, "", {}};
    if (auto it = cards.find(line.item); it != cards.end()) {
      q.title = withoutNumber(it->second->title);
      q.sources = it->second->sources;
    }
    v.lines[n] = std::move(q);
  }
  return v;
}

void App::renderChat(const std::string& focus, const std::string& land) {
  if (!chat_) {
    region("aichat", "");
    frame_.attrs.push_back({"aichat", {"hidden", ""}});
    frame_.classes.push_back({":root", {"aichat-on", false}});
    effect(raw(R"({"kind":"chatFit","clear":true})"));
    return;
  }
  A::ChatView v = chatView();
  std::string tab = A::shownTab(v);
  drawn_.erase("aichat");  // the live input stays: the region is always patched
  region("aichat", ui::nbUnits(A::chatHtml(v)), "patch");
  frame_.attrs.push_back({"aichat", {"hidden", std::nullopt}});
  frame_.classes.push_back({":root", {"aichat-on", true}});
  // A focused input survives the patch as it was: its state follows the new drawing here.
  A::InputState in = A::chatInputState(v);
  std::string inputId = A::chatInputId(tab);
  if (in.present) {
    frame_.attrs.push_back({inputId, {"disabled", in.disabled ? std::optional<std::string>("") : std::nullopt}});
    frame_.attrs.push_back({inputId, {"placeholder", in.placeholder}});
  }
  effect(raw("{\"kind\":\"chatFit\",\"long\":" + json::quote(ai::aiText("placeholderFree")) +
             ",\"short\":" + json::quote(ai::aiText("placeholderFreeShort")) + "}"));
  if (!land.empty()) effect(raw("{\"kind\":\"chatLand\",\"mode\":" + json::quote(land) + "}"));
  if (focus == "tab") effect(P::focus("#aic-tab-" + tab, false));
  else if ((!focus.empty() || focusAiIn_) && in.present && !in.disabled && !flags_.coarse)
    effect(P::focus("#" + inputId, false));
}

void App::renderChatSoft() {
  if (!chat_) return;
  A::ChatView v = chatView();
  A::InputState in = A::chatInputState(v);
  bool typing = focusAiIn_ && !blank(v.draft) && in.present && !in.disabled;
  if (!typing) return renderChat("", "keep");
  frame_.regions.push_back({"aic-info", A::aiInfoHtml(v), ""});
  frame_.attrs.push_back({"aic-send", {"disabled", in.sendDisabled ? std::optional<std::string>("") : std::nullopt}});
}

// ---- Events inside the dialog ---------------------------------------------------------------------

bool App::onChatClick(const P::Event& e) {
  if (e.closest("aiHeader")) {
    openAsk();
    return true;
  }
  if (e.closest("aiOpen")) {
    openChat("card");
    return true;
  }
  if (e.closest("aiAsk")) {
    openChat("search", jsTrim(state_.query));
    return true;
  }
  if (!chat_) return false;
  if (e.closest("aiClose")) closeChat();
  else if (const P::Node* n = e.closest("aiTab")) setChatTab(*n->attr("aiTab") == "card" ? "card" : "free", false);
  else if (e.closest("aiSend")) sendChat();
  else if (e.closest("aiSignup") || e.closest("aiAccount")) {
    bool signup = e.closest("aiSignup") != nullptr;
    leaveChatForAccount();
    openAccount(signup);
  } else if (const P::Node* n = e.closest("aiLine")) {
    int line = std::atoi(n->attr("aiLine")->c_str());
    closeChat();
    gotoAiLine(line);
  } else if (const P::Node* n = e.closest("aiGo")) goChatLink(static_cast<size_t>(std::atol(n->attr("aiGo")->c_str())));
  else if (const P::Node* n = e.closest("aiCopy")) copyChatAnswer(static_cast<size_t>(std::atol(n->attr("aiCopy")->c_str())));
  return true;  // a click inside the open dialog is the dialog's
}

bool App::onChatKey(const P::Event& e) {
  if (!chat_) return false;
  bool comp = e.composing || e.keyCode == 229;
  const P::Node* t = e.target();
  if (e.key == "Escape") {
    if (comp) return true;
    frame_.prevent = true;
    std::string tab = A::shownTab(chatView());
    if (A::chatEscAction(focusAiIn_, chat_->drafts[tab]) == "blur") effect(P::blur());
    else closeChat();
    return true;
  }
  if (e.key == "Enter" && t && t->attr("aiIn")) {
    if (t->tag == "textarea") {
      std::string action = A::chatEnterAction({e.shift, e.ctrl || e.meta, comp, flags_.coarse});
      if (action == "send") {
        frame_.prevent = true;
        sendChat();
      }
    } else if (!comp) {
      frame_.prevent = true;
      sendChat();
    }
    return true;
  }
  if (t && t->attr("aiTab") && (e.key == "ArrowLeft" || e.key == "ArrowRight" || e.key == "Home" || e.key == "End")) {
    std::vector<std::string> tabs;
    if (chat_->cardOk) tabs.push_back("card");
    tabs.push_back("free");
    auto at = std::find(tabs.begin(), tabs.end(), *t->attr("aiTab"));
    long i = at == tabs.end() ? 0 : at - tabs.begin(), n = static_cast<long>(tabs.size());
    if (e.key == "ArrowLeft") i = (i - 1 + n) % n;
    else if (e.key == "ArrowRight") i = (i + 1) % n;
    else i = e.key == "Home" ? 0 : n - 1;
    frame_.prevent = true;
    if (tabs[i] != A::shownTab(chatView())) setChatTab(tabs[i], true);
    return true;
  }
  if (e.key == "Tab" && !e.alt && !e.ctrl && !e.meta) {
    frame_.prevent = true;
    effect(raw(std::string(R"({"kind":"cycleFocus","sel":"#aichat","back":)") + (e.shift ? "true" : "false") + "}"));
    return true;
  }
  return true;  // the page below takes no keys while the dialog is open
}

bool App::onChatInput(const P::Event& e) {
  const P::Node* t = e.target();
  if (!chat_ || !t || !t->attr("aiIn")) return false;
  std::string tab = A::shownTab(chatView());
  std::string value = e.value.value_or("");
  chat_->drafts[tab] = value;
  if (tab == "free") {
    size_t n = u16Length(value);
    frame_.regions.push_back({"aic-count", std::to_string(n) + "/2000", ""});
    frame_.classes.push_back({"aic-count", {"near", n >= 1900}});
    effect(raw(R"({"kind":"chatFit"})"));
  }
  return true;
}

// ---- Allowance ------------------------------------------------------------------------------------

void App::refreshAiQuota(bool force) {
  account::Supa* supa = accountSupa();
  if (!supa || !supa->hasSession()) {
    auto waiters = std::move(aiQuotaWaiters_);
    aiQuotaWaiters_.clear();
    for (auto& w : waiters) w(false);
    return;
  }
  if (aiQuotaBusy_) return;
  if (!force && ai_.at > 0 && env_.clock.nowMs() - ai_.at < kQuotaFreshMs) {
    auto waiters = std::move(aiQuotaWaiters_);
    aiQuotaWaiters_.clear();
    for (auto& w : waiters) w(ai_.remaining.has_value());
    return;
  }
  aiQuotaBusy_ = true;
  aiClient_.quota([this](ai::QuotaResult r) {
    aiQuotaBusy_ = false;
    auto waiters = std::move(aiQuotaWaiters_);
    aiQuotaWaiters_.clear();
    if (r.kind != "network") {
      AiDoor before = ai_;
      applyQuota(r);
      bool changed = before.gate != ai_.gate || before.remaining != ai_.remaining || before.limit != ai_.limit ||
                     before.newAccount != ai_.newAccount || before.deviceOut != ai_.deviceOut || before.expired != ai_.expired;
      if (changed) syncAiViews();
    }
    for (auto& w : waiters) w(r.kind == "ok");
  });
}

void App::applyQuota(const ai::QuotaResult& r) {
  ai_.at = env_.clock.nowMs();
  if (r.kind == "auth") {
    ai_.gate = "login";
    ai_.remaining.reset();
    ai_.deviceOut = false;
    ai_.expired = true;
    return;
  }
  if (r.kind != "ok" || !r.quota) return;
  const ai::AiQuota& q = *r.quota;
  ai_.gate = q.banned ? "banned" : q.confirmed ? "ok" : "unconfirmed";
  ai_.remaining = q.remaining;
  ai_.limit = q.limit > 0 ? q.limit : q.newAccount ? ai::kAiNewDaily : ai::kAiDaily;
  ai_.newAccount = q.newAccount;
  ai_.deviceOut = ai::deviceCapped(q);
  ai_.expired = false;
  if (!q.v3 || q.remaining <= 0) ai_.first.reset();
  else ai_.first = q.firstMain && !aiDevice_.askedToday(env_.storage, env_.clock.nowMs()) ? "main" : "later";
}

void App::syncAiViews() {
  if (chat_) renderChatSoft();
  updateAiBand();
}

std::string App::aiBox(const std::string&) {
  bool counted = aiGate() == "ok" && ai_.remaining;
  return A::aiBandHtml(counted ? ai_.remaining : std::nullopt, ai_.limit);
}

void App::updateAiBand() {
  if (!state_.view || (state_.view->kind != "card" && state_.view->kind != "drug" && state_.view->kind != "set")) return;
  std::string band = aiBox(state_.view->kind + ":" + state_.view->id);
  size_t open = band.find('>') + 1, close = band.rfind("</div>");
  frame_.regions.push_back({"ai-box", band.substr(open, close - open), ""});
}

}  // namespace tivra
