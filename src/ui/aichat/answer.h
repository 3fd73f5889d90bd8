// Answers as HTML: a card answer as paragraphs and quote cards that lead back to their lines, its
// collapsed sources line, and a free answer as plain text and escaped paragraphs.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra::ui::aichat {

// One numbered evidence line as the dialog knows it: its item, the line's text, the item's title
// (without a leading card number) and the item's sources.
struct QuoteLine {
  std::string item, text, title;
  std::vector<std::string> sources;
};
using QuoteLines = std::map<int, QuoteLine>;
using Quotes = std::map<std::string, std::string>;  // line number as text -> quoted text

// quoteSources: the source ids written in the quote's body (else the answer's sources of the line's
// item), at most 2, then the source names in parentheses of the body.
std::vector<std::string> quoteSources(std::string_view text, const QuoteLine* line, const std::vector<std::string>& sources);
// quoteCardHtml: one quoted line as a button that leads to its line.
std::string quoteCardHtml(int n, std::string_view text, const QuoteLine* line, const std::vector<std::string>& names);
// answerBlocksHtml: the answer split at its line tags; quoted tags become quote cards, the rest vanish.
std::string answerBlocksHtml(std::string_view answer, const Quotes& quotes, const QuoteLines& lines,
                             const std::vector<std::string>& names);
// answerSourcesHtml: the collapsed "근거 · 출처 N" line, or "".
std::string answerSourcesHtml(std::string_view answer, const Quotes& quotes, const QuoteLines& lines,
                              const std::vector<std::string>& sources);
// plainAnswer: a free answer without bold and heading marks, line ends normalised, trimmed.
std::string plainAnswer(std::string_view answer);
// freeAnswerHtml: plainAnswer split into escaped paragraphs, line breaks kept.
std::string freeAnswerHtml(std::string_view answer);

}  // namespace tivra::ui::aichat
