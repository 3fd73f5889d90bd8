// The transfer note: one line for the patient and diagnosis, one for what was done, one request.
#include "lib/codelog/handoff.h"

#include <vector>

#include "lib/rx/words.h"

namespace tivra {

namespace {
// Composes the three-line transfer note from a log. The first line joins patient and diagnosis,
// the second folds the events into groups of equal text with their times, and the third looks up
// the request by situation id in the table below. It reads the events in their stored time order
// and changes nothing in the log.
struct Request {
  const char* sitId;
  const char* child;
  const char* adult;  // nullptr: the same wording
};
const Request kRequests[] = {
    {"seizure", "소아신경 · PICU 입원 가능 여부", "입원 가능 여부"},
    {"arrest", "중환자실 · 목표체온 관리 가능 여부", nullptr},
    {"anaphylaxis", "2상 반응 관찰 입원", nullptr},
    {"shock", "중환자실 입원", nullptr},
    {"tox", "해독제 지속 · 입원 가능 여부", nullptr},
    {"trauma", "권역외상센터(수술 · 색전술)", nullptr},
    {"neonate", "NICU 전원", nullptr},
};

// Resumes the search after each hit in the source, so inserted text is never searched again.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  size_t at = 0;
  for (size_t hit = s.find(from); hit != std::string_view::npos; hit = s.find(from, at)) {
    out.append(s.substr(at, hit - at)).append(to);
    at = hit + from.size();
  }
  return out.append(s.substr(at));
}

}  // namespace

std::string requestFor(std::string_view sitId, bool adult) {
  for (const Request& r : kRequests)
    if (sitId == r.sitId) return adult && r.adult ? r.adult : r.child;
  return DEFAULT_REQUEST;
}

std::array<std::string, 3> handoffLines(const CodeLog& log, const std::string& fallback, const LocalOffset& offset) {
  bool arrest = log.sitId == "arrest";
  std::string diagnosis = arrest ? (log.roscAt ? "심정지 → ROSC" : "심정지") : log.sit;
  std::string first = joinPresent({replaceAll(log.patient, " · ", " "), diagnosis}, ", ");

  struct Group {
    std::string text;
    double firstAt = 0, lastAt = 0;
    int n = 0;
  };
  std::vector<Group> groups;
  for (const CodeEvent& e : log.events) {
    // ROSC is left out of the groups because it closes the second line on its own.
    if (e.kind == "rosc") continue;
    Group* g = nullptr;
    for (Group& x : groups)
      if (x.text == e.text) g = &x;
    // A new group starts at zero since the increment below counts its first event too.
    if (!g) g = &groups.emplace_back(Group{e.text, e.at, e.at, 0});
    // Events come in time order, so the last one seen is the latest.
    g->lastAt = e.at;
    ++g->n;
  }
  std::vector<std::string> done;
  if (log.clock == "arrest" && log.startedAt) done.push_back(hhmm(*log.startedAt, offset) + " CPR");
  for (const Group& g : groups) {
    std::string t = hhmm(g.firstAt, offset) + " " + g.text;
    // Three equal entries at 10:02, 10:05 and 10:08 read "10:02 ... ×3(10:08)".
    if (g.n > 1) t += " ×" + std::to_string(g.n) + "(" + hhmm(g.lastAt, offset) + ")";
    done.push_back(t);
  }
  // A log holding only a ROSC has no groups either and also gets the fallback.
  if (groups.empty() && !fallback.empty()) done.push_back("__:__ " + fallback);
  std::string second = joinPresent(done, ", ");
  if (log.roscAt) second += " → " + hhmm(*log.roscAt, offset) + " ROSC";
  return {first, second, requestFor(log.sitId, log.adult) + " 문의드립니다."};
}

}  // namespace tivra
