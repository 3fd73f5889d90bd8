// ui/sheet/: the situation-sheet screens: home, situation list, sheet lines, row sheet, big view and the clock's panels.
// The pure builders of the sheet screens: records in, HTML out, every inserted value escaped. The
// sheet view assembles them; every action is a data-v2-* attribute.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/review.h"
#include "lib/patient/patient.h"
#include "lib/sheet/prep.h"
#include "lib/sheet/situations.h"

namespace tivra::ui {

inline constexpr const char* TAGLINE = "체중 하나로, 우리 앰플 몇 mL.";
inline constexpr const char* HOME_ABOUT_1 = "응급실 의사가 만들었습니다 · 숫자는 식약처 허가 · 지침 출처";
inline constexpr const char* HOME_ABOUT_2 = "체중만 쳐도(예: 18kg) 상황별 용량 목록이 나옵니다";
inline constexpr const char* HOME_CHIPS_LEAD = "이렇게 쳐 보세요";
inline constexpr const char* HOME_CHIPS[] = {"18kg", "경련 18kg", "노르핀 60kg", "아티반 15kg"};
inline constexpr const char* NEW_PATIENT_TITLE = "검색어 · 나이 · 체중을 모두 지우고 처음 화면";
inline constexpr const char* ROW_SHEET_ID = "v2-rowsheet";
inline constexpr const char* BLOCKED_TEXT = "숫자를 낼 수 없습니다 — 체중 · 제품을 확인하세요";

std::string newPatientBtn();

// ---- Texts of a line (plain text; the HTML builders escape them) ------------------------------
std::string ageText(const SheetPatient& p);
// "4세 · 18 kg", "16 kg 추정".
std::string patientText(const SheetPatient& p);
std::string dosingWeightText(const PrepLine& line);
std::string ruleText(const PrepLine& line);
std::string actionText(const PrepLine& line);
std::string figureLabel(const PrepLine& line);
std::string basisText(const PrepLine& line);
std::string basisHtml(const std::string& basis);
std::string stockLineText(const PrepLine& line);
// The pill of a flag: text and colour ("red", "orange", "gray"); none for an unlisted flag.
struct Pill {
  std::string text, color;
};
std::optional<Pill> flagPill(const PrepLine& line, const std::string& flag);
// The words of a hidden reason shown in place of the numbers.
std::string hiddenWords(const PrepLine& line);
// The public form of a line's source label.
std::string sourceText(const PrepLine& line);
// The preparation text's lines as HTML (line breaks kept).
std::string textLinesHtml(const std::string& text);

// ---- Home --------------------------------------------------------------------------------------
struct HomeValues {
  std::string age, kg, cm;
};
struct HomeOptions {
  std::string ageUnit = "세";
  OptText sex;  // "M" or "F"
  HomeValues values;
  bool open = false;
  bool firstRun = false;  // accepted, not used
};
// "5세 · 18 kg · 110 cm · 남", exactly as typed; none when nothing is present.
std::optional<std::string> homePtSummary(const HomeOptions& o);
std::string homePtLineHtml(const std::optional<std::string>& summary, bool open);
std::string homeBlocksHtml(const HomeOptions& o);

// ---- Lines and sheets ----------------------------------------------------------------------------
std::string pendingMark(const PrepLine& line, const std::string& mode);
std::string calcDetail(const PrepLine& line);
// A dose line takes a given-dose button: not info, vital or equipment; not hidden, or hidden only
// for want of a product.
bool isDoseLine(const PrepLine& line);
struct LineOptions {
  std::string mode = PENDING_DISPLAY;
  bool give = false;
  std::string given;  // the time mark of the last given dose of this row
  bool adult = false;
  bool revealPending = false;
};
std::string lineHtml(const PrepLine& line, const LineOptions& o = {});

struct SheetHead {
  std::string id, title;
};
struct SheetOptions {
  std::string mode = PENDING_DISPLAY;
  bool give = false;
  std::map<std::string, std::string> given;  // row id -> time mark
  std::set<std::string> adultIds;
  std::string empty;  // shown instead of lines
  std::string lead;   // under the header
  bool bar = false;   // the page's patient bar already offers "새 환자"
};
std::string sheetHtml(const SheetHead& head, const std::vector<PrepLine>& lines, const SheetPatient& patient,
                      const SheetOptions& o = {});

struct ListItem {
  const Situation* s = nullptr;
  std::optional<std::string> summary;
};
std::string listHtml(const std::vector<ListItem>& items, const SheetPatient& patient, bool bar);
// The value beside a listed situation; short: the situation's short drug name.
std::optional<std::string> heroSummary(const PrepLine* line, const std::optional<std::string>& shortName);

// ---- Row sheet and big view ----------------------------------------------------------------------
struct RowSheetState {
  bool menuOpen = false;
  bool copied = false;  // the copy of this line succeeded
};
std::string rowSheetHtml(const PrepLine& line, int index, int total, const RowSheetState& st = {});
std::string bigViewHtml(const PrepLine& line);
// A horizontal swipe under 48 pixels keeps the index; leftwards goes to the next line.
int swipeIndex(int index, int total, double dx);

}  // namespace tivra::ui
