// codelog/: the resuscitation and seizure clock's log of given doses, its time rules and the transfer note.
// The log of one patient: the clock's start, the recorded presses with their times, corrections
// (undo, retime, delete), the chart text and the stored form. Pure: "now" always comes in.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/records.h"
#include "lib/sheet/prep.h"

namespace tivra {

inline constexpr const char* CODE_STORE_KEY = "tivra.code.v1";
inline constexpr double KEEP_MS = 30 * 60 * 1000;  // a stored log older than this is not restored
inline constexpr double DOUBLE_MS = 1000;          // a second press of the same button within this is one press
inline constexpr double FUTURE_MS = 60 * 1000;     // a stored log this far in the future comes from a changed clock

struct CodeEvent {
  long id = 0;
  double at = 0;     // epoch milliseconds
  std::string kind;  // "shock", "epi", "amio", "rosc", "given"
  std::string text;  // the recorded words ("에피네프린 0.18 mg IV/IO (0.1 mg/mL 1.8 mL)")
  OptText rowId;     // the sheet row
  bool operator==(const CodeEvent&) const = default;
};

struct CodeLog {
  int v = 1;
  std::string patient;     // "4세 · 18 kg"; empty when unknown
  std::string sit, sitId;  // the situation's title and id
  std::string q;           // the query that shows the sheet again
  bool adult = false;
  std::vector<CodeEvent> events;  // by time, ties by id
  long seq = 0;                   // the last event id given
  double savedAt = 0;
  OptText clock;  // "arrest" or "seizure" once a clock was started
  OptNum startedAt, roscAt;
  bool operator==(const CodeLog&) const = default;
};

// What the sheet view hands the clock for the sheet on screen.
struct CodeContext {
  std::string sitId, sit, q;
  std::string patient;  // the patient text
  bool adult = false;
  bool known = false;  // an age or a weight is known
  std::vector<PrepLine> lines;
};

// Minutes east of UTC of the device's clock at a moment (540 in Korea).
using LocalOffset = std::function<double(double atMs)>;

struct LogFields {
  std::string patient, sit, sitId, q;
  bool adult = false;
};
CodeLog newLog(const LogFields& fields, double now);
// Only once per log; false when a clock was already started.
bool startClock(CodeLog& log, std::string_view clock, double now);
// Refused (false) for a double press of the same kind and row within DOUBLE_MS of the last press,
// and for a second ROSC. The event gets the next id and the time now.
bool addEvent(CodeLog& log, CodeEvent event, double now);
bool removeEvent(CodeLog& log, long id, double now);
// Removes the most recently pressed event (the highest id, whatever its time).
std::optional<CodeEvent> undo(CodeLog& log, double now);
// Moves an event by deltaMs, never after now and never before the clock's start.
bool retime(CodeLog& log, long id, double deltaMs, double now);

int countOf(const CodeLog& log, std::string_view kind);
// The latest event of the kind in time order, or nullptr.
const CodeEvent* lastOf(const CodeLog& log, std::string_view kind);
const CodeEvent* eventById(const CodeLog& log, long id);
double elapsedMs(const CodeLog& log, double now);
// "{mm}:{ss}", minutes not wrapping at 60 ("75:03"); negative times read as 0.
std::string clockText(double ms);
// The device's local "{HH}:{MM}".
std::string hhmm(double at, const LocalOffset& offset);
int minutesOf(double ms);
// How many events of the same kind (for "given", of the same row) happened up to this one.
int ordinal(const CodeLog& log, const CodeEvent& event);
// " — 경과 {n}분" for ROSC after a started clock; " ({n}회)" from the second of a kind on.
std::string eventTail(const CodeLog& log, const CodeEvent& event);
// The chart text: a head line, then "{HH:MM} {text}{tail}" per event.
std::string logText(const CodeLog& log, const LocalOffset& offset);

std::string serialize(const CodeLog& log);
// None for a missing, unreadable, other-version or malformed text, one saved more than KEEP_MS ago or
// more than FUTURE_MS in the future. Malformed events are dropped.
std::optional<CodeLog> restore(const std::optional<std::string>& text, double now);

}  // namespace tivra
