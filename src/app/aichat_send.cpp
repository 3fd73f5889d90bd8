// The AI dialog's questions: sending one at a time with its evidence, taking the result, and what an
// answer leads to (a quoted line on its screen, a withheld answer's dose screen, a copied answer).
#include "app/app.h"

#include <algorithm>

#include "lib/data/json.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"
#include "account/pii.h"
#include "ui/aichat/answer.h"
#include "ui/aichat/texts.h"

namespace tivra {

namespace P = protocol;
namespace A = ui::aichat;

namespace {
bool anyBusy(const std::vector<A::ChatTurn>& turns) {
  return std::any_of(turns.begin(), turns.end(), [](const A::ChatTurn& t) { return t.busy; });
}
std::string inputSel(const std::string& tab) { return "#" + A::chatInputId(tab); }
}  // namespace

void App::sendChat() {
  if (!chat_) return;
  Chat& c = *chat_;
  std::string tab = c.tab == "card" && c.cardOk ? "card" : "free";
  if (tab == "card" && !c.cardOk) return;
  std::string other = tab == "card" ? "free" : "card";
  if (anyBusy(c.turns[tab])) return;
  if (anyBusy(c.turns[other])) {
    toast(ai::aiText("busyOther"));
    return;
  }
  std::string mode = tab == "free" ? "free" : "card";
  auto question = ai::cleanAsk(c.drafts[tab], mode);
  if (!question) {
    toast(ai::aiText("empty"));
    return;
  }
  if (account::questionPii(*question)) {
    toast(ai::aiText("pii"));
    return;
  }
  account::Supa* supa = accountSupa();
  if (!supa || !supa->hasSession()) {
    ai_.gate = "login";
    renderChat("", "keep");
    return;
  }
  if (aiGate() != "ok" || (ai_.remaining && *ai_.remaining <= 0)) {
    renderChat("", "keep");
    return;
  }
  ai::AskRequest req;
  req.mode = mode;
  req.question = *question;
  if (tab == "card") {
    if (!c.ctx) {
      std::vector<EvidenceItem> found = c.searched;
      if (found.empty()) found = askHits(search_->pipeline().run(*question).hits, 4);
      c.ctx = buildAskContext(c.item, found, data_->drugs, remaining().ageMonths, remaining().weightKg);
      aiLines_ = contextLines(*c.ctx);
    }
    req.context = c.ctx;
    const A::ChatTurn* answered = nullptr;
    for (const A::ChatTurn& t : c.turns[tab])
      if (t.result) answered = &t;
    if (answered) req.question = ai::followUpQuestion(answered->q, *question);
  } else {
    for (const A::ChatTurn& t : c.turns[tab])
      if (t.result && t.result->kind == "answer") req.history.push_back({t.q, t.result->answer});
    if (req.history.size() > ai::kAiHistoryTurns) req.history.erase(req.history.begin(), req.history.end() - ai::kAiHistoryTurns);
  }
  c.turns[tab].push_back(A::ChatTurn{*question, true, std::nullopt, std::nullopt, std::nullopt});
  c.drafts[tab].clear();
  effect(P::setValue(inputSel(tab), ""));
  renderChat("input", "end");
  long id = c.id;
  aiClient_.ask(req, [this, id, tab](ai::AskResult r) { takeAskResult(id, tab, std::move(r)); });
}

void App::takeAskResult(long chatId, const std::string& tab, ai::AskResult r) {
  bool reached = r.kind == "answer" || r.kind == "blocked" || r.kind == "upstream";
  if (reached) {
    aiDevice_.markAsked(env_.storage, env_.clock.nowMs());
    if (r.kind == "upstream") ai_.first = ai_.first ? std::optional<std::string>("later") : std::nullopt;
    else ai_.first = r.remaining > 0 ? std::optional<std::string>("later") : std::nullopt;
  } else if (r.kind == "quota") {
    ai_.first.reset();
  }
  if (!chat_ || chat_->id != chatId) return;
  Chat& c = *chat_;
  auto& turns = c.turns[tab];
  if (turns.empty() || !turns.back().busy) return;
  A::ChatTurn& turn = turns.back();
  std::string mode = tab == "free" ? "free" : "card";
  bool removed = false;
  auto giveBack = [&] {
    if (blank(c.drafts[tab])) {
      c.drafts[tab] = turn.q;
      effect(P::setValue(inputSel(tab), turn.q));
    }
  };
  if (r.kind == "auth" || r.kind == "email_unconfirmed" || r.kind == "banned") {
    giveBack();
    turns.pop_back();
    removed = true;
    ai_.gate = r.kind == "auth" ? "login" : r.kind == "banned" ? "banned" : "unconfirmed";
    if (r.kind == "auth") {
      ai_.remaining.reset();
      ai_.expired = true;
      ai_.deviceOut = false;
    }
  } else if (r.kind == "answer") {
    turn.busy = false;
    ai_.remaining = r.remaining;
    if (r.limit) ai_.limit = *r.limit;
    ai_.gate = "ok";
    ai_.deviceOut = false;
    turn.result = std::move(r);
  } else if (r.kind == "blocked") {
    turn.busy = false;
    ai_.remaining = r.remaining;
    if (r.limit) ai_.limit = *r.limit;
    if (mode == "free" && r.reason == "dose") turn.link = doseLink(turn.q);
    turn.result = std::move(r);
  } else {
    turn.busy = false;
    if (r.kind == "quota") {
      ai_.remaining = 0;
      ai_.deviceOut = r.scope == "device";
    } else {
      giveBack();
    }
    turn.err = ai::askErrorLine(r, mode);
  }
  bool visible = A::shownTab(chatView()) == tab;
  if (visible) renderChat("", removed ? "end" : "answer");
  else renderChatSoft();
  updateAiBand();
  bool emptied = !removed && turns.back().result && ai_.remaining && *ai_.remaining <= 0;
  if (emptied) refreshAiQuota(true);
}

// ---- What an answer leads to ------------------------------------------------------------------------

void App::gotoAiLine(int n) {
  auto it = aiLines_.find(n);
  if (it == aiLines_.end()) return;
  const ContextLine& line = it->second;
  size_t colon = line.item.find(':');
  if (colon == std::string::npos) return;
  std::string kind = line.item.substr(0, colon), id = line.item.substr(colon + 1);
  bool wasOpen = state_.view && state_.view->kind == kind && state_.view->id == id && blank(state_.query);
  if (!wasOpen) {
    if (!blank(state_.query)) {
      putBox("");
      setQuery("");
    }
    open(kind, id, std::nullopt);
  }
  static const JsRegex head = JsRegex::literal("^[^:]{1,20}: ");
  static const JsRegex tail = JsRegex::literal("…$");
  static const JsRegex seps = JsRegex::literal("[\\s,()·/—:\\-]+");
  std::string text = tail.replace(head.replace(line.text, ""), "");
  std::vector<std::string> words;
  for (const std::u16string& w : seps.split(toU16(text)))
    if (w.size() >= 2 && std::find(words.begin(), words.end(), toU8(w)) == words.end()) words.push_back(toU8(w));
  std::string list;
  for (const std::string& w : words) list += (list.empty() ? "" : ",") + json::quote(w);
  effect(P::Effect{"{\"kind\":\"findLine\",\"sel\":\"#detail article, #side article\",\"words\":[" + list +
                   "],\"later\":" + (wasOpen ? "false" : "true") + ",\"ms\":1600}"});
}

std::optional<A::ChatLink> App::doseLink(const std::string& question) {
  if (v2view_)
    if (auto q = v2view_->shortQuery(question)) return A::ChatLink{*q, "", "티브라에서 용량 보기 ›"};
  for (const Hit& h : search_->pipeline().run(question).hits) {
    std::string what = h.kind == "card" ? "카드" : h.kind == "set" ? "세트" : h.kind == "drug" ? "약 화면" : "";
    if (what.empty()) continue;
    static const JsRegex num = JsRegex::literal("^\\d+[a-z]?\\.\\s*");
    return A::ChatLink{"", h.kind + ":" + h.id, num.replace(h.title, "") + " " + what + " 열기 ›"};
  }
  return std::nullopt;
}

void App::goChatLink(size_t i) {
  if (!chat_) return;
  const auto& turns = chat_->turns["free"];
  if (i >= turns.size() || !turns[i].link) return;
  A::ChatLink link = *turns[i].link;
  closeChat();
  if (!link.open.empty()) {
    size_t colon = link.open.find(':');
    if (!blank(state_.query)) {
      putBox("");
      setQuery("");
    }
    open(link.open.substr(0, colon), link.open.substr(colon + 1), std::nullopt);
  } else {
    putBox(link.q);
    setQuery(link.q);
  }
}

void App::copyChatAnswer(size_t i) {
  if (!chat_) return;
  const auto& turns = chat_->turns["free"];
  if (i >= turns.size() || !turns[i].result) return;
  copyText(A::plainAnswer(turns[i].result->answer), "답을 복사했습니다", std::nullopt, After::None);
}

void App::leaveChatForAccount() {
  if (!chat_) return;
  aiResume_ = A::shownTab(chatView());
  closeChat();
}

}  // namespace tivra
