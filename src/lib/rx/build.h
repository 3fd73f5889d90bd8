// Whole prescriptions: a set (main lines, alternatives, add-ons) or a drug screen (one line per
// indication) for the patient, with left-out drugs, kidney stops, need-input and stop results.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/rx/rx.h"

namespace tivra {

inline constexpr const char* NEED_INPUT = "나이(예: 5세)나 체중(예: 18kg)을 넣으면 한 줄 처방이 나옵니다";
inline constexpr const char* CHILD_SET_ONLY = "이 세트는 12세 미만용입니다 — 12세 이상은 성인 세트로";
inline constexpr const char* ADULT_SET_REFUSAL =
    "성인용 세트입니다 — 소아(12세 미만, 나이를 모르면 40 kg 미만)는 이 세트의 대상이 아닙니다";
inline constexpr const char* CHILD_REGIMEN_REASON = "소아 용법 — 대상 연령 아님";
inline constexpr double ADULT_RX_MONTHS = 216;
inline constexpr double ADULT_RX_KG = 40;
inline constexpr double ELDERLY_ANALGESIC_MONTHS = 780;
inline constexpr double ELDERLY_KIDNEY_BELOW = 60;

struct RxBuildOptions {
  std::optional<double> days;  // the treatment length chosen with the day buttons
  // A drug screen's chosen indication: only this regimen of the drug (one of its own, so that what
  // the builder's callbacks keep points into the drug itself); every regimen when none.
  const Regimen* regimen = nullptr;
};

RxResult buildSetRx(const Set& set, const std::vector<Drug>& drugs, const RxPatient& patient, const RxContext& ctx,
                    const RxBuildOptions& opts = {});
RxResult buildDrugRx(const Drug& drug, const RxPatient& patient, const RxContext& ctx, const RxBuildOptions& opts = {});

// For each item of the set (by its index in set.items): the product already used for its drug.
std::vector<std::pair<size_t, const Product*>> setFamilyPicks(
    const Set& set, const std::vector<Drug>& drugs, const RxPatient& patient,
    const std::function<const Product*(const Drug&, const Regimen&, const RxPatient&, const Product*)>& pick);

// The patient when an age or weight is known; else none for a child set, else adult defaults.
std::optional<RxPatient> effectivePatient(const Set& set, const RxPatient& patient);
std::vector<SetItem> itemsForPatient(const Set& set, const RxPatient& patient);
// From 216 months; without an age, above 40 kg.
bool adultForRx(const RxPatient& patient);
// Not marked adult, and an id beginning "child_" or a label beginning "소아", "영아" or "신생아".
bool childRegimen(const Regimen& r);
// The short reason of a blocked line: "나이·체중 입력 필요", "나이 입력 필요", "체중 입력 필요", else cut at " — ".
std::string reasonOf(const std::string& blocked);
// Days on every line that has none and is not a single dose, a weekly or monthly dose or an infusion.
void applyDays(std::vector<RxLine>& lines, std::optional<double> days);

}  // namespace tivra
