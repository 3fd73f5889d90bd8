// Shared formatting functions of the controller's screens.
#include "app/appfmt.h"

#include <cmath>

#include "lib/text/jsnum.h"
#include "ui/html.h"

namespace tivra::appfmt {

namespace {
bool endsWith(std::string_view s, std::string_view e) { return s.size() >= e.size() && s.substr(s.size() - e.size()) == e; }
}  // namespace

// Scales by 1000, rounds with the JavaScript rule and scales back, so 2.34567 gives "2.346" and a
// whole number shows no trailing zeros.
std::string trim(double n) { return jsString(jsRound(n * 1000) / 1000); }

double round2(double n) { return jsRound(n * 100) / 100; }

// The unit is chosen from the unrounded milligrams: 1500 gives "1.5 g", 500 gives "500 mg" and
// 0.25 gives "250 mcg". Zero falls in the branch below 1 and reads "0 mcg".
std::string fmtMg(double mg) {
  if (mg >= 1000) return trim(round2(mg / 1000)) + " g";
  if (mg < 1) return trim(round2(mg * 1000)) + " mcg";
  return trim(round2(mg)) + " mg";
}

// Only the shape is tested, eight ASCII digits, not whether the month or day exists. "20240131"
// becomes "2024-01-31", while "2024" comes back unchanged.
std::string fmtDate(std::string_view s) {
  if (s.empty()) return "—";
  bool digits = s.size() == 8;
  for (char c : s) digits = digits && c >= '0' && c <= '9';
  if (!digits) return std::string(s);
  return std::string(s.substr(0, 4)) + "-" + std::string(s.substr(4, 2)) + "-" + std::string(s.substr(6, 2));
}

std::string kindLabel(std::string_view k) {
  if (k == "card") return "응급";
  if (k == "set") return "세트";
  if (k == "dict") return "사전";
  if (k == "tool") return "도구";
  if (k == "supply") return "처치";
  return "약물";
}

// The weight part goes before the time part: "mg/h" becomes "mg/kg/h", and plain "mg" becomes
// "mg/kg".
std::string perKgUnit(std::string_view unit) {
  for (std::string_view end : {std::string_view("/h"), std::string_view("/min"), std::string_view("/일")})
    if (endsWith(unit, end)) return std::string(unit.substr(0, unit.size() - end.size())) + "/kg" + std::string(end);
  return std::string(unit) + "/kg";
}

std::string rangeBreak(std::string_view s) {
  // Escaping comes first; done after the loop, it would turn the inserted tags into visible text.
  std::string e = ui::esc(s), out;
  for (char c : e) {
    out += c;
    if (c == '~') out += "<wbr>";
  }
  return out;
}

std::string saltShort(std::string_view s) {
  // The first entry found in the text wins, so the bare hydrate word stands last and is used only
  // when no named salt matches.
  static const char* kSalts[] = {"염산염", "타르타르산염수화물", "타르타르산염", "시트르산염", "구연산", "황산염", "수화물"};
  for (const char* salt : kSalts) {
    if (s.find(salt) == std::string_view::npos) continue;
    std::string r = salt;
    // The hydrate word is cut from the matched entry. If nothing is left, the general word for
    // salt is returned instead.
    if (size_t at = r.find("수화물"); at != std::string::npos) r.erase(at, std::string("수화물").size());
    return r.empty() ? "염" : r;
  }
  return s.empty() ? "염" : std::string(s);
}

std::string onTopTitle(bool on) { return std::string("항상 위에 고정 (") + (on ? "켜짐" : "꺼짐") + ")"; }

}  // namespace tivra::appfmt
