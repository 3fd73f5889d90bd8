// The log's words: clock texts, local times, the count and ROSC tails of a record and the chart text.
#include <cmath>
#include <cstdio>

#include "lib/codelog/codelog.h"

namespace tivra {

namespace {
// Formats a log's times and events as text. logText builds a head line and adds one line per
// event, taking the local time from hhmm and the suffix from eventTail, which counts through
// ordinal.
std::string two(long long n) {
  char b[24];
  std::snprintf(b, sizeof b, "%02lld", n);
  return b;
}

bool sameGroup(const CodeEvent& a, const CodeEvent& b) {
  if (a.kind != b.kind) return false;
  // Given doses are counted per sheet row, other kinds by kind alone.
  return a.kind != "given" || a.rowId == b.rowId;
}
}  // namespace

std::string clockText(double ms) {
  // Negative, infinite and NaN input reads as zero, since converting such a value to an integer
  // could be undefined.
  long long s = ms > 0 && std::isfinite(ms) ? static_cast<long long>(std::floor(ms / 1000)) : 0;
  return two(s / 60) + ":" + two(s % 60);
}

std::string hhmm(double at, const LocalOffset& offset) {
  double local = at + (offset ? offset(at) : 0) * 60000;
  long long minutes = static_cast<long long>(std::floor(local / 60000));
  // The remainder of a negative number is negative in C++, so a day is added before the second
  // remainder: minute -1 becomes 1439, shown as 23:59.
  long long inDay = ((minutes % 1440) + 1440) % 1440;
  return two(inDay / 60) + ":" + two(inDay % 60);
}

int ordinal(const CodeLog& log, const CodeEvent& ev) {
  int n = 0;
  for (const CodeEvent& e : log.events) {
    if (sameGroup(e, ev)) ++n;
    // Stops after counting the event itself, so later ones do not change its number.
    if (e.id == ev.id) break;
  }
  return n;
}

std::string eventTail(const CodeLog& log, const CodeEvent& ev) {
  if (ev.kind == "rosc") {
    if (!log.startedAt) return "";
    return " — 경과 " + std::to_string(minutesOf(ev.at - *log.startedAt)) + "분";
  }
  int n = ordinal(log, ev);
  return n >= 2 ? " (" + std::to_string(n) + "회)" : "";
}

std::string logText(const CodeLog& log, const LocalOffset& offset) {
  std::string head;
  if (log.clock && log.startedAt) {
    head = hhmm(*log.startedAt, offset) + (*log.clock == "seizure" ? " 경련 시계 시작" : " 코드 시작");
    if (!log.patient.empty()) head += " (" + log.patient + ")";
  } else {
    head = log.patient;
    if (!log.sit.empty()) head += (head.empty() ? "" : " · ") + log.sit;
  }
  std::string out = head;
  for (const CodeEvent& e : log.events) {
    if (!out.empty()) out += "\n";
    out += hhmm(e.at, offset) + " " + e.text + eventTail(log, e);
  }
  return out;
}

}  // namespace tivra
