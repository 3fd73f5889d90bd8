// Links: the deep link read from the address at start and on every change of its fragment, the
// share link a screen copies, and the new-build check of the web page.
#include "app/app.h"

#include <cmath>

#include "config/links.h"
#include "lib/links/links.h"
#include "lib/text/jsnum.h"
#include "lib/text/jstrim.h"

namespace tivra {

namespace P = protocol;

namespace {
// Turns an address into a screen and a screen into an address. openFromHash runs the link's query
// as an ordinary search, opens the named or the first hit and then sets the renal values and
// prescription days. shareUrlFor goes the other way: it looks for a query that leads back to the
// view and adds the patient prefix, those values and the item's kind and id. Apart from links, a
// repeating timer fetches the page and shows the update bar when its build differs from the
// running one.
constexpr const char* kBuildTimer = "new-build";
constexpr double kBuildEveryMs = 30 * 60 * 1000;

// The name without a bracketed tail ("상기도 감염 (성인)" -> "상기도 감염").
std::string withoutTail(const std::string& name) {
  std::string t = jsTrim(name);
  if (t.empty() || (t.back() != ')' && t.back() != ']')) return t;
  // The last opening bracket of the same kind is taken, so "A (B) (C)" loses just "(C)". A name
  // bracketed from its first character stays whole, since cutting it would leave nothing.
  size_t open = t.find_last_of(t.back() == ')' ? '(' : '[');
  return open == std::string::npos || open == 0 ? t : jsTrim(t.substr(0, open));
}
}  // namespace

void App::openFromHash(const std::string& hash, const std::string& search) {
  if (authFromUrl(search, hash)) return;  // a sign-in return comes first and ends the step
  auto link = readDeepLink(hash, search);
  if (!link) return;
  // The address loses what was read: the fragment, or the query string's "q".
  effect(P::address(link->fragment ? search : searchWithoutQ(search), ""));
  if (link->signup) {
    state_.settings = true;
    settingsPage_ = "acct";
    seams_.signupForm();
    render();
    return;
  }
  if (link->query.empty()) return;
  putBox(link->query);
  setQuery(link->query);
  // A link that names no item may be claimed here by its query alone; then no hit is opened and
  // the cr, egfr and days values are not read.
  if (!link->open && seams_.claims(link->query)) return;
  std::optional<Hit> row;
  for (const Hit& h : state_.hits)
    if (link->open && h.kind + ":" + h.id == *link->open) {
      row = h;
      break;
    }
  // Without a match the first hit is opened, so the branch below, which opens a set, card or drug
  // by its id, runs just when the search found nothing.
  if (!row && !state_.hits.empty()) row = state_.hits.front();
  if (row) {
    remember(state_.query);
    open(row->kind, row->id, row->productSeq);
  } else if (link->open) {
    size_t c = link->open->find(':');
    std::string kind = c == std::string::npos ? "" : link->open->substr(0, c), id = c == std::string::npos ? "" : link->open->substr(c + 1);
    if ((kind == "set" || kind == "card" || kind == "drug") && exists(kind, id)) open(kind, id, std::nullopt);
  }
  bool redraw = false;
  auto number = [](const std::optional<std::string>& t) -> std::optional<double> {
    if (!t) return std::nullopt;
    double v = jsNumber(*t);
    // Blank text is refused apart from the finite check because JavaScript's number conversion
    // turns it into 0.
    return std::isfinite(v) && !jsTrim(*t).empty() ? std::optional(v) : std::nullopt;
  };
  if (auto cr = number(link->cr); cr && *cr > 0) {
    state_.renal.scr = cr;
    state_.renal.open = redraw = true;
  }
  if (auto egfr = number(link->egfr); egfr && *egfr > 0) {
    state_.renal.egfr = egfr;
    state_.renal.open = redraw = true;
  }
  if (auto days = number(link->days); days && *days > 0 && std::floor(*days) == *days) {
    state_.rxDays = days;
    redraw = true;
  }
  if (redraw) render();
}

std::string App::shareQuery(const View& v) {
  std::vector<std::string> names;
  auto add = [&](const std::vector<std::string>& list) { names.insert(names.end(), list.begin(), list.end()); };
  if (v.kind == "set") {
    for (const Set& s : data_->sets)
      if (s.id == v.id) add(s.aliases), names.push_back(withoutTail(s.name));
  } else if (v.kind == "card") {
    for (const Card& c : data_->cards)
      if (c.id == v.id) add(c.aliases), names.push_back(c.title);
  } else if (v.kind == "drug") {
    for (const Drug& d : data_->drugs)
      if (d.id == v.id) names.push_back(d.name_ko), add(d.aliases), names.push_back(d.name_en);
  } else if (v.kind == "supply" && data_->supplies) {
    for (const Supply& s : data_->supplies->items)
      if (s.id == v.id) names.push_back(s.name), add(s.aliases);
  } else if (v.kind == "tool") {
    names.push_back(v.id == "peds" ? "소아응급" : v.id == "pabx" ? "소아항생제" : "gfr");
  }
  // The trial searches below can change the terms of the search on screen, so these are kept and
  // put back afterwards.
  auto terms = state_.terms;
  std::string found;
  for (const std::string& n : names) {
    if (jsTrim(n).empty()) continue;
    auto rows = searchWithTerms(parseQuery(n));
    // A name counts only if its first hit is this very view and not a product row, so that the
    // same search puts the item on top for the receiver.
    if (!rows.empty() && rows.front().kind == v.kind && rows.front().id == v.id && !rows.front().productSeq) {
      found = n;
      break;
    }
  }
  state_.terms = std::move(terms);
  // If no name leads back to the view, the first non-blank one is used; the link still carries the
  // item's kind and id in "open".
  if (found.empty())
    for (const std::string& n : names)
      if (!jsTrim(n).empty()) return n;
  return found;
}

std::string App::shareUrlFor(const View& v) {
  std::string query = shareQuery(v);
  SheetPatient p = resolvedPatient();
  std::optional<double> months = patient_.ageMonths ? std::optional<double>(*patient_.ageMonths) : std::nullopt;
  // A weight estimated from the age, or one held back as implausible, stays out of the link.
  std::optional<double> kg = weightRed() || !weightEstimateNote().empty() ? std::nullopt : patient_.weightKg;
  (void)p;
  std::string prefix = sharePrefix(months, kg);
  if (!prefix.empty() && !query.empty()) query = prefix + " " + query;
  std::vector<std::pair<std::string, std::string>> params;
  if (state_.renal.scr) params.emplace_back("cr", jsString(*state_.renal.scr));
  if (state_.renal.egfr) params.emplace_back("egfr", jsString(*state_.renal.egfr));
  if (state_.rxDays) params.emplace_back("days", jsString(*state_.rxDays));
  params.emplace_back("open", v.kind + ":" + v.id);
  return shareUrl(WEB_APP_URL, query, params);
}

void App::copyShareLink() {
  auto v = current();
  if (!v) return;
  copyText(shareUrlFor(*v), "링크를 복사했습니다 — 받은 사람은 설치 없이 웹에서 엽니다", "#detail [data-copy-link]", After::None);
}

// ---- The web page's new build -----------------------------------------------------------------

void App::startBuildCheck(const std::string& build, const std::string& protocolName) {
  if (flags_.desktop || flags_.file || build.empty() || (protocolName != "http:" && protocolName != "https:")) return;
  runningBuild_ = build;
  effect(P::global("tivraCheckBuild", 1));
  effect(P::setTimer(kBuildTimer, kBuildEveryMs));
}

bool App::onBuildTimer(const std::string& name) {
  if (name != kBuildTimer) return false;
  // The timer is set again before the fetch, so a failed request doesn't end the checks.
  effect(P::setTimer(kBuildTimer, kBuildEveryMs));
  net_.fetch(account::HttpRequest{"GET", "./", {{"cache-control", "no-cache"}}, std::nullopt}, [this](account::HttpReply r) {
    frame_.attrs.push_back({"update-bar", {"hidden", newBuildIn(r) ? std::nullopt : std::optional<std::string>("")}});
  });
  return true;
}

bool App::newBuildIn(const account::HttpReply& r) const {
  // A failed, non-200 or bodiless reply counts as no new build, which makes the caller hide the
  // bar.
  if (!r.completed || r.status != 200 || !r.body) return false;
  const std::string& b = *r.body;
  size_t at = b.find("name=\"tivra-build\"");
  if (at == std::string::npos) return false;
  size_t tagStart = b.rfind('<', at), tagEnd = b.find('>', at);
  // The search starts at the tag's opening bracket, so content may stand before or after name; a
  // hit beyond the tag's end belongs to another tag and is refused.
  size_t c = b.find("content=\"", tagStart == std::string::npos ? 0 : tagStart);
  if (c == std::string::npos || c > tagEnd) return false;
  c += 9;
  size_t end = b.find('"', c);
  std::string found = end == std::string::npos ? std::string() : b.substr(c, end - c);
  return !found.empty() && found != runningBuild_;
}

}  // namespace tivra
