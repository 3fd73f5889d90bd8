// The AI dialog as HTML from its view record: header, tabs, info line, conversation and foot.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ai/reply.h"
#include "ui/aichat/answer.h"

namespace tivra::ui::aichat {

// Where a withheld free answer leads: a short query for the search box or a screen ("kind:id").
struct ChatLink {
  std::string q, open, label;
};

// One question and its outcome.
struct ChatTurn {
  std::string q;
  bool busy = false;
  std::optional<ai::AskResult> result;
  std::optional<std::string> err;
  std::optional<ChatLink> link;
};

// Everything one drawing of the dialog needs.
struct ChatView {
  const std::vector<ChatTurn>* turns = nullptr;  // of the shown tab
  std::string draft;
  std::optional<int> remaining;
  std::string gate = "login";  // login, ok, unconfirmed, banned
  int limit = 5;
  bool newAccount = false, expired = false, deviceOut = false, busyOther = false;
  std::optional<std::string> first;  // "main" or "later"
  std::string tab = "free";          // asked for: card or free
  bool cardOk = false;
  std::string back = "card";  // card, search, home
  bool coarse = false;
  std::vector<std::string> basis, names;
  QuoteLines lines;
};

// The tab actually shown: free when asked for or without a card.
std::string shownTab(const ChatView& v);
std::string aiModelLine(const ChatView& v);
std::string aiInfoHtml(const ChatView& v);
std::string chatHtml(const ChatView& v);
// The id of the shown tab's input ("aic-in-card" or "aic-in-free").
std::string chatInputId(const std::string& tab);
// The input row's state the dialog keeps in step with a live input: disabled, placeholder.
struct InputState {
  bool present = false, disabled = false, sendDisabled = false;
  std::string placeholder;
};
InputState chatInputState(const ChatView& v);

}  // namespace tivra::ui::aichat
