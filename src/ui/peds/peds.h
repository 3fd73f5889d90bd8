// The paediatric one-sheet's fixed panels (vital signs, airway, coma scale, energies, equipment,
// assessment triangle) and its copy text. They draw the file's tables for one child; the dose
// sections are drawn by the controller with the card screen's weight rows.
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/peds/peds_file.h"

namespace tivra::ui {

struct PedsPatient {
  std::optional<double> weightKg, ageMonths;
  bool weightEstimated = false;
};
using PedsLinks = std::function<std::string(const std::vector<std::string>& ids)>;

// "straight or curved" -> "직선 · 곡선", "straight" -> "직선", "curved" -> "곡선" (any case).
std::string bladeKo(std::string_view text);
// A trailing "mo" written "개월", a trailing "y" written "세" ("0–6 mo" -> "0–6개월").
std::string ageLabelKo(std::string_view text);
// A card title cut before its first " —" or " (".
std::string shortTitle(std::string_view title);

std::string pedsVitalsHtml(const PedsFile& f, const PedsPatient& p, const PedsLinks& links);
std::string pedsAirwayHtml(const PedsFile& f, const PedsPatient& p, const PedsLinks& links);
std::string pedsGcsHtml(const PedsFile& f, const PedsPatient& p, const PedsLinks& links);
std::string pedsEnergyHtml(const PedsFile& f, const PedsPatient& p, const PedsLinks& links);
std::string pedsEquipHtml(const PedsFile& f, const PedsPatient& p, const PedsLinks& links);
// The triangle's buttons and reading; `cardLink` gives {address, "<number>. <short title>"} of an
// existing card id.
using CardLink = std::function<std::optional<std::pair<std::string, std::string>>(const std::string& id)>;
std::string patHtml(const PedsFile& f, const std::set<std::string>& chosen, const CardLink& cardLink,
                    const PedsLinks& links);

// One dose line of the copy text.
struct PedsDoseText {
  std::string section, label, text;
};
// The whole copy text of the one-sheet; `date` is today's UTC date, `web` the product's address.
std::string pedsSheetCopy(const PedsFile& f, const PedsPatient& p, const std::vector<PedsDoseText>& doses,
                          const std::vector<std::string>& sourceIds, std::string_view date, std::string_view web);

}  // namespace tivra::ui
