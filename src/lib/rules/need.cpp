// Judgment lines: the line a "NEED:" owner puts first (no number, no drug), its row and id, the
// topic particle, and the withheld screen's name; plus the set and NSAID helpers of the zero rules.
#include <algorithm>

#include "lib/text/norm.h"
#include "lib/text/regex.h"
#include "lib/rules/rules.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {
bool endsWith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }

// The g flag is needed to strip both ends; without it only the first match would go.
std::string trimJsText(std::string_view s) {
  static const JsRegex re = JsRegex::literal("^\\s+|\\s+$", "g");
  return re.replace(s, std::string_view(""));
}

std::string replaceAll(std::string s, char from, char to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}
}  // namespace

std::string josaEunNeun(std::string_view word) {
  std::u16string w = toU16(word);
  // Finds the last Hangul syllable, passing over digits, brackets or Latin after it. The remainder
  // by 28 is the final consonant, 0 for none: 약 is 6525 past the start, remainder 1, so 은; 드 is
  // 2268, remainder 0, so 는. With no syllable both forms are given.
  for (size_t i = w.size(); i-- > 0;)
    if (w[i] >= 0xAC00 && w[i] <= 0xD7A3) return (w[i] - 0xAC00) % 28 ? "은" : "는";
  return "은(는)";
}

std::string needLine(std::string_view state, std::string_view withheld) {
  static const JsRegex tail = JsRegex::literal("\\s+$");
  static const JsRegex word = JsRegex::literal("\\s(?:판정|뼈대|줄)$");
  // Trailing spaces go first, since the next pattern is anchored at the end. That one then removes
  // a single closing word, and only if a space stands before it.
  std::string s = tail.replace(state, std::string_view(""));
  s = word.replace(std::string_view(s), std::string_view(""));
  return s + " — " + std::string(withheld) + josaEunNeun(withheld) + " 첫 줄에 두지 않음";
}

std::string withheldOf(const std::vector<Hit>& hits) {
  // Tool and dictionary rows are passed over, so the name comes from the first other row; with
  // none, a general phrase is used.
  auto it = std::find_if(hits.begin(), hits.end(), [](const Hit& h) { return h.kind != "tool" && h.kind != "dict"; });
  if (it == hits.end()) return "약 · 용량";
  static const JsRegex number = JsRegex::literal("^\\d+[a-z]?\\.\\s*");
  std::string t = number.replace(std::string_view(it->title), std::string_view(""));
  // npos is the largest value, so min gives the earlier mark, or npos when neither occurs. "3a.
  // Abc (x) — y" becomes "Abc".
  size_t cut = std::min(t.find(" — "), t.find(" ("));
  if (cut != std::string::npos) t = t.substr(0, cut);
  t = trimJsText(t);
  if (it->kind == "set" && !endsWith(t, "세트")) t += " 세트";
  if (it->kind == "card" && !endsWith(t, "카드")) t += " 카드";
  return t;
}

// The name must hold no "~", because parseNeedId splits at the first one after the head. Name
// "a:b" with after "card:x" gives "need~a-b~card/x", which reads back as "a-b" and "card:x": the
// name's replacements are not undone. No `after` leaves an empty last part, read back as none.
std::string needId(std::string_view name, const std::optional<std::string>& after) {
  std::string n = replaceAll(replaceAll(std::string(name), '~', '-'), ':', '-');
  std::string a = after.value_or("");
  if (size_t c = a.find(':'); c != std::string::npos) a[c] = '/';
  return "need~" + n + "~" + a;
}

std::optional<NeedRef> parseNeedId(std::string_view id) {
  static constexpr std::string_view head = "need~";
  if (id.substr(0, head.size()) != head) return std::nullopt;
  std::string_view rest = id.substr(head.size());
  size_t sep = rest.find('~');
  if (sep == std::string_view::npos) return std::nullopt;
  NeedRef out{std::string(rest.substr(0, sep)), std::nullopt};
  std::string after(rest.substr(sep + 1));
  if (!after.empty()) {
    // Only the first slash is turned back, matching the single colon needId replaced, so "set/a/b"
    // becomes "set:a/b".
    if (size_t s = after.find('/'); s != std::string::npos) after[s] = ':';
    out.after = after;
  }
  return out;
}

Hit needRow(const std::string& line, const std::optional<std::string>& after, const std::optional<Hit>& reference,
            double score) {
  Hit h;
  h.kind = "tool";
  h.id = needId(line, after);
  h.score = score;
  h.pin = true;
  h.title = line;
  h.subtitle = reference ? "숫자 없음 · 참고: " + reference->title : "숫자 없음";
  // The reference carries the line and `after` unchanged, unlike the id, where separators were
  // replaced.
  h.ref = ToolRef{"need", line, after, std::nullopt};
  return h;
}

Set withoutDrugs(const Set& s, const std::set<std::string>& drugs) {
  // Only the items decide whether the set is rewritten; combo is filtered after one of them
  // matched.
  bool uses = std::any_of(s.items.begin(), s.items.end(), [&](const SetItem& it) { return drugs.count(it.drug) > 0; });
  if (!uses) return s;
  Set out = s;
  out.items.erase(std::remove_if(out.items.begin(), out.items.end(), [&](const SetItem& it) { return drugs.count(it.drug) > 0; }),
                  out.items.end());
  out.combo.erase(std::remove_if(out.combo.begin(), out.combo.end(), [&](const std::string& c) { return drugs.count(c) > 0; }),
                  out.combo.end());
  return out;
}

std::set<std::string> pregnancyNsaidIds(const std::vector<Drug>& drugs) {
  std::set<std::string> out;
  for (const Drug& d : drugs) {
    std::string cls = jsLower(d.class_.value_or(""));
    // Classes marked as local (국소) or external (외용) use are left out. Ketorolac is added by its
    // English name whatever its class says, and a drug without a class can enter only that way.
    bool nsaid = cls.find("nsaid") != std::string::npos && cls.find("국소") == std::string::npos &&
                 cls.find("외용") == std::string::npos;
    if (nsaid || jsLower(d.name_en).find("ketorolac") != std::string::npos) out.insert(d.id);
  }
  return out;
}

}  // namespace tivra
