// Brand rows and brand short names (see brands.h).
#include "ui/brands.h"

#include "lib/pick/pname.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"
#include "ui/html.h"

namespace tivra::ui {

namespace {
// Writes rows of brand buttons and derives the short labels on them. A row takes its labels from
// brandNames(), which shortens each product name through brandShortName() and cutTail() and adds
// makers where labels collide; label i belongs to top[i], and top[0] is the shown product, which
// gets no button. A product button carries the drug id and a product code joined by "|". The order
// of kForms has no effect, as cutTail() picks the longest match.
const char* const kForms[] = {"건조시럽", "드라이시럽", "현탁시럽", "현탁액", "시럽",     "내용액",   "액",     "과립",
                              "세립",     "산",         "츄어블정", "구강붕해정", "필름코팅정", "서방정", "장용정", "정",
                              "연질캡슐", "경질캡슐",   "캡슐",     "좌제",     "좌약",     "주사액", "주"};

bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string cutTail(std::string s) {
  static const JsRegex strength = JsRegex::literal(
      R"(\d+(?:\.\d+)?\s*(?:밀리그람|밀리그램|mg|마이크로그램|mcg|그램|g|ml|%)(?:\/\d*(?:\.\d+)?\s*ml)?$)", "i");
  // One pass cuts a strength, then a form word, so "A정 500mg" is done in the first; "A 500mg정"
  // loses 정 first and the strength in the second.
  for (int i = 0; i < 3; ++i) {
    std::string before = s;
    s = strength.replace(s, "");
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // When both 시럽 and 건조시럽 match, the longer one is cut; otherwise 건조 would be left behind.
    size_t best = 0;
    for (const char* f : kForms)
      if (std::string_view(f).size() > best && endsWith(s, f)) best = std::string_view(f).size();
    s.resize(s.size() - best);
    if (s == before) break;
  }
  return s;
}

std::string button(const std::string& drugId, const Product& p, const std::string& name) {
  std::string code = p.item_seq.empty() ? p.name : p.item_seq;
  return "<button type=\"button\" class=\"br-b\" data-choose=\"" + esc(drugId + "|" + code) + "\" title=\"" +
         esc(productDisplayName(p)) + "\">" + esc(name) + "</button>";
}

std::string moreButton(const std::string& drugId, size_t more) {
  return "<button type=\"button\" class=\"br-more\" data-picker=\"" + esc(drugId + "|") +
         "\" title=\"같은 농도 제품 모두 · 제품 고르기\">" + (more ? "외 " + std::to_string(more) : std::string("전체")) +
         "</button>";
}
}  // namespace

std::string brandShortName(const Product& p, std::string_view ingredientKo) {
  std::string base = !ingredientKo.empty() ? shortName(p, ingredientKo) : productDisplayName(p);
  std::string s = base;
  // npos is the largest size_t, so min gives the earlier bracket of either width, or npos when
  // there is none.
  size_t cut = std::min(s.find('('), s.find("（"));
  if (cut != std::string::npos) s.resize(cut);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s = cutTail(s);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // A name that is only a form word or opens with a bracket can shrink to nothing; then the full
  // base is returned, bracket included.
  if (u16Length(s) < 2) return base;
  return s;
}

std::vector<std::string> brandNames(const std::vector<const Product*>& top, std::string_view ingredientKo) {
  std::vector<std::string> names;
  for (const Product* p : top) names.push_back(brandShortName(*p, ingredientKo));
  std::vector<std::string> out = names;
  // The comparison uses names, not out, so a prefix added to the first of two equal labels does
  // not hide the clash from the second.
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = 0; j < names.size(); ++j)
      if (i != j && names[i] == names[j]) {
        std::string m = makerShort(top[i]->maker);
        if (!m.empty()) out[i] = m + " " + names[i];
        break;
      }
  return out;
}

std::string brandRowHtml(const std::string& drugId, const std::vector<const Product*>& top, size_t more,
                         std::string_view ingredientKo) {
  if (top.size() < 2) return {};
  auto names = brandNames(top, ingredientKo);
  std::string h = "<div class=\"brand-row2\" title=\"" + esc(BRAND_ROW_TITLE) + "\" data-more=\"" + std::to_string(more) +
                  "\"><b class=\"br-cur\">" + esc(names[0]) + "</b>";
  for (size_t i = 1; i < top.size(); ++i) h += "<span class=\"br-sep\">·</span>" + button(drugId, *top[i], names[i]);
  return h + moreButton(drugId, more) + "</div>";
}

std::string sameRowHtml(const std::string& drugId, const std::vector<const Product*>& top, size_t more,
                        const std::string& qty, std::string_view ingredientKo) {
  if (top.size() < 2) return {};
  auto names = brandNames(top, ingredientKo);
  std::string h = "<div class=\"brand-row2 same\" title=\"" + esc(BRAND_ROW_TITLE) + "\" data-more=\"" +
                  std::to_string(more) + "\"><span class=\"br-cur\">같은 " + esc(qty) + " —</span>";
  // names[0] is not drawn, yet it took part in brandNames(), so a button that shares its short
  // name still gets a maker prefix if it has one.
  for (size_t i = 1; i < top.size(); ++i) h += (i > 1 ? "<span class=\"br-sep\">·</span>" : " ") + button(drugId, *top[i], names[i]);
  return h + moreButton(drugId, more) + "</div>";
}

}  // namespace tivra::ui
