// The code clock's HTML: the start button, the clock panel above an arrest or seizure sheet (band,
// cycle bar, epinephrine line, the four buttons, marks, log, foot, end box), the log under a sheet,
// and the fixed band that leads back from another screen. Built from a view record; the parts that
// the running clock rewrites carry ids (CODE_*_ID).
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tivra::ui {

inline constexpr const char* CODE_ELAPSED_ID = "v2-code-el";
inline constexpr const char* CODE_CYCLE_ID = "v2-code-cycle";
inline constexpr const char* CODE_EPI_ID = "v2-code-epi";
inline constexpr const char* CODE_MARKS_ID = "v2-code-marks";
inline constexpr const char* CODE_BAND_ID = "v2-codeband";
inline constexpr const char* CODE_NOTE = "시계는 참고용 — 기록 줄을 누르면 시각을 고칠 수 있습니다";
inline constexpr const char* CODE_KEYS = "키: S 충격 · E 에피 · A 아미오 · R ROSC";
inline constexpr const char* CODE_UNKNOWN_NOTE =
    "나이 · 체중이 없어 단추는 이름만 기록합니다 — 검색창에 체중을 넣으면 용량이 같이 적힙니다";

struct CodeButtonView {
  std::string kind;  // "shock", "epi", "amio", "rosc"
  std::string label, key, sub;
  int count = 0;
  bool disabled = false;  // ROSC once recorded: the button takes no press
  bool done = false;      // amiodarone at its maximum: looks disabled, refuses with a toast
};
struct CodeLogRowView {
  long id = 0;
  std::string text;  // "{HH:MM} {text}{tail}"
  bool rosc = false, editing = false;
};
struct CodeLogView {
  std::string head;  // "{HH:MM} 코드 시작" with a started clock
  std::vector<CodeLogRowView> rows;
};
struct CodeMarkView {
  std::string text;  // "{n}분 · {label}"
  bool lit = false;
};
struct CodeEndView {
  bool ending = false, confirm = false;
  std::array<std::string, 3> handoff;
};
struct CodePanelView {
  std::string clock;  // "arrest" or "seizure"
  std::string elapsed, patient;
  bool rosc = false;
  CodeEndView end;
  std::vector<CodeMarkView> marks;
  std::optional<double> cycleFrac;
  std::string cycleText;
  std::string epiText, epiLevel;
  std::vector<CodeButtonView> buttons;
  bool unknownNote = false;
  CodeLogView log;
  bool canUndo = false;
};

std::string codeStartHtml(const std::string& clock);
std::string codeTopHtml(const CodePanelView& v);
std::string codeBottomHtml(const CodeLogView& log, const CodeEndView& end, bool canUndo);
// The parts the running clock rewrites.
std::string codeCycleHtml(double frac, const std::string& text);
std::string codeEpiHtml(const std::string& text, const std::string& level);
std::string codeMarksHtml(const std::vector<CodeMarkView>& marks);
// The fixed band's content (the band is the layer CODE_BAND_ID, pressed anywhere): clock (while
// running), "{patient} · 기록 {n}" and the way back.
std::string codeBandHtml(const std::optional<std::string>& elapsed, const std::string& patientAndCount, bool running,
                         bool rosc);

}  // namespace tivra::ui
