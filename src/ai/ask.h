// ai/: the AI client: limits, texts, the checked question request and the reading of every reply.
// The AI client: a question becomes a checked request to the backend's `ask` function with its
// evidence, every reply becomes one result value with one Korean line, and the daily allowance is
// read. No operation ever fails to its caller: every outcome is a result value.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/supa.h"
#include "ai/limits.h"
#include "ai/reply.h"
#include "ai/texts.h"
#include "lib/ai/context.h"

namespace tivra::ai {

struct HistoryTurn {
  std::string q, a;
};

struct AskRequest {
  std::string mode;  // "free", else a card question
  std::string question;
  std::optional<AskContext> context;  // card mode
  std::vector<HistoryTurn> history;   // free mode
};

// cleanAsk: trimmed and cut to 500 (card) or 2000 (free) UTF-16 units; none when empty.
std::optional<std::string> cleanAsk(std::string_view text, std::string_view mode);
// followUpQuestion: a card follow-up as "앞 질문: " + previous + line break + "이어서: " + question,
// within the card question's limit. The new question always arrives whole (cleaned to its own limit):
// the previous question is cut to the room left, and left out (the question alone) when none is left.
std::string followUpQuestion(std::string_view previous, std::string_view question);
// cleanHistory: each turn trimmed and cut; turns with an empty side or personal data dropped; the last two.
std::vector<HistoryTurn> cleanHistory(const std::vector<HistoryTurn>& turns);

class AiClient {
 public:
  // getSupa answers the backend client or null, asked anew on every call; device answers this
  // device's identifier (none leaves it out).
  AiClient(std::function<account::Supa*()> getSupa, std::function<std::optional<std::string>()> device)
      : getSupa_(std::move(getSupa)), device_(std::move(device)) {}

  bool signedIn() const;
  void ask(const AskRequest& request, std::function<void(AskResult)> done);
  void quota(std::function<void(QuotaResult)> done);

 private:
  std::function<account::Supa*()> getSupa_;
  std::function<std::optional<std::string>()> device_;
};

}  // namespace tivra::ai
