// Masking adult amounts with their attached volumes (see kidmask.h).
#include "ui/kidmask.h"

#include <algorithm>

#include "lib/text/regex.h"
#include "lib/text/utf16.h"
#include "ui/html.h"

namespace tivra::ui {
namespace {

using U = std::u16string;

// Hides adult amounts in a card line in three passes. maskFixed marks the fixed amounts, the walk
// extends them to a bracketed quantity right behind and masks separate volumes and counts, and the
// last pass merges neighbours so that one mark stands for each group. The patterns work on UTF-16,
// so positions and lengths are cut there and converted back.
bool hasWordChar(const std::string& s) {
  U t = toU16(s);
  return std::any_of(t.begin(), t.end(), [](char16_t c) {
    return (c >= u'가' && c <= u'힣') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
  });
}

// A text piece split at its volumes and counts, each a masked piece.
void splitVolumes(const std::string& text, std::vector<MaskPiece>& out) {
  // A unit followed by a slash or letter is refused, so "5 mL/kg" stays visible while "5 mL" is
  // masked.
  static const JsRegex vol = JsRegex::literal(
      R"((?<![\d.])\d+(?:[.,]\d+)?(?:\s*[~–-]\s*\d+(?:[.,]\d+)?)?\s*(?:mL|ml|cc|티스푼|스푼|정|캡슐|앰플|바이알|포)(?![A-Za-z\/가-힣]))",
      "gu");
  U t = toU16(text);
  size_t at = 0;
  for (const RegexMatch& m : vol.matchAll(t)) {
    if (m.index > at) out.push_back({toU8(t.substr(at, m.index - at)), false});
    out.push_back({m.u8(0), true});
    at = m.index + m.str().size();
  }
  if (at < t.size()) out.push_back({toU8(t.substr(at)), false});
}

}  // namespace

std::vector<MaskPiece> maskAdultLine(std::string_view line) {
  static const JsRegex quantityGroup = JsRegex::literal(
      R"(^\s*\([^()]*?\d\s*(?:mL|ml|cc|mcg|μg|mg|IU|단위|mEq|티스푼|스푼|정|캡슐|앰플|바이알|포|g|U|L)(?![A-Za-z\/가-힣])[^()]*\))",
      "u");
  std::vector<MaskPiece> base = maskFixed(line);
  // Volumes are hidden only beside a fixed amount; a line without one is returned as it came.
  if (std::none_of(base.begin(), base.end(), [](const MaskPiece& p) { return p.mask; })) return base;
  std::vector<MaskPiece> walked;
  for (size_t i = 0; i < base.size(); ++i) {
    if (base[i].mask) {
      walked.push_back(base[i]);
      continue;
    }
    std::string text = base[i].t;
    if (i > 0 && base[i - 1].mask)
      if (auto m = quantityGroup.exec(text)) {
        // walked.back() is the preceding mask here: " (1 mL) IV" after the mask "1 mg" extends it
        // to "1 mg (1 mL)" and leaves " IV".
        walked.back().t += m->u8(0);
        text = toU8(toU16(text).substr(m->str().size()));
      }
    splitVolumes(text, walked);
  }
  // Merge neighbouring masks, dropping a text between two masks without letters or digits.
  std::vector<MaskPiece> out;
  // With the mask "1 mg" followed by " / 2 mL", the slash is dropped and both amounts become one
  // mask.
  for (size_t i = 0; i < walked.size(); ++i) {
    const MaskPiece& p = walked[i];
    if (p.t.empty()) continue;
    if (!p.mask && !out.empty() && out.back().mask && i + 1 < walked.size() && walked[i + 1].mask && !hasWordChar(p.t))
      continue;
    if (p.mask && !out.empty() && out.back().mask) {
      out.back().t += p.t;
      continue;
    }
    out.push_back(p);
  }
  return out;
}

std::string maskedLineHtml(std::string_view line) {
  std::string h;
  for (const MaskPiece& p : maskAdultLine(line))
    h += p.mask ? "<span class=\"kid-mask\" title=\"성인 고정 용량 — 소아는 체중으로 계산\">(성인 숫자 가림)</span>" : esc(p.t);
  return h;
}

}  // namespace tivra::ui
