// What the clock reads from the sheet's own lines: which lines are epinephrine and amiodarone, the
// amiodarone maximum, the CPR cycle, the epinephrine interval and the seizure clock's minute marks;
// and where the cycle bar and the epinephrine warning stand at a moment.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/codelog/codelog.h"

namespace tivra {

bool isEpiLine(const PrepLine& line);
bool isAmioLine(const PrepLine& line);
// The largest "최대 {n}회" of a repeat text and "{n}차" of an item over the amiodarone lines.
std::optional<int> amioMax(const std::vector<PrepLine>& lines);
bool amioDone(const CodeLog& log, std::optional<int> max);

struct TimeMark {
  double minute = 0;
  std::string label;
  std::vector<std::string> rowIds;
};
struct EpiInterval {
  double from = 0, to = 0;  // minutes
};
struct TimeRules {
  OptNum cycleMin;
  std::optional<EpiInterval> epi;
  std::vector<TimeMark> marks;  // by minute
};
TimeRules timeRules(const std::vector<PrepLine>& lines);

struct CycleInfo {
  double leftMs = 0;
  double frac = 0;  // 0 to 1
  int n = 1;        // the cycle number, from 1
  bool fromShock = false;
};
// Counted from the last shock when one is recorded, else from the clock's start.
CycleInfo cycleInfo(const CodeLog& log, double now, double cycleMin);
std::string cycleText(const CycleInfo& info, double cycleMin);

struct EpiState {
  std::string level = "none";  // "none", "ok", "due", "late"
  double sinceMs = 0;
};
EpiState epiInfo(const CodeLog& log, double now, const std::optional<EpiInterval>& rule);

}  // namespace tivra
