// The answer of a set or drug screen made from the one-line prescription builder's result: which
// line becomes the big number, the gray, warning and note lines, the rows below (other indications,
// alternatives), the omitted lines, and the message that replaces the answer when nothing computes.
#pragma once
#include <optional>
#include <string>

#include "app/screen_ctx.h"

namespace tivra {

struct AnswerPieces {
  std::string top;                    // the answer block (or its message)
  std::string rest;                   // rows shown below it
  std::optional<ui::Section> omSec;   // the omitted lines, for "더 보기"
  std::optional<ui::Answer> answer;   // the answer block's fields, when a line is the answer
  bool keepRx = false;                // the result stays the copied one (it has lines, or kidney stops only)
  bool asksWeight = false;            // the answer already asks for the weight
  std::vector<CalcStep> heroSteps;    // drug screens: the first line's steps
  std::string message;                // the text of the message that replaces the answer, when one does
};

// kind "set" or "drug"; drug: the drug of a drug screen (its regimens for the other-indication rows).
AnswerPieces rxAnswer(const ScreenCtx& c, const RxResult& r, const std::string& kind, const Drug* drug);

// The warning sentence of a line (pregnancy, lactation, kidney), or "".
std::string condWarn(const ScreenCtx& c, const RxLine& line);
// The milligrams to show instead of a solid count for a child when the drug has no liquid.
std::optional<RxNoLiquid> noLiq(const ScreenCtx& c, const RxLine& line, const RxPatient* patient = nullptr);
// The short display name of the line's product, else the line's product text.
std::string pshort(const ScreenCtx& c, const RxLine& line);
// The gray-line candidate of missing fields ("필수 칸: …", "체중 확인" while the weight is red).
std::optional<GraySlot> needGray(const ScreenCtx& c, const std::vector<std::string>& missing);
// The answer text of a line as the rows below the answer show it.
std::string lineText(const ScreenCtx& c, const RxLine& line);

const Drug* findDrug(const AppData& data, const std::string& id);
const Product* lineProduct(const Drug& drug, const RxLine& line);

}  // namespace tivra
