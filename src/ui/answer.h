// The answer block that comes first on every classic screen (product, one big number with its unit,
// how often, basis, warning, copy buttons), the answer-shaped message box, the weight question and
// the calculation steps. The pieces never compute: their numbers come in as texts.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lib/calc/dose.h"

namespace tivra::ui {

// An amount split for display: the number large, the rest small; or one sentence.
struct AmountSplit {
  bool sentence = false;
  std::string big;   // the number, spaces removed ("0.5~1", "½", "1½")
  std::string unit;  // the trimmed rest ("mL", "정"); empty for a bare number
  std::string text;  // the whole amount when it is a sentence
};
// A number (digits with dots or commas, a fraction glyph ½ ¼ ¾ ⅓ ⅔, or a number with such a glyph,
// optionally a range to a second one by "~", "–" or "-") starts the big part; a rest of more than
// 18 characters, or an amount that does not begin with a number, is one sentence.
AmountSplit splitAmount(std::string_view amount);

// The answer record a screen hands over. Fields named HTML are built by our own code.
struct Answer {
  std::string amount;  // text
  std::string name;    // HTML: the product and strength line
  std::string tag;     // text: a small tag after the name
  std::string how;     // HTML: frequency and duration
  std::string sub;     // HTML: the calculation basis
  std::string warn;    // HTML: one warning line
  std::string note;    // HTML: one note line
  std::string top;     // HTML: lines above the name
  std::string extra;   // HTML: anything after the note
  std::string emrKey;  // the chart key carried by the chart button ("drug:<id>")
  bool noCopy = false;
  bool more = false;   // the "⋯" button
};

// The block: a section "ans" labelled "답" with the gray line (HTML, may be empty) first; the "⋯"
// button is marked expanded while the tool row is open.
std::string ansHtml(const Answer& a, std::string_view grayHtml, bool toolsOpen);
// An answer-shaped box without a number: kind "contra", "stop", "empty", "renal" or "label".
std::string ansMsg(std::string_view cls, std::string_view html);
// The weight question: chips 10, 20, 30 kg and "직접", or the number box once asked for.
std::string askWeightHtml(std::string_view text, bool boxOpen);
// The alert mark before a message sentence.
std::string alertIcon();
// The calculation steps as a definition list; nothing for fewer than two steps.
std::string stepsHtml(const std::vector<CalcStep>& steps);

}  // namespace tivra::ui
