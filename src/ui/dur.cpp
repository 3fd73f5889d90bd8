// DUR and recall fragments (see dur.h). Agency texts are escaped with their line breaks kept.
#include "ui/dur.h"

#include "ui/html.h"

namespace tivra::ui {

namespace {
// Builds the HTML fragments for DUR tags, contraindicated pairs, set warnings and recall records.
// Record texts are joined raw and escaped once, when they enter the markup: esc alone for names
// and title attributes, text where line breaks should show. The fragment builders return an empty
// string when there is nothing to draw, so a caller can append the result without testing it.
// alertIcon goes in as ready HTML, and durSource returns plain text that durPanelHtml escapes.
std::string joined(const std::vector<std::string>& v, const char* sep) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
  return out;
}
// Falls back to the tag's own name, so the tooltip has words even for a tag without texts. The
// result is not escaped yet.
std::string titleOf(const DurTag& t) { return t.texts.empty() ? "식약처 DUR " + t.tag : joined(t.texts, " / "); }
// Escaping has to come first: the other way round, the inserted <br> would itself be escaped and
// show as text.
std::string text(const std::string& s) { return nl2br(esc(s)); }
}  // namespace

std::string durTagsHtml(const std::vector<DurTag>& tags, bool small) {
  if (tags.empty()) return {};
  std::string h = std::string("<div class=\"dur") + (small ? " sm" : "") + "\">";
  for (auto& t : tags) {
    h += "<span class=\"dur-tag " + std::string(isContraTag(t.tag) ? "no" : "care") + (t.hot ? " hot" : "") +
         "\" title=\"" + esc(titleOf(t)) + "\">";
    if (t.hot) h += "● ";
    h += esc(t.tag);
    // The dot and the hot class only work for the eye; this hidden wording tells a screen reader
    // the same.
    if (t.hot) h += "<span class=\"sr-only\">(이 환자 나이에 해당)</span>";
    h += "</span>";
  }
  return h + "</div>";
}

std::string durTailHtml(const std::vector<DurTag>& tags, bool pregnant) {
  std::vector<std::string> names, titles;
  // One condition covers both reasons, so a pregnancy tag that is also hot is listed once. Names
  // and titles grow together, and each title takes only the first text, where titleOf joins them
  // all.
  for (auto& t : tags)
    if (t.hot || (pregnant && t.tag == TAG_PREG)) {
      names.push_back(t.tag);
      titles.push_back(t.texts.empty() ? "식약처 DUR " + t.tag : t.texts.front());
    }
  if (names.empty()) return {};
  return "<span class=\"dur-tail danger\" title=\"" + esc(joined(titles, " / ")) + "\">[DUR] " +
         esc(joined(names, " · ")) + "</span>";
}

std::string durPanelHtml(const std::vector<DurTag>& tags, const std::vector<DurPair>& pairs, const std::string& source) {
  // Either list is enough for a panel; with pairs alone, durTagsHtml adds nothing and the pairs
  // fold follows the heading.
  if (tags.empty() && pairs.empty()) return {};
  std::string h = "<div class=\"panel\"><h3>DUR <small class=\"muted\">식약처 의약품안전사용서비스</small></h3>";
  h += durTagsHtml(tags);
  std::string texts;
  // Collected before the fold is written, so that tags without texts don't leave an empty fold
  // behind.
  for (auto& t : tags) {
    if (t.texts.empty()) continue;
    texts += "<p><b>" + esc(t.tag) + "</b></p>";
    for (auto& x : t.texts) texts += "<p>" + text(x) + "</p>";
  }
  if (!texts.empty())
    h += "<details data-key=\"dur:texts\"><summary>꼬리표 내용 (식약처 원문)</summary>" + texts + "</details>";
  if (!pairs.empty()) {
    h += "<details data-key=\"dur:pairs\"><summary>함께 쓰면 안 되는 성분 <b>" + std::to_string(pairs.size()) +
         "</b> <small>병용금기</small></summary><ul>";
    for (auto& p : pairs) h += "<li><b>" + esc(p.name) + "</b>" + (p.why.empty() ? "" : " — " + text(p.why)) + "</li>";
    h += "</ul></details>";
  }
  return h + "<p class=\"muted small\">" + esc(source) + "</p></div>";
}

std::string setPairAlertHtml(const std::vector<SetPairWarning>& warnings, const std::string& alertIcon) {
  std::string h;
  for (auto& w : warnings)
    h += "<p class=\"alert danger\">" + alertIcon + "<b>병용금기</b> " + esc(w.a) + " + " + esc(w.b) +
         (w.why.empty() ? "" : " — " + text(w.why)) + " <small>식약처 DUR</small></p>";
  return h;
}

std::string recallBadgeHtml(const std::vector<RecallRecord>& records) {
  if (records.empty()) return {};
  std::string title = "회수 · 판매중지";
  // esc leaves the newline alone, so each recall stands on its own line of the tooltip.
  for (auto& r : records) title += "\n" + recallDate(r.date) + " " + r.reason + (r.forced ? " (강제 회수)" : "");
  // The date shown is that of the first record in the order given; nothing is sorted here.
  return "<span class=\"badge recall\" title=\"" + esc(title) + "\">회수 <span class=\"wide-only\">" +
         esc(recallDate(records.front().date)) + "</span><span class=\"sr-only\"> · 판매중지</span></span>";
}

std::string recallFactHtml(const std::vector<RecallRecord>& records) {
  std::string h;
  // Shows at most three records and counts the rest: five records give three lines and "외 2건".
  for (size_t i = 0; i < records.size() && i < 3; ++i)
    h += (i ? "<br>" : "") + esc(recallDate(records[i].date)) + " · " + text(records[i].reason) +
         (records[i].forced ? " (강제)" : "");
  if (records.size() > 3) h += "<br><small>외 " + std::to_string(records.size() - 3) + "건</small>";
  return h;
}

std::string durSource(const std::string& fetched) {
  return "출처 식품의약품안전처 의약품안전사용서비스(DUR) 품목정보 (S731) · " + fetched;
}

}  // namespace tivra::ui
