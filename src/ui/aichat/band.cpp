// The card band and the search entry row.
#include "ui/aichat/band.h"

#include <algorithm>

#include "lib/text/jstrim.h"
#include "ui/aichat/texts.h"
#include "ui/html.h"
#include "ui/icons.h"

namespace tivra::ui::aichat {

std::string aiMark() { return "<span class=\"ai-ic\">" + icon("ask") + "</span>"; }

// A positive limit is used but capped at kAiDaily. Zero or less counts as not known, and only then
// does newAccount choose between the two defaults.
int shownLimit(int limit, bool newAccount) {
  if (limit > 0) return std::min(limit, ai::kAiDaily);
  return newAccount ? ai::kAiNewDaily : ai::kAiDaily;
}

std::string aiBandHtml(std::optional<int> remaining, int limit) {
  std::string h = "<div class=\"ai-box\" id=\"ai-box\" data-ai-box><button type=\"button\" class=\"ai-band\" data-ai-open>" + aiMark() +
                  "<span class=\"ai-band-t\">" + esc(kAiAskCard) + "</span>";
  // An unknown count leaves the number out. A known one is cut to the limit shown, so 7 left with
  // a limit of 5 reads 5/5.
  if (remaining) {
    int lim = shownLimit(limit, false);
    h += "<small class=\"ai-band-n\">오늘 " + std::to_string(std::min(*remaining, lim)) + "/" + std::to_string(lim) + "</small>";
  }
  return h + "</button></div>";
}

// The query is trimmed, then escaped, before it goes into the label. selected changes nothing but
// the class.
std::string aiEntryHtml(std::string_view query, bool selected) {
  return std::string("<button type=\"button\" class=\"nav-item ai-entry") + (selected ? " sel" : "") +
         "\" data-ai-ask title=\"이 검색 결과 카드로 " + esc(kAiAsk) + "\">" + aiMark() + "<span class=\"nav-t\"><b>" +
         esc(kAiAsk) + ": “" + esc(jsTrim(query)) + "”</b><small>상위 카드 근거로만 · 숫자는 카드 원문 인용</small></span>"
         "<kbd class=\"kbd\">Enter</kbd></button>";
}

}  // namespace tivra::ui::aichat
