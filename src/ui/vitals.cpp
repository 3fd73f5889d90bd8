// The calculators' patient row.
#include "ui/vitals.h"

#include "lib/text/jsnum.h"
#include "ui/html.h"

namespace tivra::ui {

// Draws the weight box and, on request, the age box, filling in a value only where one is known; a
// measured weight becomes the value, an estimate only the placeholder.
std::string vitalInHtml(const VitalRow& v, bool withAge) {
  std::string value = v.measuredKg ? " value=\"" + esc(jsString(*v.measuredKg)) + "\"" : "";
  std::string placeholder = !v.measuredKg && v.estimatedKg ? " placeholder=\"" + esc(jsString(*v.estimatedKg)) + "\"" : "";
  std::string h = "<div class=\"pv-row\"><label>체중 <input type=\"text\" inputmode=\"decimal\" size=\"4\" data-pv=\"w\"" + value +
                  placeholder + "> kg</label>";
  if (withAge) {
    // Age is stored in months and shown in years with one decimal, so 30 months gives "2.5".
    std::string age = v.ageMonths ? " value=\"" + esc(jsToFixed(*v.ageMonths / 12, 1)) + "\"" : "";
    h += "<label>나이 <input type=\"text\" inputmode=\"decimal\" size=\"4\" data-pv=\"a\"" + age + "> 세</label>";
  }
  if (v.estimated) h += "<small class=\"est\">추정</small>";
  return h + "</div>";
}

}  // namespace tivra::ui
