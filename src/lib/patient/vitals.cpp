// Reading the patient boxes of screens and calculators.
#include "lib/patient/vitals.h"

#include <cmath>

#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"

namespace tivra {

std::optional<OptValue> vitalBoxValue(char kind, std::string_view text, std::string_view ageUnit) {
  std::string t = jsTrim(text);
  // Blank text gives an outer value with nothing inside, which differs from the outer nullopt for
  // unreadable text.
  if (t.empty()) return OptValue();
  double n = jsNumber(t);
  if (!std::isfinite(n)) return std::nullopt;
  if (kind == 'a') {
    if (n < 0) return OptValue();
    // 1.5 years become 18 months.
    return OptValue(ageUnit == "m" ? jsRound(n) : jsRound(n * 12));
  }
  return n > 0 ? OptValue(n) : OptValue();
}

std::optional<OptValue> panelVitalValue(char kind, std::string_view text) {
  static const JsRegex number = JsRegex::literal(R"(^\d*\.?\d*$)");
  std::string t = jsTrim(text);
  // Only the first comma is replaced, so "1,2,3" still holds one and fails the pattern.
  if (auto c = t.find(','); c != std::string::npos) t[c] = '.';
  if (!number.test(t)) return std::nullopt;
  // The pattern also accepts empty text and a lone point, so both are caught here and read as
  // absent.
  if (t.empty() || t == ".") return OptValue();
  double n = jsNumber(t);
  if (!std::isfinite(n)) return OptValue();
  if (kind == 'a') return n >= 0 ? OptValue(jsRound(n * 12)) : OptValue();
  return n > 0 ? OptValue(n) : OptValue();
}

}  // namespace tivra
