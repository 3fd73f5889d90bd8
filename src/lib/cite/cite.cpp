// Source names in lines: the test, the removal from a line or an HTML fragment, and a card's list.
#include "lib/cite/cite.h"

#include <algorithm>

#include "lib/text/jstrim.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {

// Decides whether a bracketed piece of text names a source, and takes such pieces out of plain
// lines, HTML fragments and a card's lines. Text goes from splitCite, which visits the innermost
// brackets, through foldGroup, which cuts their content into pieces, to isCite, which judges one
// piece. For HTML, eachRun and stripRun stand in front of splitCite so that tags pass through
// unchanged. The judging and splitting share one set of patterns, built on the first call to
// rules(). The names below feed both CITE_ORGS and the organisation pattern.
const char* const kOrgs[] = {
    "NICE",    "IDSA",    "AHA",       "ACC",   "ACG",   "ESC",    "WHO",      "CDC",     "AAP",   "ADA",
    "KDIGO",   "SSC",     "GINA",      "GOLD",  "ISPAD", "BTS",    "SIGN",     "SCCM",    "AAO-HNS", "SfE",
    "RCH",     "NNUH",    "JBDS",      "KSG",   "Baveno", "Beers", "RVEEH",    "NHS",     "ASAM",  "WAO",
    "KSN",     "ASRA",    "EAU",       "ATLS",  "BSH",   "MTW",    "CPS",      "RACS",    "WestJEM", "Cochrane",
    "AASLD",   "EASL",    "Stanford",  "AES",   "ESO",   "CATS",   "ESGE",     "ESICM",   "ATS",   "EXTRIP",
    "AFP",     "AABB",    "PADIS",     "ACR",   "GRACE", "APA",    "ASTH",     "RCUK",    "PCH",   "MHRA",
    "ARDSNet", "PALICC",  "NCS",       "ACCP",  "Tintinalli", "ASCO", "NPSA",  "KSH",     "ACOG",  "AAFP",
    "AUA",     "ACIP",    "CSACI",     "TREKK", "ABA",   "PALS",   "NRP",      "ILAE",    "ACEP",  "ASHP",
    "MSD",     "WikEM",   "Merck",     "BNFc",  "BNF",   "DailyMed", "ISTH",   "EULAR",   "WATERFALL", "SALSA",
    "BETA",    "FEAST",   "ACP",       "UK",    "ES"};

// Longest first, so that a name is never matched by a shorter name it begins with.
std::string orgAlternation() {
  std::vector<std::string> names(std::begin(kOrgs), std::end(kOrgs));
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string alt;
  // Names go into the pattern unescaped, so a new name holding a character special to regular
  // expressions would change what matches.
  for (const std::string& n : names) alt += (alt.empty() ? "" : "|") + n;
  return alt;
}

const std::string kYear = "(?:19|20)\\d{2}";
// Each part of the tail is optional, but the order is fixed and the end is anchored: "ESC 2020
// Table 4 1B" fits, "ESC 2020 1B Table 4" does not.
const std::string kTail = "(?:\\s*(?:Table|표|box|권고)\\s*\\d+(?:-\\d+)?)?(?:\\s*\\d[ABC])?(?:\\s*(?:인용|Strong|Weak))?\\s*$";

struct CiteRules {
  JsRegex levelWord = JsRegex::literal("허가|라벨|^(?:약한|강한)\\s*권고$|^권고\\s*\\d|^(?:지침|국내 지침|진료지침)$");
  JsRegex year = JsRegex::literal(kYear, "g");
  JsRegex clinical = JsRegex::literal(
      "\\d\\s*(?:mmol|mEq|mcg|µg|mg|mL|IU|kg|g|L|U|J|단위|개월|시간|세|주|일|분|회|%|배)(?![A-Za-z])");
  JsRegex simple = JsRegex::literal("^(?:S\\d{2,5}|Ch\\.?\\s?\\d+|(?:Table|표)\\s?\\d+(?:-\\d+)?|질병관리청)$");
  // Must stay declared before org: members are initialised in declaration order, and org is built
  // from this string.
  std::string orgs = orgAlternation();
  // isCite reads group 1 (the first name) and group 2 (the year), so a capturing group added
  // before them would shift both. "AHA/ACC 2020" gives "AHA" and " 2020"; "NICE NG51" matches with
  // group 2 unset.
  JsRegex org = JsRegex::literal("^(" + orgs + ")(?![A-Za-z])(?:\\s*[/·\\-–]\\s*(?:" + orgs +
                                 ")(?![A-Za-z]))*(?:\\s(?:NG|CG|CO|VII|[A-Z][a-z]+)\\d*)?(?:\\s*\\d{1,3}(?!\\d))?(\\s*" + kYear +
                                 ")?(?:\\s*포켓가이드\\s*" + kYear + ")?" + kTail);
  // Also as HTML text: "&" and "'" may stand escaped.
  JsRegex author = JsRegex::literal("^[A-Za-zé](?:[A-Za-zé.'\\- ]|&(?:amp;)?|&#39;)*\\s" + kYear + kTail);
  JsRegex korean = JsRegex::literal("^(?:합의|유럽|중국 합의|국내 지침)\\s" + kYear + kTail);
  // Matches only a bracket with no other bracket inside. The white space before it is captured so
  // that it can go together with the bracket.
  JsRegex group = JsRegex::literal("(\\s*)\\(([^()<>]*)\\)", "g");
  // The one capturing group makes the split return the separators too, which foldGroup needs to
  // put them back.
  JsRegex segSep = JsRegex::literal("(\\s*[,·]\\s*)");
  // A dash splits only with white space on both sides and a colon only before a space, so a range
  // such as "10–15" stays whole.
  JsRegex pieceSep = JsRegex::literal("\\s+[—–]\\s+|: ");
  JsRegex spaces = JsRegex::literal(" {2,}", "g");
  JsRegex beforePunct = JsRegex::literal(" +([,.])", "g");
};

// Builds the patterns once. They read kYear and kTail, so the first call must come after this
// file's globals are initialised.
const CiteRules& rules() {
  static const CiteRules r;
  return r;
}

// Split keeping the separators: text, sep, text, sep, text ... (the pattern has one group).
std::vector<std::u16string> splitKeep(const JsRegex& re, const std::u16string& s) { return re.split(s); }

struct Segment {
  std::u16string sep;  // the separator that stood before it ("" for the first)
  std::u16string text;
};

// The kept content of a bracket, and the sources taken out of it.
struct GroupResult {
  // While this is false, splitCite ignores kept and leaves the bracket as it was written.
  bool any = false;
  std::u16string kept;
  std::vector<std::string> cites;
};

// Cuts the content at commas and middle dots into segments, and each segment at dashes and colons
// into pieces, then sorts the pieces into sources and text to keep. "NICE 2021, 10 mg/kg" yields
// the source "NICE 2021" and the kept text "10 mg/kg".
GroupResult foldGroup(const std::u16string& content) {
  const CiteRules& R = rules();
  GroupResult out;
  std::vector<std::u16string> parts = splitKeep(R.segSep, content);
  std::vector<Segment> segs;
  // Even places hold text and odd places the separator before the next text, hence the step of
  // two.
  for (size_t i = 0; i < parts.size(); i += 2) segs.push_back({i ? parts[i - 1] : u"", parts[i]});
  std::vector<Segment> kept;
  for (const Segment& s : segs) {
    std::vector<std::u16string> pieces = R.pieceSep.split(s.text);
    std::vector<std::u16string> rest;
    for (const std::u16string& p : pieces) {
      std::string piece = jsTrim(toU8(p));
      if (isCite(piece)) {
        out.cites.push_back(piece);
        out.any = true;
      } else {
        rest.push_back(p);
      }
    }
    // A segment made only of sources disappears together with the separator in front of it.
    if (rest.empty()) continue;
    std::u16string joined;
    for (size_t i = 0; i < rest.size(); ++i) joined += (i ? u" — " : u"") + rest[i];
    kept.push_back({s.sep, joined});
  }
  for (size_t i = 0; i < kept.size(); ++i) {
    // The first kept segment's separator is not written, so removing a leading source leaves no
    // stray comma.
    if (i) out.kept += kept[i].sep.empty() ? u", " : kept[i].sep;
    out.kept += kept[i].text;
  }
  return out;
}

// Splits a text run, keeping its leading and trailing white space.
std::string stripRun(std::string_view run, std::vector<std::string>* cites, std::string* cleaned) {
  std::string text(run);
  size_t a = text.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return text;
  size_t b = text.find_last_not_of(" \t\r\n");
  // splitCite trims its result, so the outer white space is held back here and put back below;
  // otherwise words would run into the neighbouring tags.
  SplitCite s = splitCite(std::string_view(text).substr(a, b - a + 1));
  // With no source found the out parameters stay untouched; stripCitesHtmlCollect tells the case
  // by its empty list.
  if (s.cites.empty()) return text;
  if (cites) *cites = s.cites;
  if (cleaned) *cleaned = s.text;
  return text.substr(0, a) + s.text + text.substr(b + 1);
}

std::string decode5(std::string s) {
  auto rep = [&](std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  };
  rep("&lt;", "<");
  rep("&gt;", ">");
  rep("&quot;", "\"");
  rep("&#39;", "'");
  // Must come last: "&amp;lt;" then ends as the text "&lt;", not as an angle bracket.
  rep("&amp;", "&");
  return s;
}

// Copies tags as they are and hands onRun only the text runs that hold an opening bracket. Each
// run is seen alone, so a bracket whose two ends are separated by a tag is not matched.
template <class F>
std::string eachRun(std::string_view html, F&& onRun) {
  std::string out;
  size_t i = 0;
  while (i < html.size()) {
    size_t lt = html.find('<', i);
    std::string_view run = html.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i);
    out += run.find('(') == std::string_view::npos ? std::string(run) : onRun(run);
    if (lt == std::string_view::npos) break;
    size_t gt = html.find('>', lt);
    // A tag that is never closed takes the rest of the fragment with it, unchanged.
    size_t end = gt == std::string_view::npos ? html.size() : gt + 1;
    out += html.substr(lt, end - lt);
    i = end;
  }
  return out;
}

}  // namespace

const std::vector<std::string_view>& CITE_ORGS() {
  // The views point at string literals, so they stay valid for the whole run. The order is that of
  // the table, not longest first.
  static const std::vector<std::string_view> v(std::begin(kOrgs), std::end(kOrgs));
  return v;
}

bool isCite(std::string_view raw) {
  const CiteRules& R = rules();
  std::string piece = jsTrim(raw);
  if (piece.empty()) return false;
  // Refusals run before the accepting patterns. "국내 지침" alone is refused here, while "국내 지침 2020"
  // passes and is accepted by the korean pattern.
  if (R.levelWord.test(std::string_view(piece))) return false;
  // Years are cut out first so that their digits cannot serve as the number in front of a unit.
  std::string noYears = R.year.replace(std::string_view(piece), std::string_view(""));
  if (R.clinical.test(std::string_view(noYears))) return false;
  if (R.simple.test(std::string_view(piece)) || R.author.test(std::string_view(piece)) ||
      R.korean.test(std::string_view(piece)))
    return true;
  auto m = R.org.exec(std::string_view(piece));
  if (!m) return false;
  std::string first = m->u8(1);
  bool hasYear = m->groups.size() > 2 && m->groups[2].has_value();
  // A bare "UK" or "ES" is too weak to count; "UK 2020" has already been accepted by the author
  // pattern.
  if ((first == "UK" || first == "ES") && !hasYear) return false;
  return true;
}

SplitCite splitCite(std::string_view line) {
  const CiteRules& R = rules();
  std::u16string s = toU16(line);
  std::vector<std::string> cites;
  std::u16string out = R.group.replace(s, [&](const RegexMatch& m) -> std::u16string {
    GroupResult g = foldGroup(*m.groups[2]);
    if (!g.any) return m.str();
    cites.insert(cites.end(), g.cites.begin(), g.cites.end());
    // Nothing is left to show, so the bracket goes along with the white space before it.
    if (g.kept.empty()) return u"";
    return (m.groups[1]->empty() ? u"" : u" ") + (u"(" + g.kept + u")");
  });
  // Without a source the line returns exactly as given, with no tidying of its spaces.
  if (cites.empty()) return {std::string(line), {}};
  std::u16string t = R.spaces.replace(std::u16string_view(out), u" ");
  // Closes the gap a removed bracket can leave: "10 mg (AHA 2020) ." becomes "10 mg ." and then
  // "10 mg.".
  t = R.beforePunct.replace(std::u16string_view(t), u"$1");
  return {jsTrim(toU8(t)), std::move(cites)};
}

std::string stripCitesHtml(std::string_view html) {
  return eachRun(html, [](std::string_view run) { return stripRun(run, nullptr, nullptr); });
}

StrippedHtml stripCitesHtmlCollect(std::string_view html) {
  StrippedHtml out;
  out.html = eachRun(html, [&](std::string_view run) {
    std::vector<std::string> cites;
    std::string cleaned;
    std::string r = stripRun(run, &cites, &cleaned);
    if (!cites.empty()) {
      // Only the collected lines are decoded; the returned fragment keeps its escapes.
      CiteLine l{"", decode5(cleaned), {}};
      for (const std::string& c : cites) l.cites.push_back(decode5(c));
      // Compared after decoding, so two runs that differ only in how they are escaped give one
      // entry.
      if (std::find(out.lines.begin(), out.lines.end(), l) == out.lines.end()) out.lines.push_back(std::move(l));
    }
    return r;
  });
  return out;
}

std::vector<CiteLine> cardCiteLines(const Card& card) {
  std::vector<CiteLine> out;
  auto add = [&](const std::string& where, const std::string& text, const OptText& extra) {
    SplitCite s = splitCite(text);
    std::vector<std::string> cites;
    for (const std::string& c : s.cites)
      if (std::find(cites.begin(), cites.end(), c) == cites.end()) cites.push_back(c);
    // A separately stored source is added without the isCite test, and gives an entry even when
    // the text has no bracket.
    if (extra && std::find(cites.begin(), cites.end(), *extra) == cites.end()) cites.push_back(*extra);
    if (!cites.empty()) out.push_back({where, s.text, std::move(cites)});
  };
  auto list = [&](const Texts& lines, const std::string& where) {
    // Numbers follow the place in the card's list, counting lines without sources, so the shown
    // numbers may skip.
    for (size_t i = 0; i < lines.size(); ++i) add(where + " " + std::to_string(i + 1), lines[i], std::nullopt);
  };
  list(card.primary, "1차 처치");
  list(card.alternatives, "불응 · 2차");
  list(card.pediatric, "소아");
  list(card.cautions, "금기 · 주의");
  for (const WeightDose& w : card.weight_doses)
    add("체중별 용량", w.note ? w.label + " — " + *w.note : w.label, w.source);
  return out;
}

}  // namespace tivra
