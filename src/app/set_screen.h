// The set screen: the combination first (ingredient names, then one line per drug once the patient
// allows a calculation, with the copy buttons), the combination alerts, one card per drug, the set's
// flags, other combinations and the "더 보기" sections; and its copy texts.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/screen_ctx.h"

namespace tivra {

// What the set screen reads besides the screen context.
struct SetScreenIn {
  std::set<std::string> exclude;  // drugs the screen removes (safety table, pregnancy bans)
  std::vector<Hit> openHits;      // the result rows when the screen was opened
  bool askAge = false;            // the free age field is open
};

struct SetScreenOut : ScreenOut {
  std::set<std::string> ageChecked;  // drugs computed at an assumed licence age
};

SetScreenOut renderSet(const ScreenCtx& c, const Set& set, const SetScreenIn& in);

// The drugs a set screen removes for the patient: the pregnancy NSAIDs and the DUR pregnancy bans
// while pregnant, plus the safety table's own exclusion.
std::set<std::string> setExclusions(bool pregnant, const std::set<std::string>& tableExclusion,
                                    const std::set<std::string>& pregnancyNsaids, const std::set<std::string>& pregnancyBanned);

// The set as the screen computes it: the condition's set without the excluded drugs.
Set setForScreen(const ScreenCtx& c, const Set& set, const std::set<std::string>& exclude);

// The notes that begin with a pregnancy or lactation word first while pregnant or lactating, each
// group in its order; otherwise the notes unchanged.
std::vector<std::string> pregFirst(const std::vector<std::string>& notes, bool pregOrLact);

// The drugs present in two or more items (their dose depends on the age band).
std::set<std::string> ageSplitDrugs(const std::vector<SetItem>& items);

// The age question: the text, the age chips and the free field or the "직접" chip.
std::string askAgeHtml(const std::string& text, bool fieldOpen);

}  // namespace tivra
