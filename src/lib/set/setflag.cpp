/*
 * Reads a small condition grammar (a field, an operator and a plain decimal number) and tests it
 * against a patient's age or weight. parseWhen consumes the text from the left and gives up at the
 * first piece that does not fit. evalWhen and namesAdultSet both go through it and so accept the
 * same spellings; evalWhen checks "always" beforehand, because the grammar has no such word.
 */
#include "lib/set/setflag.h"

#include <cmath>
#include <string>

#include "lib/text/jsnum.h"
#include "lib/data/records.h"

namespace tivra {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Leaves s as it was on a mismatch, so the next word can be tried at the same place.
bool eat(std::string_view& s, std::string_view word) {
  if (s.substr(0, word.size()) != word) return false;
  s.remove_prefix(word.size());
  return true;
}

}  // namespace

std::optional<FlagCondition> parseWhen(std::string_view expr) {
  std::string_view s = trim(expr);
  FlagCondition c{};
  if (eat(s, "age_months")) c.field = FlagCondition::AgeMonths;
  else if (eat(s, "weight_kg")) c.field = FlagCondition::WeightKg;
  else return std::nullopt;
  s = trim(s);
  // The two-character operators go first: "<" would match "<=5" and leave "=5", which is no
  // number.
  if (eat(s, "<=")) c.op = FlagCondition::Le;
  else if (eat(s, ">=")) c.op = FlagCondition::Ge;
  else if (eat(s, "<")) c.op = FlagCondition::Lt;
  else if (eat(s, ">")) c.op = FlagCondition::Gt;
  else return std::nullopt;
  s = trim(s);
  // digits, optionally a point and more digits; nothing else
  size_t i = 0;
  while (i < s.size() && isDigit(s[i])) ++i;
  if (i == 0) return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1;
    while (j < s.size() && isDigit(s[j])) ++j;
    // A point needs digits on both sides, so "12." and ".5" are refused.
    if (j == i + 1) return std::nullopt;
    i = j;
  }
  if (i != s.size()) return std::nullopt;
  c.value = jsNumber(s);
  return c;
}

bool evalWhen(std::string_view expr, std::optional<double> ageMonths, std::optional<double> weightKg) {
  if (trim(expr) == "always") return true;
  auto c = parseWhen(expr);
  if (!c) return false;
  std::optional<double> x = c->field == FlagCondition::AgeMonths ? ageMonths : weightKg;
  if (!x || !std::isfinite(*x)) return false;
  switch (c->op) {
    case FlagCondition::Lt: return *x < c->value;
    case FlagCondition::Le: return *x <= c->value;
    case FlagCondition::Gt: return *x > c->value;
    case FlagCondition::Ge: return *x >= c->value;
  }
  return false;
}

bool namesAdultSet(const SetFlag& flag) {
  if (!flag.link) return false;
  auto c = parseWhen(flag.when);
  if (!c || c->field != FlagCondition::AgeMonths) return false;
  // Both forms mean the same for whole months; another threshold, such as 150, does not count.
  return (c->op == FlagCondition::Ge && c->value == 144) || (c->op == FlagCondition::Gt && c->value == 143);
}

}  // namespace tivra
