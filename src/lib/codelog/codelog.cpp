// The log model: a new log, the clock's start, recording, undoing, deleting and retiming presses.
#include "lib/codelog/codelog.h"

#include <algorithm>
#include <cmath>

namespace tivra {

namespace {
// Keeps a log of timed presses consistent while they are added, removed and moved. Events stay
// sorted by time with ties by id, and lastOf depends on that order, whereas undo and the
// double-press check go by the highest id. The time of the ROSC event is mirrored in roscAt, so
// each change to that event updates both. The functions that change the log also stamp savedAt,
// but leave it alone when they refuse.
void sortEvents(CodeLog& log) {
  std::stable_sort(log.events.begin(), log.events.end(), [](const CodeEvent& a, const CodeEvent& b) {
    if (a.at != b.at) return a.at < b.at;
    return a.id < b.id;
  });
}

// The most recently pressed event: the highest id.
std::vector<CodeEvent>::iterator newest(CodeLog& log) {
  // Gives end() for an empty log, so callers compare before they read.
  return std::max_element(log.events.begin(), log.events.end(),
                          [](const CodeEvent& a, const CodeEvent& b) { return a.id < b.id; });
}

bool drop(CodeLog& log, std::vector<CodeEvent>::iterator it, double now) {
  if (it == log.events.end()) return false;
  // Clearing the mirror lets a ROSC be recorded again. The kind has to be read before the erase,
  // which invalidates the iterator.
  if (it->kind == "rosc") log.roscAt.reset();
  log.events.erase(it);
  log.savedAt = now;
  return true;
}
}  // namespace

CodeLog newLog(const LogFields& f, double now) {
  CodeLog log;
  log.patient = f.patient;
  log.sit = f.sit;
  log.sitId = f.sitId;
  log.q = f.q;
  log.adult = f.adult;
  log.savedAt = now;
  return log;
}

bool startClock(CodeLog& log, std::string_view clock, double now) {
  if (log.clock) return false;
  log.clock = std::string(clock);
  log.startedAt = now;
  log.savedAt = now;
  return true;
}

bool addEvent(CodeLog& log, CodeEvent ev, double now) {
  auto last = newest(log);
  // With a limit of 1000 ms, a repeat 900 ms after the last press is refused and one after 1000 ms
  // is recorded.
  if (last != log.events.end() && last->kind == ev.kind && last->rowId == ev.rowId && now - last->at < DOUBLE_MS)
    return false;
  if (ev.kind == "rosc") {
    if (log.roscAt) return false;
    log.roscAt = now;
  }
  // Overwrites any id the caller set. Removal never lowers seq, so an id is not given out twice.
  ev.id = ++log.seq;
  ev.at = now;
  log.events.push_back(std::move(ev));
  sortEvents(log);
  log.savedAt = now;
  return true;
}

bool removeEvent(CodeLog& log, long id, double now) {
  return drop(log, std::find_if(log.events.begin(), log.events.end(), [&](const CodeEvent& e) { return e.id == id; }),
              now);
}

std::optional<CodeEvent> undo(CodeLog& log, double now) {
  auto it = newest(log);
  if (it == log.events.end()) return std::nullopt;
  // Copied first, because drop erases the element the iterator points at.
  CodeEvent gone = *it;
  drop(log, it, now);
  return gone;
}

bool retime(CodeLog& log, long id, double deltaMs, double now) {
  for (CodeEvent& e : log.events) {
    if (e.id != id) continue;
    double at = std::min(e.at + deltaMs, now);
    // Applied after the cap at now, so the clock's start wins if the two conflict. Start 10000,
    // event 12000 and delta -5000 give 7000, raised to 10000.
    if (log.startedAt) at = std::max(at, *log.startedAt);
    e.at = at;
    if (e.kind == "rosc") log.roscAt = at;
    // Sorting moves the elements under the reference e, so e is not used afterwards and the loop
    // ends here.
    sortEvents(log);
    log.savedAt = now;
    return true;
  }
  return false;
}

int countOf(const CodeLog& log, std::string_view kind) {
  return static_cast<int>(std::count_if(log.events.begin(), log.events.end(), [&](const CodeEvent& e) { return e.kind == kind; }));
}

// The pointer refers into log.events and holds only until the events change.
const CodeEvent* lastOf(const CodeLog& log, std::string_view kind) {
  for (auto it = log.events.rbegin(); it != log.events.rend(); ++it)
    if (it->kind == kind) return &*it;
  return nullptr;
}

const CodeEvent* eventById(const CodeLog& log, long id) {
  for (const CodeEvent& e : log.events)
    if (e.id == id) return &e;
  return nullptr;
}

double elapsedMs(const CodeLog& log, double now) {
  if (!log.startedAt) return 0;
  return std::max(0.0, now - *log.startedAt);
}

int minutesOf(double ms) { return ms > 0 ? static_cast<int>(std::floor(ms / 60000)) : 0; }

}  // namespace tivra
