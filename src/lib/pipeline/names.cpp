// Name rules of the pipeline: renal values taken out of the text, brand words of a drug, and the
// drug row an exactly typed name moves to the top.
#include <algorithm>

#include "lib/text/norm.h"
#include "lib/pipeline/pipeline.h"
#include "lib/text/regex.h"
#include "lib/search/nametable.h"

namespace tivra {

// Holds the name rules that work on normalised text. stripRenalValues cleans the query text, while
// exactNameHit picks the drug row to move up, using isBrandOf to tell a typed brand from a generic
// name. isBrandOf in turn skips the maker names listed here, so a brand is recognised with or
// without its company in front.
const std::vector<std::string>& MAKER_PREFIX() {
  static const std::vector<std::string> makers = {
      "동아", "대웅", "한미", "유한", "종근당", "중외", "제이더블유중외", "jw중외", "제일", "일동", "보령", "녹십자",
      "동국", "삼진", "명문", "하나", "대한", "한국", "씨제이", "에스케이", "일양", "광동", "삼일", "신풍", "경동",
      "부광", "환인", "국제", "동화", "영진", "현대", "안국", "휴온스", "한림", "건일", "태준", "삼성", "일성",
      "유니온", "이연", "한독", "동광", "코오롱", "삼아", "조아"};
  return makers;
}

// Only the number goes and the name stays: "crcl 30 메트포르민" becomes "crcl 메트포르민".
std::string stripRenalValues(std::string_view q) {
  static const JsRegex re = JsRegex::literal(
      "((?<![A-Za-z])(?:egfr|gfr|crcl|ccr)(?![A-Za-z])|(?<![A-Za-z])cr|크레아티닌)\\s*\\d+(?:\\.\\d+)?", "gi");
  return re.replace(q, std::string_view("$1"));
}

bool SearchPipeline::isBrandOf(const Drug& drug, std::string_view token) const {
  std::string t = norm(token);
  if (t.empty()) return false;
  static const char* const extra[] = {"모티리움"};
  for (const char* e : extra) {
    if (t != e) continue;
    bool named = norm(drug.name_ko) == t || norm(drug.name_en) == t;
    for (auto& a : drug.aliases) named = named || norm(a) == t;
    if (named) return true;
  }
  // The token needs to match only the beginning of a product name, either at once or right after a
  // maker name. Since the maker is known to be a prefix, the compare position is always within the
  // name.
  for (const Product& p : drug.products) {
    for (const std::string* name : {&p.name, p.display ? &*p.display : nullptr}) {
      if (!name) continue;
      std::string n = norm(*name);
      if (n.rfind(t, 0) == 0) return true;
      for (const std::string& m : MAKER_PREFIX())
        if (n.rfind(m, 0) == 0 && n.compare(m.size(), t.size(), t) == 0) return true;
    }
  }
  return false;
}

std::optional<Hit> SearchPipeline::exactNameHit(const ParsedQuery& pq, const std::vector<Hit>& hits) const {
  if (pq.tokens.size() != 1 || hits.empty() || pq.intent || pq.pregnant || pq.lactating) return std::nullopt;
  std::string t = norm(pq.tokens[0]);
  if (charCount(t) < 2) return std::nullopt;
  double top = hits.front().score;
  std::vector<size_t> cands;
  for (size_t i = 0; i < hits.size(); ++i) {
    const Hit& h = hits[i];
    if (h.kind == "drug" && !h.productSeq && h.exact && !h.ageNote && h.score >= top) cands.push_back(i);
  }
  if (cands.empty()) return std::nullopt;
  // A lone candidate already in first place needs no move, unless a row of another kind ties its
  // score.
  if (cands.size() == 1 && cands[0] == 0) {
    bool rival = std::any_of(hits.begin() + 1, hits.end(), [&](const Hit& h) { return h.kind != "drug" && h.score == top; });
    if (!rival) return std::nullopt;
  }
  for (size_t i : cands) {
    auto d = std::get_if<const Drug*>(&hits[i].ref);
    if (!d) continue;
    const Drug& drug = **d;
    std::string ko = drug.name_ko.substr(0, drug.name_ko.find(' '));
    bool generic = norm(ko) == t || norm(drug.name_en) == t;
    // A typed brand qualifies by itself, a generic name only if the drug has regimens; the first
    // candidate that passes wins.
    if ((isBrandOf(drug, t) && !generic) || (generic && !drug.regimens.empty())) return hits[i];
  }
  return std::nullopt;
}

}  // namespace tivra
