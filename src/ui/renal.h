// The kidney-function fragments of the screens: the status summary and the patient panel's kidney
// row, the lines above an answer, the stopped drugs, the kidney panel of a drug, and the kidney
// check's list and copy text. They draw only what the kidney rules computed; rule texts are shown as stored.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/calc/renal.h"

namespace tivra::ui {

// Source ids to HTML links (the controller's).
using SrcLinks = std::function<std::string(const std::vector<std::string>& ids)>;

// "투여하지 않음", "감량", ... ("혈중농도로 조정" for tdm; an unknown action as itself).
std::string renalActionLabel(std::string_view action);
// "✕", "–", "↓", "!", "?", "·"; empty for another action.
std::string renalActionSymbol(std::string_view action);
// The actions in the order of the kidney check.
const std::vector<std::string_view>& RENAL_CHECK_ORDER();

// One line: "투석 · CrCl 45 · eGFR 50", "18세 미만 — …", "필수 칸: 나이 · 체중"; empty when nothing entered.
std::string renalStatusText(const RenalStatus& status);

struct RenalRowOptions {
  RenalStatus status;
  std::optional<double> scr, egfr, weightKg;
  bool dialysis = false, open = false, hint = false;
  std::optional<std::string> sex;
};
std::string renalRowHtml(const RenalRowOptions& o);

// True when the drug's prescription never changes with kidney values (a guideline badge, or every band "tdm").
bool renalRxFixed(const RenalEntry& entry);
// The lines above an answer: the kidney badge (or the "감량 근거 확인" warning of a fixed prescription)
// and the line that says the usual dose was not changed.
std::string renalBadgeHtml(const std::optional<RenalResult>& r, const SrcLinks& links, bool fixed);
std::string renalUnappliedHtml(const std::optional<RenalResult>& r, const std::optional<std::string>& text, bool hasBadge);

struct RenalStop {
  std::string name;
  RenalResult renal;
};
std::string renalStopsHtml(const std::vector<RenalStop>& stops);

// The kidney panel of a drug or dictionary entry: basis note, the current line, the bands.
std::string renalPanelHtml(const RenalEntry& entry, const std::optional<RenalResult>& r, const SrcLinks& links,
                           std::string_view extraBadge = {});

struct RenalCheckRow {
  RenalEntry entry;
  RenalResult result;
};
std::string renalCheckListHtml(const std::vector<RenalCheckRow>& rows, const SrcLinks& links, bool filtered);
std::string renalCheckCopy(const RenalStatus& status, const std::vector<RenalCheckRow>& rows);

}  // namespace tivra::ui
