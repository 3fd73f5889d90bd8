// Tool rows chosen by the user's words: the pill finder, the user's own sheet, the children's
// antibiotic and emergency sheets, and the kidney-function check.
#include <algorithm>

#include "lib/text/norm.h"
#include "lib/dict/pills.h"
#include "lib/pipeline/pipeline.h"
#include "lib/text/regex.h"

namespace tivra {
namespace {

// Adds shortcut rows to a search's results when the words ask for a tool. Rows that should lead
// are collected in front and put before the results at the end, while a possible pill imprint is
// held apart because its place depends on what else was found. Each tool depends on a callback in
// env_, except the user's own sheet, which only asks for a count. Tokens are compared whole; the
// regexes on the raw text also catch spellings with spaces inside.
bool anyToken(const ParsedQuery& pq, std::initializer_list<const char*> words) {
  for (const std::string& t : pq.tokens)
    for (const char* w : words)
      if (t == w) return true;
  return false;
}

Hit tool(const std::string& id, std::string title, std::string subtitle, double score) {
  Hit h;
  h.kind = "tool";
  h.id = id;
  h.title = std::move(title);
  h.subtitle = std::move(subtitle);
  h.score = score;
  h.ref = ToolRef{id, std::nullopt, std::nullopt, std::nullopt};
  return h;
}

std::string trimmed(std::string_view s) {
  static const JsRegex re = JsRegex::literal("^\\s+|\\s+$", "g");
  return re.replace(s, std::string_view(""));
}

// Changes ASCII letters only, so "ab12" becomes "AB12" and the bytes of Korean text pass
// unchanged.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

}  // namespace

void SearchPipeline::addTools(std::vector<Hit>& rows, const ParsedQuery& pq) const {
  const std::string& raw = pq.raw;
  std::vector<Hit> front;
  std::optional<Hit> imprint;
  // The callback is tested first because calling an empty std::function throws.
  bool pillsOk = env_.pillsOk && env_.pillsOk();
  static const JsRegex carried = JsRegex::literal("지참\\s*약|낱알\\s*식별");
  static const JsRegex mine = JsRegex::literal("내\\s*한\\s*장");
  if (pillsOk) {
    if (anyToken(pq, {"알약", "낱알", "낱알식별", "식별", "약모양", "각인", "알약찾기", "알약식별", "모르는약", "지참약",
                      "가져온약", "가져온", "지참"}) ||
        carried.test(std::string_view(raw))) {
      front.push_back(tool("pills", "알약 찾기 — 지참약 확인", "각인 · 색 · 모양 — 식약처 낱알식별", 2000));
    } else if (std::string t = trimmed(raw); looksLikeImprint(t)) {
      // Starts at score 0 as a mere guess; the title shows capitals, but the row carries the
      // trimmed text as typed.
      imprint = tool("pills", "각인으로 찾기 → " + upper(t), "낱알 · 알약 찾기 (식약처 낱알식별 — 정확 일치 > 앞부분 일치)", 0);
      std::get<ToolRef>(imprint->ref).text = t;
    }
  }
  // Looks inside the raw text, so the word also counts when it is joined to another one.
  bool peds = raw.find("소아") != std::string::npos || raw.find("어린이") != std::string::npos || anyToken(pq, {"소아"});
  // At most one of the three sheets is added: the user's own, then the children's antibiotics,
  // then the children's emergency sheet. The pill row above is independent of this choice.
  if (anyToken(pq, {"내한장", "즐겨찾기", "북마크", "favorite", "favorites", "mine"}) || mine.test(std::string_view(raw))) {
    int n = env_.mineCount ? env_.mineCount() : 0;
    front.push_back(tool("mine", "내 한 장", "☆ 로 고른 약 줄 " + std::to_string(n) + "개 — 이 체중으로 한 화면", 2000));
  } else if (env_.hasPedsAbx && env_.hasPedsAbx() &&
             (anyToken(pq, {"소아항생제", "항생제한장", "abx", "antibiotic", "antibiotics"}) ||
              (anyToken(pq, {"항생제"}) && anyToken(pq, {"소아", "한장", "어린이", "시럽"})))) {
    front.push_back(tool("pabx", "소아 경구 항생제 한 장", "인후염 · 중이염 · 부비동염 · 폐렴 · 요로감염 · 피부 — 체중으로 mL", 2000));
  } else if (env_.hasPeds && env_.hasPeds() &&
             (anyToken(pq, {"소아응급", "소아소생", "소아코드", "코드시트", "브로슬로", "브로슬로우", "broselow", "pals",
                            "소아한장", "응급한장", "peds", "pedistat"}) ||
              (peds && anyToken(pq, {"응급", "소생", "심정지", "코드", "한장", "튜브", "삽관", "기도"})))) {
    front.push_back(tool("peds", "소아 응급 한 장", "체중 · 나이 하나로 약 · 전기충격 · 튜브 · 활력징후", 2000));
  }
  static const std::initializer_list<const char*> renalWords = {"egfr", "gfr", "ckd", "신기능", "크레아티닌", "신부전",
                                                                "신장애", "cr", "크레아틴", "crcl", "ccr"};
  // This branch returns early, so neither front nor the imprint row is added when the kidney check
  // applies.
  if (env_.hasRenal && env_.hasRenal() && anyToken(pq, renalWords)) {
    Hit r = tool("renal", "GFR로 점검", "신기능으로 만성약 중단 · 감량 · 주의", 2000);
    bool otherTokens = std::any_of(pq.tokens.begin(), pq.tokens.end(), [&](const std::string& t) {
      return std::none_of(renalWords.begin(), renalWords.end(), [&](const char* w) { return t == w; });
    });
    // If the query says more than kidney words, the first result stays on top and the check comes
    // second, 3 points lower: 500 gives 497. The emptiness test protects both front() and begin()
    // + 1. Otherwise the check leads with its 2000.
    if (otherTokens && !rows.empty()) {
      r.score = rows.front().score - 3;
      rows.insert(rows.begin() + 1, std::move(r));
    } else {
      rows.insert(rows.begin(), std::move(r));
    }
    return;  // the kidney check drops every other tool row of the pass
  }
  if (imprint) {
    // The imprint row gets the leading score only when it is the sole answer. Otherwise it goes
    // last with score 0, so a word that merely looks like an imprint does not displace real
    // results.
    if (rows.empty() && front.empty()) {
      imprint->score = 2000;
      rows.push_back(std::move(*imprint));
    } else {
      rows.push_back(std::move(*imprint));
    }
  }
  // Inserted as a block, so the pill row stays ahead of the sheet.
  rows.insert(rows.begin(), front.begin(), front.end());
}

}  // namespace tivra
