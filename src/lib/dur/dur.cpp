// DUR file reading, tags, pairs and the age rule (see dur.h).
#include "lib/dur/dur.h"

#include <algorithm>

#include "lib/data/json.h"
#include "lib/text/jsnum.h"
#include "lib/text/kocollate.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {

namespace {
using V = rapidjson::Value;

struct TagDef {
  const char* tag;
  int bit;
};
// Each tag has its own power of two, so one mask can hold several and masks can be joined with |:
// a mask of 3 holds 임부금기 (1) and 연령금기 (2). The values must agree with the numbers stored under
// "mask" in the file.
const TagDef kTags[] = {{"연령금기", 2},          {"임부금기", 1}, {"노인주의", 4}, {"용량주의", 8},
                        {"투여기간주의", 16}, {"서방형 분할주의", 32}, {"병용금기", 64}};

std::string s(const V& v) { return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : std::string(); }
std::string key(const V::ConstMemberIterator& m) { return std::string(m->name.GetString(), m->name.GetStringLength()); }

std::vector<std::string> strings(const V& v) {
  std::vector<std::string> out;
  if (!v.IsArray()) return out;
  for (auto& e : v.GetArray())
    if (e.IsString() && e.GetStringLength()) out.push_back(s(e));
  return out;
}

void readCodeMap(const V* v, std::map<std::string, std::vector<std::string>>& out) {
  if (!v || !v->IsObject()) return;
  for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m) out[key(m)] = strings(m->value);
}

// Adds [other, why] to a code's list, merging the reason into an entry already there.
void addPair(std::vector<std::pair<std::string, std::string>>& list, const std::string& other, const std::string& why) {
  for (auto& [code, w] : list)
    if (code == other) return mergeReason(w, why);
  list.emplace_back(other, why);
}
}  // namespace

// 병용금기 is left out although it has a bit, so tags() never answers it: a mask of 64 alone gives no
// tags. The order here is also the order of the tags in that answer.
const std::vector<std::string>& DUR_TAGS() {
  static const std::vector<std::string> t = {"연령금기", "임부금기", "노인주의", "용량주의", "투여기간주의", "서방형 분할주의"};
  return t;
}

int TAG_BIT(std::string_view tag) {
  for (auto& t : kTags)
    if (tag == t.tag) return t.bit;
  return 0;
}

bool isContraTag(std::string_view tag) { return tag == TAG_AGE || tag == TAG_PREG; }

// Compares `more` with whole pieces of `why` between the separators: with "a / b", "b" changes
// nothing while "ab" is appended. `more` has to be a single reason to be recognised, since a
// joined text never equals one piece.
void mergeReason(std::string& why, const std::string& more) {
  if (more.empty()) return;
  if (why.empty()) {
    why = more;
    return;
  }
  size_t at = 0;
  while (true) {
    size_t end = why.find(" / ", at);
    if (why.compare(at, end == std::string::npos ? std::string::npos : end - at, more) == 0) return;
    if (end == std::string::npos) break;
    at = end + 3;
  }
  why += " / " + more;
}

namespace {

std::optional<DurFile> readDurDoc(const rapidjson::Document& doc) {
  if (!doc.IsObject()) return std::nullopt;
  DurFile f;
  f.fetched = json::str(doc, "_fetched").value_or("");
  if (auto v = json::get(doc, "ingr"); v && v->IsObject())
    for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m)
      if (m->value.IsObject())
        f.ingr[key(m)] = {json::str(m->value, "ko").value_or(""), json::str(m->value, "en").value_or("")};
  // Entries that are not strings are kept as empty texts, because the indexes in "itext" count
  // positions in this list. It has to be read before "itext", whose indexes are checked against
  // its size.
  if (auto v = json::get(doc, "txt"); v && v->IsArray())
    for (auto& e : v->GetArray()) f.txt.push_back(s(e));
  if (auto v = json::get(doc, "itext"); v && v->IsObject())
    for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m) {
      if (!m->value.IsObject()) continue;
      auto& tags = f.itext[key(m)];
      for (auto t = m->value.MemberBegin(); t != m->value.MemberEnd(); ++t) {
        if (!t->value.IsArray()) continue;
        auto& idx = tags[key(t)];
        // Indexes out of range are dropped here because tags() looks texts up without a bounds
        // check. With 3 texts, 0 to 2 pass while 3 and -1 do not.
        for (auto& i : t->value.GetArray())
          if (i.IsInt() && i.GetInt() >= 0 && static_cast<size_t>(i.GetInt()) < f.txt.size()) idx.push_back(i.GetInt());
      }
    }
  if (auto v = json::get(doc, "pair"); v && v->IsObject()) {
    // Read both directions, so that no answer depends on which of two drugs carries the pair.
    for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m) {
      if (!m->value.IsArray()) continue;
      std::string a = key(m);
      auto& own = f.pair[a];
      for (auto& p : m->value.GetArray()) {
        if (!p.IsArray() || p.Size() < 1 || !p[0].IsString() || !p[0].GetStringLength()) continue;
        std::string b = s(p[0]), why = p.Size() > 1 ? s(p[1]) : std::string();
        if (b == a) continue;
        addPair(own, b, why);
      }
    }
    // The mirrored pairs are gathered first and added afterwards, so that this walk sees just the
    // pairs as stored and not those it creates. If A lists B for "x" and B lists A for "y", A ends
    // with "x / y" and B with "y / x"; if B listed nothing, it gains A with "x".
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> back;
    for (auto& [a, list] : f.pair)
      for (auto& [b, why] : list) back.push_back({b, {a, why}});
    for (auto& [b, p] : back) addPair(f.pair[b], p.first, p.second);
  }
  if (auto v = json::get(doc, "mask"); v && v->IsObject())
    for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m)
      if (m->value.IsInt() && m->value.GetInt() > 0) f.mask[key(m)] = m->value.GetInt();
  readCodeMap(json::get(doc, "drug"), f.drug);
  readCodeMap(json::get(doc, "dict"), f.dict);
  return f;
}

}  // namespace

struct DurRead::Doc {
  rapidjson::Document doc;
  bool parsed = false;
};

DurRead::DurRead(std::string_view text) : text_(text), doc_(std::make_unique<Doc>()) {}
// Defined here, where Doc is complete: the header only declares it, and unique_ptr needs the full
// type to delete it.
DurRead::~DurRead() = default;

// The first call parses and answers false, the second builds the records and answers true; later
// calls find no document and answer true at once. A failed parse is stored as null, which the
// second call turns into no file.
bool DurRead::step() {
  if (!doc_) return true;
  if (!doc_->parsed) {
    if (!json::parse(text_, doc_->doc)) doc_->doc.SetNull();
    doc_->parsed = true;
    return false;
  }
  file_ = readDurDoc(doc_->doc);
  doc_.reset();
  return true;
}

std::optional<DurFile> readDurFile(std::string_view text) {
  DurRead r(text);
  while (!r.step()) {
  }
  return r.take();
}

int Dur::maskOf(const std::string& seq) const {
  if (seq.empty()) return 0;
  auto it = f_.mask.find(seq);
  return it == f_.mask.end() ? 0 : it->second;
}

std::vector<std::string> Dur::codesOf(std::string_view kind, const std::string& id) const {
  const auto& m = kind == "drug" ? f_.drug : f_.dict;
  auto it = m.find(id);
  return it == m.end() ? std::vector<std::string>{} : it->second;
}

// The masks decide which tags are listed, and one product carrying the bit is enough. The texts
// come separately from "itext", so a listed tag may have none.
std::vector<DurTag> Dur::tags(const std::vector<std::string>& seqs, std::optional<double> ageMonths) const {
  int bits = 0;
  for (auto& q : seqs) bits |= maskOf(q);
  std::vector<DurTag> out;
  for (auto& tag : DUR_TAGS()) {
    if (!(bits & TAG_BIT(tag))) continue;
    DurTag t{tag, {}, false};
    for (auto& q : seqs) {
      auto p = f_.itext.find(q);
      if (p == f_.itext.end()) continue;
      auto l = p->second.find(tag);
      if (l == p->second.end()) continue;
      for (int i : l->second) {
        const std::string& x = f_.txt[i];
        if (!x.empty() && std::find(t.texts.begin(), t.texts.end(), x) == t.texts.end()) t.texts.push_back(x);
      }
    }
    // Without an age no tag is hot. For 연령금기 one applying text is enough; a text with no age
    // phrase yields none, which does not equal true and so does not count. 노인주의 ignores its texts
    // and starts at exactly 780 months.
    if (ageMonths) {
      if (tag == TAG_AGE)
        t.hot = std::any_of(t.texts.begin(), t.texts.end(),
                            [&](const std::string& x) { return ageApplies(x, *ageMonths) == true; });
      else if (tag == TAG_ELDERLY)
        t.hot = *ageMonths >= ELDERLY_MONTHS;
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<DurTag> Dur::drugTags(const Drug& drug, std::optional<double> ageMonths) const {
  std::vector<std::string> seqs;
  for (auto& p : drug.products)
    if (!p.item_seq.empty()) seqs.push_back(p.item_seq);
  auto out = tags(seqs, ageMonths);
  out.erase(std::remove_if(out.begin(), out.end(), [](const DurTag& t) { return t.tag == TAG_NO_SPLIT; }), out.end());
  return out;
}

std::vector<DurTag> Dur::productTags(const Product& product, std::optional<double> ageMonths) const {
  if (product.item_seq.empty()) return {};
  return tags({product.item_seq}, ageMonths);
}

std::vector<DurPair> Dur::pairs(const std::vector<std::string>& codes) const {
  auto nameOf = [&](const std::string& code) {
    auto it = f_.ingr.find(code);
    if (it == f_.ingr.end()) return code;
    return !it->second.ko.empty() ? it->second.ko : !it->second.en.empty() ? it->second.en : code;
  };
  // Korean names of the given ingredients. A partner may have another code but the same name as
  // one of them; the check below then drops it.
  std::set<std::string> own;
  for (auto& c : codes)
    if (auto it = f_.ingr.find(c); it != f_.ingr.end() && !it->second.ko.empty()) own.insert(it->second.ko);
  std::vector<DurPair> out;
  for (auto& c : codes) {
    auto it = f_.pair.find(c);
    if (it == f_.pair.end()) continue;
    for (auto& [other, why] : it->second) {
      if (std::find(codes.begin(), codes.end(), other) != codes.end()) continue;
      std::string name = nameOf(other);
      if (own.count(name)) continue;
      // Partners are merged by name, so two codes with one name give one entry, which keeps the
      // first code and collects the reasons of both.
      auto hit = std::find_if(out.begin(), out.end(), [&](const DurPair& p) { return p.name == name; });
      if (hit == out.end()) {
        out.push_back({other, name, ""});
        // push_back may move the elements, so the iterator is taken again.
        hit = out.end() - 1;
      }
      // A stored reason may itself hold several reasons joined by " / ".
      size_t at = 0;
      // "a / b" is merged as "a" from 0, then "b" from 4. An empty reason goes through once and is
      // ignored by mergeReason.
      while (at <= why.size()) {
        size_t end = why.find(" / ", at);
        mergeReason(hit->why, why.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 3;
      }
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const DurPair& a, const DurPair& b) { return koCompare(a.name, b.name) < 0; });
  return out;
}

std::vector<SetPairWarning> Dur::setPairs(const std::vector<SetPairItem>& items) const {
  std::vector<SetPairWarning> out;
  std::set<std::string> seen;
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j) {
      const auto &a = items[i], &b = items[j];
      // Two items of the same choose-one group are alternatives, so they are not checked against
      // each other; an empty group name does not count as a group.
      if (a.only && b.only && !a.only->empty() && *a.only == *b.only) continue;
      if (a.name == b.name) continue;
      // The smaller name goes first, so that A with B and B with A share one key. The key is
      // remembered only after a hit: a later couple with the same names but other codes is still
      // checked.
      std::string k = a.name < b.name ? a.name + "\x1f" + b.name : b.name + "\x1f" + a.name;
      if (seen.count(k)) continue;
      bool found = false;
      // Looking in the lists of `a` is enough because readDurDoc stores pairs in both directions.
      // The first hit supplies the reason and ends the search.
      for (auto& c : a.codes) {
        auto it = f_.pair.find(c);
        if (it == f_.pair.end()) continue;
        for (auto& [other, why] : it->second)
          if (std::find(b.codes.begin(), b.codes.end(), other) != b.codes.end()) {
            out.push_back({a.name, b.name, why});
            found = true;
            break;
          }
        if (found) break;
      }
      if (found) seen.insert(k);
    }
  return out;
}

std::optional<bool> ageApplies(std::string_view text, double ageMonths) {
  static const JsRegex re = JsRegex::literal(R"((\d+(?:\.\d+)?)\s*(세|개월|주)\s*(미만|이하|이상|초과))", "g");
  bool any = false;
  for (auto& m : re.matchAll(toU16(text))) {
    any = true;
    double n = jsParseFloat(m.u8(1));
    std::string unit = m.u8(2), q = m.u8(3);
    // Limits are brought to months: 2세 is 24, and weeks are divided by 4.345. "12세 이하" covers the
    // whole year after the 12th birthday: its limit is 144 + 11.99 = 155.99, so 155 months applies
    // and 156 does not, while "12세 미만" ends below 144.
    double limit = unit == "세" ? n * 12 : unit == "주" ? n / 4.345 : n;
    bool hit = q == "미만"   ? ageMonths < limit
               : q == "이하" ? ageMonths <= limit + (unit == "세" ? 11.99 : 0)
               : q == "이상" ? ageMonths >= limit
                             : ageMonths > limit;
    if (hit) return true;
  }
  if (!any) return std::nullopt;
  return false;
}

std::set<std::string> pregnancyBannedIds(const Dur* dur, const std::vector<Drug>& drugs) {
  std::set<std::string> out;
  if (!dur) return out;
  for (auto& d : drugs)
    for (auto& p : d.products)
      if (dur->maskOf(p.item_seq) & TAG_BIT(TAG_PREG)) {
        // One such product bans the drug, so its other products need no look.
        out.insert(d.id);
        break;
      }
  return out;
}

}  // namespace tivra
