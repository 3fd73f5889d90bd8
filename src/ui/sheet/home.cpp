// The sheet home on the empty search screen: the folded patient line with its fields and sex
// buttons, the example chips and the tagline.
#include "ui/html.h"
#include "ui/sheet/sheet.h"

namespace tivra::ui {

namespace {
// Only value goes through esc. The key, label, name and after arguments land in the markup as
// given, so a caller must pass literals or markup that is already escaped, as the age field does
// with its unit button.
std::string field(const char* key, const char* label, const char* name, const std::string& value, const std::string& after) {
  return std::string("<label class=\"v2-field\"><span>") + label +
         "</span><input type=\"text\" inputmode=\"decimal\" placeholder=\"0\" data-v2-pt=\"" + key + "\" aria-label=\"" +
         name + "\" value=\"" + esc(value) + "\">" + after + "</label>";
}
}  // namespace

std::optional<std::string> homePtSummary(const HomeOptions& o) {
  std::string s;
  // The separator goes in only once s holds something, so absent parts leave no stray dot: kg "18"
  // with sex "M" and no age gives "18 kg · 남".
  auto add = [&](const std::string& part) { s += (s.empty() ? "" : " · ") + part; };
  if (!o.values.age.empty()) add(o.values.age + o.ageUnit);
  if (!o.values.kg.empty()) add(o.values.kg + " kg");
  if (!o.values.cm.empty()) add(o.values.cm + " cm");
  if (o.sex == "M") add("남");
  if (o.sex == "F") add("여");
  // Absence, not an empty string, tells homePtLineHtml to show the prompt and leave out the clear
  // button.
  if (s.empty()) return std::nullopt;
  return s;
}

std::string homePtLineHtml(const std::optional<std::string>& summary, bool open) {
  // aria-controls names the id of the box that homeBlocksHtml writes, so the two must change
  // together.
  std::string h = "<div class=\"v2-ptfold\"><button type=\"button\" class=\"v2-ptline" + std::string(summary ? " has" : "") +
                  "\" data-v2-pt-open aria-expanded=\"" + (open ? "true" : "false") + "\" aria-controls=\"v2-ptbox\">";
  h += summary ? "환자 <b>" + esc(*summary) + "</b>" : std::string("환자 없음 <b>나이 · 체중 넣기</b>");
  h += "</button>";
  // The clear button follows the line button as a sibling, because HTML does not allow one button
  // inside another.
  if (summary)
    h += std::string("<button type=\"button\" class=\"v2-ptx\" data-new-patient aria-label=\"환자 지우기\" title=\"") +
         NEW_PATIENT_TITLE + "\">✕</button>";
  return h + "</div>";
}

std::string homeBlocksHtml(const HomeOptions& o) {
  std::string h = "<section class=\"v2-home" + std::string(o.open ? " open" : "") + "\" data-v2-block=\"pt\">";
  h += homePtLineHtml(homePtSummary(o), o.open);
  // The box is written even when folded and merely carries the hidden attribute, so its inputs and
  // their values are in the page in both states.
  h += std::string("<div class=\"v2-ptbox\" id=\"v2-ptbox\"") + (o.open ? "" : " hidden") + "><div class=\"v2-fields\">";
  h += field("age", "나이", "나이", o.values.age,
             "<button type=\"button\" class=\"v2-unit\" data-v2-age-unit title=\"누르면 세 → 개월 → 일\">" + esc(o.ageUnit) +
                 "</button>");
  h += field("kg", "체중", "체중 kg", o.values.kg, "<span class=\"u\">kg</span>");
  h += field("cm", "키", "키 cm", o.values.cm, "<span class=\"u\">cm</span>");
  h += "</div><div class=\"v2-sexrow\"><span>성별 (선택)</span>";
  // With no sex set neither button is pressed, since an empty optional equals neither code.
  for (auto [code, word] : {std::pair{"M", "남"}, std::pair{"F", "여"}}) {
    bool on = o.sex == code;
    h += std::string("<button type=\"button\" class=\"v2-sex") + (on ? " on" : "") + "\" data-v2-sex=\"" + code +
         "\" aria-pressed=\"" + (on ? "true" : "false") + "\">" + word + "</button>";
  }
  h += "</div></div></section>";
  h += std::string("<section class=\"v2-chips\" data-v2-block=\"chips\"><p>") + HOME_CHIPS_LEAD + "</p>";
  // The chip text serves as both the attribute value and the visible label and is not escaped, so
  // entries of HOME_CHIPS must stay free of quotes and angle brackets.
  for (const char* chip : HOME_CHIPS)
    h += std::string("<button type=\"button\" class=\"v2-chip\" data-v2-chip=\"") + chip + "\">" + chip + "</button>";
  h += "</section>";
  h += std::string("<p class=\"v2-tagline\" data-v2-block=\"tagline\">") + TAGLINE + " <small>" + HOME_ABOUT_1 +
       "</small> <small>" + HOME_ABOUT_2 + "</small></p>";
  return h;
}

}  // namespace tivra::ui
