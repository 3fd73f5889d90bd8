// Reading the pill table and the scored imprint/colour/shape search over it.
#include "lib/dict/pills.h"

#include <algorithm>

#include <utf8proc.h>

#include "lib/text/kocollate.h"
#include "lib/text/jstrim.h"
#include "lib/data/rawjson.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

using rawjson::Value;

// An empty part is found in every text, so callers that want a real match must pass a non-empty
// one.
bool has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Missing, non-numeric, negative and very large values all count as unknown, like 0.
std::optional<double> sizeOf(const Value* v) {
  if (!v || !v->IsNumber()) return std::nullopt;
  double d = v->GetDouble();
  if (!(d > 0) || d > 1e9) return std::nullopt;  // 0 means unknown
  return d;
}

// The score of one imprint word against a row's sides, 0 when it does not fit.
int wordScore(const std::string& w, const std::string sides[3], const std::string& fb, const std::string& bf) {
  // The tests run from best to weakest over all three sides, so an exact match on the back (10)
  // beats a prefix match on the front (6).
  for (int i = 0; i < 3; ++i)
    if (sides[i] == w) return 10;
  for (int i = 0; i < 3; ++i)
    if (sides[i].compare(0, w.size(), w) == 0 && sides[i].size() >= w.size()) return 6;
  for (int i = 0; i < 3; ++i)
    if (has(sides[i], w)) return 3;
  // The joined sides catch an imprint typed across both faces: with "AB" in front and "12" behind,
  // "AB12" is found in one order and "12AB" in the other, each scoring 3.
  return has(fb, w) || has(bf, w) ? 3 : 0;
}

}  // namespace

std::optional<PillFile> readPillFile(std::shared_ptr<const std::string> text) {
  rapidjson::Document doc;
  if (!text || !rawjson::parse(*text, doc) || !doc.IsObject()) return std::nullopt;
  auto rows = rawjson::member(doc, "rows");
  if (!rows || !rows->IsArray()) return std::nullopt;
  auto arena = std::make_shared<rawjson::Arena>();
  rawjson::Arena& a = *arena;
  PillFile out;
  out.source = std::string(a.strOr(doc, "_source"));
  out.license = std::string(a.strOr(doc, "_license"));
  out.fetched = std::string(a.strOr(doc, "_fetched"));
  out.rows.reserve(rows->Size());
  for (auto& r : rows->GetArray()) {
    if (!r.IsArray()) continue;
    // A row may be shorter than 16 elements; a missing column gives a null pointer instead of a
    // read past the end.
    auto at = [&](rapidjson::SizeType i) { return i < r.Size() ? &r[i] : nullptr; };
    auto s = [&](rapidjson::SizeType i) { return a.str(at(i)).value_or(""); };
    // The values are matched to PillRow's members by position, so the order here, the struct's
    // order and the file's columns must change together.
    PillRow row{s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7), s(8), s(9), s(10),
                sizeOf(at(11)), sizeOf(at(12)), s(13), s(14), 0};
    const Value* otc = at(15);
    row.otc = otc && otc->IsNumber() && otc->GetDouble() == 1 ? 1 : 0;
    out.rows.push_back(row);
  }
  // Moving the shared pointers does not move the text or the arena, so the views already stored in
  // the rows stay valid.
  out.keep = {std::move(text), std::move(arena)};
  return out;
}

// Both the typed words and the table's imprints pass through here, so they compare alike: "atv-10"
// and "ATV 10" both become "ATV10".
std::string normPrint(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    utf8proc_int32_t cp;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                              static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    // A byte that is not valid UTF-8 is skipped singly, so the loop still advances and later
    // characters are kept.
    if (n <= 0) {
      ++i;
      continue;
    }
    i += static_cast<size_t>(n);
    cp = utf8proc_toupper(cp);
    if ((cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z')) {
      out.push_back(static_cast<char>(cp));
    } else if (cp >= 0xAC00 && cp <= 0xD7A3) {
      utf8proc_uint8_t buf[4];
      auto len = utf8proc_encode_char(cp, buf);
      out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(len));
    }
  }
  return out;
}

// The dosage form is tested before the shape, so an oblong capsule is listed under "캡슐" and not
// under "장방형".
std::string pillShapeChip(const PillRow& row) {
  if (has(row.form, "캡슐")) return "캡슐";
  for (const char* s : PILL_SHAPES)
    if (row.shape == s) return std::string(row.shape);
  return "기타";
}

std::string pillLineChip(const PillRow& row) {
  std::string lines = std::string(row.lineFront) + " " + std::string(row.lineBack);
  // A cross on either side decides before a single line does: "+" in front and "-" behind gives
  // "+".
  if (has(lines, "+")) return "+";
  // The table may hold an ASCII hyphen or a true minus sign. The returned chip is the minus sign,
  // the same character as in PILL_LINES, because searchPills compares chips exactly.
  if (has(lines, "-") || has(lines, "−")) return "−";
  return "없음";
}

// Chip filters run first, then the imprint score, then sorting and the limit. The hits point into
// the file's rows, so the file must outlive them and its rows must not change meanwhile.
std::vector<PillHit> searchPills(const PillFile* file, const PillQuery& query, size_t limit) {
  std::vector<PillHit> hits;
  if (!file) return hits;
  static const JsRegex separators = JsRegex::literal("[\\s/,]+");
  std::vector<std::string> words;
  for (auto& w : separators.split(toU16(query.print))) {
    std::string n = normPrint(toU8(w));
    if (!n.empty()) words.push_back(std::move(n));
  }
  // Words that normalise to nothing, such as "--", have been dropped, so such a query counts as
  // having no imprint.
  if (words.empty() && !(query.color && query.shape)) return hits;
  for (const PillRow& row : file->rows) {
    // Either side may carry the colour, and a side listing several colours matches on any of them.
    if (query.color && !has(std::string(row.colorFront) + "," + std::string(row.colorBack), *query.color)) continue;
    if (query.shape && pillShapeChip(row) != *query.shape) continue;
    if (query.line && pillLineChip(row) != *query.line) continue;
    int score = 0;
    if (words.empty()) {
      // Without words all rows that pass the filters score the same, so the order comes from the
      // later sort keys.
      score = 1;
    } else {
      const std::string sides[3] = {normPrint(row.printFront), normPrint(row.printBack), normPrint(row.marks)};
      const std::string fb = sides[0] + sides[1], bf = sides[1] + sides[0];
      // Every word must fit, and the scores add up: "ATV 10" against front "ATV" and back "10"
      // gives 20, while one word that fits nowhere drops the row.
      for (auto& w : words) {
        int s = wordScore(w, sides, fb, bf);
        if (s == 0) {
          score = 0;
          break;
        }
        score += s;
      }
      if (score == 0) continue;
    }
    hits.push_back({&row, score});
  }
  // Equal scores put prescription products before over-the-counter ones, then sort by name; rows
  // equal in all three keep the file's order.
  std::stable_sort(hits.begin(), hits.end(), [](const PillHit& a, const PillHit& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.row->otc != b.row->otc) return a.row->otc < b.row->otc;
    return koCompare(a.row->name, b.row->name) < 0;
  });
  // The cut comes after sorting, so the best hits are the ones kept.
  if (hits.size() > limit) hits.resize(limit);
  return hits;
}

bool looksLikeImprint(std::string_view text) {
  static const JsRegex shape = JsRegex::literal("^[A-Za-z0-9][A-Za-z0-9 \\-/]{1,9}$");
  static const JsRegex latin = JsRegex::literal("[A-Za-z]");
  std::string t = jsTrim(text);
  if (!shape.test(std::string_view(t)) || !latin.test(std::string_view(t))) return false;
  // The pattern also lets spaces, hyphens and slashes count towards its 2 to 10 characters, so the
  // length is tested again without them: "A-" passes the pattern but leaves one character and is
  // refused.
  size_t n = normPrint(t).size();  // ASCII only here
  return n >= 2 && n <= 8;
}

std::string pillHex(std::string_view color) {
  static const struct { const char* word; const char* hex; } kHex[] = {
      {"하양", "#f7f7f5"}, {"노랑", "#f4d84a"}, {"주황", "#f39a3b"}, {"분홍", "#f3a9c0"}, {"빨강", "#d9473f"},
      {"갈색", "#9a6a3f"}, {"연두", "#a9d66b"}, {"초록", "#3f9a57"}, {"청록", "#2f9c9c"}, {"파랑", "#3d74d1"},
      {"남색", "#2c3f86"}, {"보라", "#8a5bc4"}, {"회색", "#9aa0a8"}, {"검정", "#2a2a2a"}, {"투명", "#e9eef3"},
  };
  // Without a comma find gives npos, and substr then takes the whole text. "하양, 투명" is looked up
  // as "하양".
  std::string first = jsTrim(color.substr(0, color.find(',')));
  for (auto& c : kHex)
    if (first == c.word) return c.hex;
  return "#c8ccd2";
}

// Works from the chip rather than the raw shape, so a capsule form is drawn as a capsule whatever
// its shape column says.
std::string pillShapeClass(const PillRow& row) {
  std::string chip = pillShapeChip(row);
  if (chip == "원형") return "round";
  if (chip == "타원형") return "oval";
  if (chip == "장방형") return "oblong";
  if (chip == "캡슐") return "capsule";
  return "other";
}

}  // namespace tivra
