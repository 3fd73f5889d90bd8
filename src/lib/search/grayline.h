// The one gray line above an answer (typo corrections, unit check, missing field, tie) and the
// two-press gate that holds Enter-to-open and the copy buttons when a number could be wrong.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tivra {

using FixPairs = std::vector<std::pair<std::string, std::string>>;  // (typed word, corrected name)

// A gray-line candidate: slot 0 typo, 1 unit, 2 need, 3 tie (lower slot wins).
struct GraySlot {
  int slot = 0;
  std::string kind;
  std::string text;
};

// The candidate with text and the lowest slot; the first given wins among equal slots.
std::optional<GraySlot> pickGray(const std::vector<std::optional<GraySlot>>& slots);

// "<typed> → \"<name>\"로 찾음" per pair, joined by " · ".
std::string typoText(const FixPairs& pairs);
std::optional<GraySlot> typoGray(const FixPairs& pairs);
std::string unitText(std::string_view unit);                       // "단위 확인: <u>?"
std::string needText(const std::vector<std::string>& missing);     // "필수 칸: a · b" or ""
std::string tieText(const std::vector<std::string>& names);        // "같은 순위: a · b — Tab 으로 고름" or ""

// The Tab choice between tied top rows.
struct TieChoice {
  std::vector<std::string> keys;   // kind:id
  std::vector<std::string> names;  // titles
  int sel = -1;                    // -1 until Tab is pressed
};
struct ChoiceItem {
  std::string key, name;
};
// Up to three candidates; none with fewer than two.
std::optional<TieChoice> choiceLine(const std::vector<ChoiceItem>& items);
// The next choice: dir +1 (Tab) or -1 (Shift+Tab); the first Tab picks the first candidate, the first
// Shift+Tab the last; both wrap.
TieChoice choiceNext(const TieChoice& c, int dir);

// "mcg", "mg", "g", "mL" or "U" for a dose unit; none for any other unit.
std::optional<std::string> unitKey(std::string_view unit);
// The key of the first dose unit (a number, optional spaces, a unit not followed by a Latin letter,
// a Hangul syllable or "/") in the text.
std::optional<std::string> queryDoseUnit(std::string_view raw);
// The keys of every dose unit in the texts, in order of first appearance.
std::vector<std::string> lineDoseUnits(const std::vector<std::string>& texts);

// What the gate decides from: the query, its corrections, and the answer texts (empty for Enter-to-open).
struct ConfirmCase {
  std::string query;
  FixPairs fixed;
  std::vector<std::string> answer;
};
// "typo" when corrections exist; else "unit" when the query's dose unit is missing from the answer's
// dose units; else none.
std::optional<std::string> needsConfirm(const ConfirmCase& s);
std::optional<GraySlot> unitGray(const ConfirmCase& s);

class ConfirmGate {
 public:
  struct Answer {
    bool ok = true;
    std::optional<std::string> kind;
  };
  // Passes when no confirmation is needed or the case's key is the armed one; otherwise arms the
  // key and blocks.
  Answer pass(const ConfirmCase& s);
  void reset() { armed_.clear(); }
  const std::string& armed() const { return armed_; }

 private:
  std::string armed_;
};

}  // namespace tivra
