// The texts of a prescription result: the on-screen sentence, the copy text pasted into a chart,
// the renal tag, the alternative's lead and the large and small print of an amount.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/rx/rx.h"

namespace tivra {

inline constexpr const char* NO_LIQUID_COPY = "물약 제품 없음";
inline constexpr const char* RENAL_UNAPPLIED_COPY = "통상 용량 — 신기능 미반영";

// Fills omitted (cleaned), sentence, join and copyText of a result.
RxResult finish(const std::string& title, const std::string& patientText, std::vector<RxLine> lines,
                std::vector<RxAlternative> alternatives, std::vector<RxOmitted> omitted, const std::string& join = "+",
                std::vector<RxRenalStop> renalStops = {});

// "추가" for an add-on, else "대신".
std::string altLead(const RxAlternative& alternative);

struct AmountPiece {
  std::optional<std::string> lead;
  std::string big;
  std::optional<std::string> small;
};
std::vector<AmountPiece> amountPieces(const std::string& amount);

// "신기능 반영 CrCl 25", "신기능 주의 투석", "신기능 자료 없음" or "".
std::string renalTag(const RenalResult& r);
// The short text of a line in the sentence.
std::string shortText(const RxLine& line);
// The copied text of a line (without its number and tags).
std::string copyLine(const RxLine& line);

}  // namespace tivra
