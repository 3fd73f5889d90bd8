// The gray line's candidates and texts, dose-unit keys and the two-press gate.
#include "lib/search/grayline.h"

#include "lib/text/jstrim.h"
#include "lib/text/norm.h"
#include "lib/text/regex.h"
#include "lib/rx/words.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {
// The particle after a name: "로" after a vowel or ㄹ final, "으로" after another final, "(으)로" otherwise.
std::string particle(std::string_view name) {
  std::u16string u = toU16(name);
  if (u.empty()) return "(으)로";
  char16_t c = u.back();
  if (c < 0xAC00 || c > 0xD7A3) return "(으)로";
  // Hangul syllables are ordered in runs of 28, one per final, where 0 is no final and 8 is ㄹ. For
  // "정", 0xC815 - 0xAC00 = 7189 and 7189 % 28 = 21, so the particle is "으로".
  int fin = (c - 0xAC00) % 28;
  return fin == 0 || fin == 8 ? "로" : "으로";
}

// Group 1 is the unit, which both readers pass to unitKey. "5 mg/mL" gives no match at all: the
// "/" rules out mg, and mL has no number of its own before it.
const JsRegex& doseUnitRe() {
  static const JsRegex re = JsRegex::literal(
      "\\d+(?:\\.\\d+)?\\s*(mcg|\\u00b5g|\\u03bcg|ug|mg|g|ml|iu|u|단위)(?![A-Za-z\\uac00-\\ud7a3/])", "giu");
  return re;
}
}  // namespace

std::optional<GraySlot> pickGray(const std::vector<std::optional<GraySlot>>& slots) {
  std::optional<GraySlot> best;
  for (const auto& s : slots)
    if (s && !s->text.empty() && (!best || s->slot < best->slot)) best = s;
  return best;
}

std::string typoText(const FixPairs& pairs) {
  std::vector<std::string> parts;
  for (const auto& [typed, name] : pairs) parts.push_back(typed + " → \"" + name + "\"" + particle(name) + " 찾음");
  return joinTexts(parts, " · ");
}

std::optional<GraySlot> typoGray(const FixPairs& pairs) {
  if (pairs.empty()) return std::nullopt;
  return GraySlot{0, "typo", typoText(pairs)};
}

std::string unitText(std::string_view unit) { return "단위 확인: " + std::string(unit) + "?"; }

std::string needText(const std::vector<std::string>& missing) {
  return missing.empty() ? std::string() : "필수 칸: " + joinTexts(missing, " · ");
}

std::string tieText(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  // The cap of three is the same as in choiceLine, so the two belong together when either changes.
  std::vector<std::string> first(names.begin(), names.begin() + std::min<size_t>(3, names.size()));
  return "같은 순위: " + joinTexts(first, " · ") + " — Tab 으로 고름";
}

std::optional<TieChoice> choiceLine(const std::vector<ChoiceItem>& items) {
  if (items.size() < 2) return std::nullopt;
  TieChoice c;
  for (size_t i = 0; i < items.size() && i < 3; ++i) {
    c.keys.push_back(items[i].key);
    c.names.push_back(items[i].name);
  }
  return c;
}

TieChoice choiceNext(const TieChoice& c, int dir) {
  TieChoice n = c;
  int len = static_cast<int>(c.keys.size());
  // An empty list returns here, before the remainder by len below.
  if (len == 0) return n;
  // The C++ remainder keeps the sign, so len is added before the second one: with three names,
  // going back from 0 gives (-1 % 3 + 3) % 3 = 2.
  if (c.sel < 0) n.sel = dir < 0 ? len - 1 : 0;
  else n.sel = ((c.sel + (dir < 0 ? -1 : 1)) % len + len) % len;
  return n;
}

std::optional<std::string> unitKey(std::string_view unit) {
  std::string u = jsLower(jsTrim(nfkc(unit)));
  if (u == "mcg" || u == "\xCE\xBCg" || u == "\xC2\xB5g" || u == "ug") return "mcg";
  if (u == "mg") return "mg";
  if (u == "g") return "g";
  if (u == "ml") return "mL";
  if (u == "u" || u == "iu" || u == "단위") return "U";
  return std::nullopt;
}

std::optional<std::string> queryDoseUnit(std::string_view raw) {
  // Normalising first lets single-character units match, as "㎎" becomes "mg".
  auto m = doseUnitRe().exec(toU16(nfkc(raw)));
  if (!m) return std::nullopt;
  return unitKey(m->u8(1));
}

std::vector<std::string> lineDoseUnits(const std::vector<std::string>& texts) {
  std::vector<std::string> keys;
  for (const std::string& t : texts)
    for (const RegexMatch& m : doseUnitRe().matchAll(toU16(nfkc(t))))
      if (auto k = unitKey(m.u8(1)); k && std::find(keys.begin(), keys.end(), *k) == keys.end()) keys.push_back(*k);
  return keys;
}

std::optional<std::string> needsConfirm(const ConfirmCase& s) {
  // Corrections win without any look at the units, so a case with both reports "typo".
  if (!s.fixed.empty()) return "typo";
  auto q = queryDoseUnit(s.query);
  if (!q) return std::nullopt;
  std::vector<std::string> a = lineDoseUnits(s.answer);
  // An answer without dose units has nothing to compare and passes. A query in mg passes against
  // mL and mg, but gives "unit" against g alone.
  if (a.empty() || std::find(a.begin(), a.end(), *q) != a.end()) return std::nullopt;
  return "unit";
}

std::optional<GraySlot> unitGray(const ConfirmCase& s) {
  if (needsConfirm(s) != std::optional<std::string>("unit")) return std::nullopt;
  // front() is valid because "unit" is returned only when the answer has at least one dose unit.
  return GraySlot{1, "unit", unitText(lineDoseUnits(s.answer).front())};
}

ConfirmGate::Answer ConfirmGate::pass(const ConfirmCase& s) {
  auto kind = needsConfirm(s);
  if (!kind) return {true, std::nullopt};
  std::vector<std::string> pairs;
  for (const auto& [typed, name] : s.fixed) pairs.push_back(typed + ">" + name);
  // A new query or other corrections change the key, so the next press is held again; spaces
  // around the query do not.
  std::string key = *kind + "|" + jsTrim(s.query) + "|" + joinTexts(pairs, ",");
  // The key stays armed after passing, so further presses of the same case pass until reset or
  // until another case arms its own key.
  if (key == armed_) return {true, kind};
  armed_ = key;
  return {false, kind};
}

}  // namespace tivra
