// Short display names of products (see pname.h).
#include "lib/pick/pname.h"

#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {
// Builds a short label by cutting a product name down in fixed steps. shortName first drops a
// bracketed tail, then a maker prefix found through makerPrefixes, then the salt words right after
// the ingredient stem, and last shortens the units and spaces the amount. The maker and salt steps
// depend on ingredientStem giving at least two characters; without it only the bracket, unit and
// spacing steps apply.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view e) { return s.size() >= e.size() && s.substr(s.size() - e.size()) == e; }

// The search resumes after the inserted text, so a replacement that contains the searched text
// cannot loop. The searched text must not be empty.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size())) s.replace(i, from.size(), to);
}

std::string saltRunPattern() {
  // Longest first, so that a longer salt word is never read as a shorter one.
  static const char* words[] = {
      "브롬화수소산염", "트로메타민염", "디프로피온산염", "타르타르산염", "프로피온산염", "하이클레이트", "푸마르산염",
      "발레르산염", "스테아르산염", "글루콘산염", "말레산염", "메실산염", "메실레이트", "숙신산염", "아세트산염",
      "아세테이트", "구연산염", "시트르산염", "토실산염", "베실산염", "에실산염", "옥살산염", "락트산염", "일수화물",
      "이수화물", "삼수화물", "염산염", "황산염", "수화물", "나트륨", "인산염", "질산염", "칼륨", "칼슘"};
  std::string pattern = "^(?:";
  for (size_t i = 0; i < std::size(words); ++i) pattern.append(i ? "|" : "").append(words[i]);
  return pattern.append(")+");
}
}  // namespace

std::string ingredientStem(std::string_view nameKo) {
  size_t cut = nameKo.find(' ');
  size_t paren = nameKo.find(" (");
  if (paren < cut) cut = paren;
  return std::string(nameKo.substr(0, cut));
}

// Each round strips one ending from the previous result: "한국바이오제약" gives itself, "한국바이오" and "한국".
// Longer endings stand before the shorter ones they end in, so "바이오파마" goes in one round. A
// remainder under two characters ends the loop, as one syllable would match too many names.
std::vector<std::string> makerPrefixes(std::string_view maker) {
  static const char* marks[] = {"(주)", "㈜", "주식회사", "(유)", "유한회사", " "};
  static const char* endings[] = {"바이오로직스", "바이오파마", "생명과학", "헬스케어", "사이언스", "바이오", "메디칼",
                                  "메디컬", "코리아", "제약", "약품", "파마", "팜"};
  std::string base(maker);
  for (const char* m : marks) replaceAll(base, m, "");
  std::vector<std::string> out;
  if (base.empty()) return out;
  out.push_back(base);
  std::string cur = base;
  for (int i = 0; i < 3; ++i) {
    std::string next;
    for (const char* e : endings)
      if (endsWith(cur, e)) {
        next = cur.substr(0, cur.size() - std::string_view(e).size());
        break;
      }
    if (next.empty() || u16Length(next) < 2) break;
    out.push_back(next);
    cur = next;
  }
  return out;
}

std::string makerShort(std::string_view maker) {
  auto prefixes = makerPrefixes(maker);
  return prefixes.empty() ? "" : prefixes.back();
}

std::string shortName(const Product& p, std::string_view ingredientKo) {
  static const JsRegex spaces = JsRegex::literal(R"(\s+)", "g");
  static const JsRegex tail = JsRegex::literal(R"([(\[（].*$)");
  static const JsRegex salts = JsRegex::literal(saltRunPattern());
  static const JsRegex gram = JsRegex::literal(R"((\d)(?:그램|그람))", "g");
  static const JsRegex amount = JsRegex::literal(
      R"(([가-힣)])(\d+(?:[.,]\d+)*(?:\/\d+(?:[.,]\d+)*)?(?:mg|mcg|g|mL|IU|%)(?![A-Za-z])))", "g");

  std::string name = spaces.replace(productDisplayName(p), " ");
  // The cut is taken only when something other than white space remains, so a name that is all
  // brackets keeps its text.
  if (std::string cut = tail.replace(name, ""); !spaces.replace(cut, "").empty()) name = cut;

  std::string stem = ingredientStem(ingredientKo);
  if (u16Length(stem) >= 2) {
    for (const auto& pre : makerPrefixes(p.maker)) {
      // A maker prefix goes only when the ingredient follows it directly, so a brand name that
      // merely begins like its maker stays whole.
      if (u16Length(name) > u16Length(pre) + 2 && startsWith(name, pre) && startsWith(name.substr(pre.size()), stem)) {
        name = name.substr(pre.size());
        break;
      }
    }
    // Salt words are removed only directly after the stem; the same words later in the name stay.
    if (startsWith(name, stem)) name = stem + salts.replace(name.substr(stem.size()), "");
  }

  replaceAll(name, "마이크로그램", "mcg");
  replaceAll(name, "마이크로그람", "mcg");
  replaceAll(name, "㎍", "mcg");
  replaceAll(name, "밀리그램", "mg");
  replaceAll(name, "밀리그람", "mg");
  replaceAll(name, "㎎", "mg");
  name = gram.replace(name, "$1g");
  replaceAll(name, "밀리리터", "mL");
  replaceAll(name, "㎖", "mL");
  replaceAll(name, "국제단위", "IU");
  // The pattern knows only the short Latin units, so every unit replacement has to come before it.
  // "정5/10mg" becomes "정 5/10mg".
  name = amount.replace(name, "$1 $2");
  name = spaces.replace(name, " ");
  size_t a = name.find_first_not_of(' '), b = name.find_last_not_of(' ');
  return a == std::string::npos ? "" : name.substr(a, b - a + 1);
}

}  // namespace tivra
