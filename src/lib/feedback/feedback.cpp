// Reports, their queue on the device and the query cleaning.
#include "lib/feedback/feedback.h"

#include <cmath>
#include <cstdio>

#include "lib/data/json.h"
#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {

const std::vector<FeedbackChoice>& feedbackChoices() {
  static const std::vector<FeedbackChoice> c = {{"number", "숫자가 틀림"}, {"missing", "찾는 약 · 제품이 없음"}, {"other", "기타"}};
  return c;
}

std::vector<std::string> cleanTokens(std::string_view text) {
  static const JsRegex space = JsRegex::literal("\\s+");
  static const JsRegex digit = JsRegex::literal("\\d");
  std::vector<std::string> out;
  for (const std::u16string& w16 : space.split(toU16(jsTrim(text)))) {
    std::string w = toU8(w16);
    // A word with a digit is dropped whole, not just its digits: "타이레놀 500mg 임신" leaves "타이레놀",
    // the last word falling to the list below.
    if (w.empty() || digit.test(w)) continue;
    if (w == "임신" || w == "임부" || w == "임산부" || w == "수유" || w == "산모" || w == "투석") continue;
    out.push_back(std::move(w));
  }
  return out;
}

std::string cleanQuery(std::string_view text) {
  std::string joined;
  for (const std::string& w : cleanTokens(text)) joined += (joined.empty() ? "" : " ") + w;
  // Cut after joining, so the limit covers the whole query with its spaces.
  return u16Slice(joined, 0, 80);
}

std::string isoUtc(double ms) {
  long long total = static_cast<long long>(std::floor(ms));
  long long days = total / 86'400'000, rest = total % 86'400'000;
  // Division truncates toward zero, so moments before 1970 need a borrow: -1 ms gives day 0 and
  // rest -1, which becomes day -1 and 86399999, the last millisecond of 1969-12-31.
  if (rest < 0) rest += 86'400'000, --days;
  // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
  long long z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  // Years are counted from March within eras of 400 years (146097 days), which puts the leap day
  // at the end of a year. For 1970-01-01, z is 719468, era 4, doe 135080 and yoe 369, so y is
  // 1969, doy 306, mp 10, and the result is d 1, m 1.
  long long doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400, doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  long long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so the 1969 of the example becomes
  // 1970.
  if (m <= 2) ++y;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", y, m, d, rest / 3'600'000,
                rest / 60'000 % 60, rest / 1000 % 60, rest % 1000);
  return buf;
}

FeedbackItem makeFeedback(std::string_view screen, std::string_view query, std::string_view choice, std::string_view memo,
                          std::string_view app, double nowMs) {
  // The memo is trimmed before it is cut, so that leading blanks do not use up its 300 characters.
  return FeedbackItem{u16Slice(screen, 0, 80), cleanQuery(query), std::string(choice),
                      u16Slice(jsTrim(memo), 0, static_cast<long>(kMemoMax)), std::string(app), isoUtc(nowMs)};
}

std::vector<FeedbackItem> readQueue(Storage& store) {
  std::vector<FeedbackItem> out;
  auto text = store.get(kFeedbackKey);
  if (!text) return out;
  rapidjson::Document d;
  // Unreadable stored text counts as an empty queue, so the next enqueue writes a fresh list over
  // it.
  if (!json::parse(*text, d) || !d.IsArray()) return out;
  for (const auto& v : d.GetArray()) {
    // Counts accepted entries, so skipped ones do not use up the limit.
    if (out.size() >= kFeedbackMax) break;
    if (!v.IsObject()) continue;
    auto screen = json::str(v, "screen"), choice = json::str(v, "choice");
    if (!screen || !choice) continue;
    out.push_back({*screen, json::str(v, "query").value_or(""), *choice, json::str(v, "memo").value_or(""),
                   json::str(v, "app").value_or(""), json::str(v, "at").value_or("")});
  }
  return out;
}

void writeQueue(Storage& store, const std::vector<FeedbackItem>& items) {
  if (items.empty()) return store.remove(kFeedbackKey);
  std::string s = "[";
  // The member names must stay those readQueue looks for. A size above 1 means an entry already
  // follows the bracket, so a comma is due.
  for (const FeedbackItem& f : items)
    s += (s.size() > 1 ? "," : "") + std::string("{\"screen\":") + json::quote(f.screen) + ",\"query\":" + json::quote(f.query) +
         ",\"choice\":" + json::quote(f.choice) + ",\"memo\":" + json::quote(f.memo) + ",\"app\":" + json::quote(f.app) +
         ",\"at\":" + json::quote(f.at) + "}";
  store.set(kFeedbackKey, s + "]");
}

std::vector<FeedbackItem> enqueue(Storage& store, FeedbackItem item) {
  std::vector<FeedbackItem> q = readQueue(store);
  q.push_back(std::move(item));
  // With 50 stored, the new report makes 51 and the first one goes. The answer holds the new
  // report even when the storage drops the write.
  if (q.size() > kFeedbackMax) q.erase(q.begin(), q.end() - kFeedbackMax);
  writeQueue(store, q);
  return q;
}

// Differs from the stored form in two names: `app` goes out as "app_version" and `at` as
// "made_at".
std::string feedbackRowsJson(const std::vector<FeedbackItem>& items) {
  std::string s = "[";
  for (const FeedbackItem& f : items)
    s += (s.size() > 1 ? "," : "") + std::string("{\"screen\":") + json::quote(f.screen) + ",\"query\":" + json::quote(f.query) +
         ",\"choice\":" + json::quote(f.choice) + ",\"memo\":" + json::quote(f.memo) + ",\"app_version\":" +
         json::quote(f.app) + ",\"made_at\":" + json::quote(f.at) + "}";
  return s + "]";
}

std::string feedbackText(const std::vector<FeedbackItem>& items) {
  if (items.empty()) return "";
  std::string s = "티브라 오류 신고 (환자 정보 없음)";
  for (size_t i = 0; i < items.size(); ++i) {
    const FeedbackItem& f = items[i];
    // The first 16 characters of the time reach the minute: "2024-05-01T09:30:00.000Z" shows as
    // "2024-05-01 09:30", still in UTC.
    std::string when = u16Slice(f.at, 0, 16);
    for (char& c : when)
      if (c == 'T') c = ' ';
    // A choice that is not in the list is shown by its key.
    std::string label = f.choice;
    for (const FeedbackChoice& c : feedbackChoices())
      if (c.key == f.choice) label = c.label;
    s += "\n" + std::to_string(i + 1) + ") " + when + " · " + f.screen + " · " + label;
    if (!f.query.empty()) s += " · 검색 \"" + f.query + "\"";
    if (!f.memo.empty()) s += " · " + f.memo;
    s += " · v" + f.app;
  }
  return s;
}

}  // namespace tivra
