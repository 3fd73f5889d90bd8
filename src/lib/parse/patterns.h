// The query parser's regular expressions (JavaScript meaning, compiled once) and the small
// text helpers its steps share. Internal to the parser.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/text/regex.h"

namespace tivra::parse {

using U16 = std::u16string;

struct Patterns {
  // Text rewrites before values are read.
  JsRegex heading, spaced, spacedSex, perKg, cdiff, ns, hs, dw, spokenMg, spokenG, injJoin;
  JsRegex preg, nausea, pregWord, lact, dialysis, glueLab, glueDays, glueLatin;
  JsRegex monthDur, weekDur, rxDays, elapsed, refill;
  JsRegex wtLabel, ageLabel, ageLabelRest, wtLabelRest, ro, durX, sexAge, yearMonth;
  // Patient values.
  JsRegex weight, height, ageMonth, ageWeek, ageDay, neonate, elderly, ageYear, saenghu;
  // Labs, vitals and overdose.
  JsRegex bp, temp, labNoDir, lab, mmol, count, rxContext, unknownAmount, odWord, odPerKg, odGram;
  // Sex, separators and token stems.
  JsRegex sex, loneSexLetter, split, odStem;
};

const Patterns& patterns();

U16 u16(std::string_view utf8);

// Replaces the first match (or every match, as a global pattern would) by fn's text.
U16 sub(const JsRegex& re, std::u16string_view s, bool all, const std::function<U16(const RegexMatch&)>& fn);
// The same with a fixed replacement text, "$1"-style references expanded by the wrapper's rules.
U16 subText(const JsRegex& re, std::u16string_view s, bool all, std::u16string_view text);

// parseFloat of a captured group; nullopt when the group did not take part.
std::optional<double> numOf(const RegexMatch& m, size_t group);

// A whole number from an already whole double, held within int's range (typed digits can be many).
int toInt(double x);

}  // namespace tivra::parse
