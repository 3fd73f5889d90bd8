// The answer block, the message box, the weight question and the calculation steps.
#include "ui/answer.h"

#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "lib/text/utf16.h"
#include "ui/html.h"

namespace tivra::ui {

namespace {

// Turns ready-made texts into the HTML of the answer area and decides how an amount is drawn.
// splitAmount reads the amount as UTF-16, so a glyph such as ½ or – is a single unit to compare
// and a cut after it lands between characters; ansHtml then draws either the big number with a
// small unit or one long sentence. Nothing here keeps state. Plain-text fields are escaped here,
// while fields documented as HTML go in unchanged and must arrive already escaped.
constexpr size_t kUnitMax = 18;  // a longer rest makes the amount one sentence

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isGlyph(char16_t c) { return c == u'½' || c == u'¼' || c == u'¾' || c == u'⅓' || c == u'⅔'; }
bool isDash(char16_t c) { return c == u'~' || c == u'–' || c == u'-'; }

// The end of a number at i ("12", "1.5", "1,000", "½", "1½", "1 ½"), or i when there is none.
size_t numberEnd(const std::u16string& s, size_t i) {
  // A leading glyph is a whole number by itself, so digits after it are not read: in "½2" the
  // number ends at 1.
  if (i < s.size() && isGlyph(s[i])) return i + 1;
  if (i >= s.size() || !isDigit(s[i])) return i;
  size_t j = i;
  while (j < s.size() && (isDigit(s[j]) || s[j] == u'.' || s[j] == u',')) ++j;
  // A fraction glyph joined to the number, directly or after one space, belongs to it: "1½" must
  // never read as a large 1 with a small ½.
  if (j < s.size() && isGlyph(s[j])) return j + 1;
  // For "1 ½" the digits stop at 1, the space is at 1 and the glyph at 2, so the end is 3; a space
  // before anything else stays outside the number.
  if (j + 1 < s.size() && s[j] == u' ' && isGlyph(s[j + 1])) return j + 2;
  return j;
}

size_t skipSpaces(const std::u16string& s, size_t i) {
  while (i < s.size() && s[i] == u' ') ++i;
  return i;
}

std::string withoutSpaces(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s)
    if (c != u' ') out += c;
  return toU8(out);
}

std::string line(std::string_view cls, std::string_view html) {
  if (html.empty()) return {};
  return "<div class=\"" + std::string(cls) + "\">" + std::string(html) + "</div>";
}

}  // namespace

AmountSplit splitAmount(std::string_view amount) {
  AmountSplit out;
  std::u16string s = toU16(amount);
  size_t end = numberEnd(s, 0);
  if (end == 0) {
    out.sentence = true;
    out.text = std::string(amount);
    return out;
  }
  // a series of numbers joined by "/" ("100/50/20 mL/kg/일") is one big number
  while (end + 1 < s.size() && s[end] == u'/' && s[end + 1] >= u'0' && s[end + 1] <= u'9') end = numberEnd(s, end + 1);
  size_t k = skipSpaces(s, end);
  // In "0.5 ~ 1 mL" the first number ends at 3, the dash is at 4 and the second number runs from 6
  // to 7, so end becomes 7. When no number follows the dash, end stays put and the dash remains in
  // the rest.
  if (k < s.size() && isDash(s[k])) {
    size_t start = skipSpaces(s, k + 1);
    size_t second = numberEnd(s, start);
    if (second > start) end = second;
  }
  std::string rest = jsTrim(toU8(s.substr(end)));
  // Length is counted in UTF-16 units after trimming: a rest of 18 is still a unit, 19 turns the
  // whole amount, number included, into a sentence.
  if (u16Length(rest) > kUnitMax) {
    out.sentence = true;
    out.text = std::string(amount);
    return out;
  }
  out.big = withoutSpaces(s.substr(0, end));
  out.unit = rest;
  return out;
}

std::string ansHtml(const Answer& a, std::string_view grayHtml, bool toolsOpen) {
  std::string h = "<section class=\"ans\" aria-label=\"답\">";
  h += grayHtml;
  h += a.top;
  std::string name = a.name;
  // The tag joins the name before the empty check in line(), so a tag without a name still gets
  // its row.
  if (!a.tag.empty()) name += " <span class=\"ans-tag\">" + esc(a.tag) + "</span>";
  h += line("ans-name", name);
  AmountSplit sp = splitAmount(a.amount);
  if (sp.sentence) {
    h += "<div class=\"ans-dose long\">" + esc(sp.text) + "</div>";
  } else {
    h += "<div class=\"ans-dose\"><b class=\"ans-num rx-amt\">" + esc(sp.big) + "</b>";
    if (!sp.unit.empty()) h += " <small class=\"u\">" + esc(sp.unit) + "</small>";
    h += "</div>";
  }
  h += line("ans-how", a.how);
  h += line("ans-sub", a.sub);
  if (!a.warn.empty()) h += line("ans-warn", "● " + a.warn);
  if (!a.note.empty()) h += line("ans-note", "▲ " + a.note);
  h += a.extra;
  // The ⋯ button sits inside this block, so noCopy removes it too, whatever a.more says.
  if (!a.noCopy) {
    h += "<div class=\"ans-btns\">";
    h += "<button type=\"button\" class=\"ans-copy\" data-copy-rx=\"\" title=\"처방 문구 복사 (성분 · 함량 · 근거 포함) — "
         "Enter 복사 · Ctrl+Enter 복사 후 비우기\">복사</button>";
    h += "<button type=\"button\" class=\"ans-emr\" data-copy-emr=\"" + esc(a.emrKey) +
         "\" title=\"EMR 입력 형식 — 약마다 한 줄 (제품 1회량 1일 N회 N일분)\">EMR 처방명</button>";
    if (a.more)
      h += std::string("<button type=\"button\" class=\"ans-more") + (toolsOpen ? " on" : "") +
           "\" data-more-tools=\"\" title=\"일수 · 보호자 안내 · 공유 · 링크\" aria-label=\"더 보기\" aria-expanded=\"" +
           (toolsOpen ? "true" : "false") + "\">⋯</button>";
    h += "</div>";
  }
  h += "</section>";
  return h;
}

std::string ansMsg(std::string_view cls, std::string_view html) {
  return "<section class=\"ans ans-msg " + esc(cls) + "\">" + std::string(html) + "</section>";
}

std::string askWeightHtml(std::string_view text, bool boxOpen) {
  std::string h = "<section class=\"ask\" aria-label=\"체중\"><span>" + esc(text) + "</span>";
  for (const char* kg : {"10", "20", "30"})
    h += std::string("<button type=\"button\" class=\"chip\" data-weight=\"") + kg + "\">" + kg + " kg</button>";
  if (boxOpen)
    h += "<label class=\"ask-in\"><input type=\"number\" step=\"0.1\" min=\"0\" inputmode=\"decimal\" data-weight-input=\"\" "
         "placeholder=\"체중\" aria-label=\"체중 kg\"> kg</label>";
  else
    h += "<button type=\"button\" class=\"chip ghost\" data-ask-weight=\"\">직접</button>";
  return h + "</section>";
}

// Hidden from assistive technology, so the sentence after it has to carry the warning by itself.
std::string alertIcon() { return "<span class=\"ic\" aria-hidden=\"true\">!</span> "; }

std::string stepsHtml(const std::vector<CalcStep>& steps) {
  if (steps.size() < 2) return {};
  std::string h = "<dl class=\"calc-steps\" aria-label=\"계산 과정\">";
  for (const CalcStep& s : steps) {
    std::string cls;
    // The cap kind is tested first, so a capped step whose label also contains 추정 gets step-cap
    // and not warn-t.
    if (s.kind == std::optional<std::string>("cap")) cls = " class=\"step-cap\"";
    else if (s.label.find("추정") != std::string::npos) cls = " class=\"warn-t\"";
    // Equal ends collapse to one number: (5, 5) shows "5", (5, 10) shows "5~10".
    std::string value = s.value.first == s.value.second ? jsPlainString(s.value.first)
                                                        : jsPlainString(s.value.first) + "~" + jsPlainString(s.value.second);
    h += "<div" + cls + "><dt>" + esc(s.label) + "</dt><dd>" + esc(value) + (s.unit.empty() ? "" : " " + esc(s.unit)) +
         "</dd></div>";
  }
  return h + "</dl>";
}

}  // namespace tivra::ui
