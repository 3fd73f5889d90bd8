// Dictionary look-ups (by id, English ingredient name, product code), product rows, display
// titles and the addresses of the dictionary and of a product's page at the drug agency.
#include "lib/dict/dict.h"

#include <cstdio>

#include "lib/text/jstrim.h"
#include "lib/text/norm.h"
#include "lib/text/regex.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

// A text shorter than the prefix gives false, because substr clamps to the text's length and the
// comparison then fails.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Trimmed, non-empty parts of text split by a pattern.
std::vector<std::string> parts(std::string_view text, const JsRegex& sep) {
  // Splitting runs on UTF-16 and each part is converted back to UTF-8. Empty parts are dropped, so
  // "a / /b" split at "/" gives two parts, "a" and "b"; byIngredient compares these counts.
  std::vector<std::string> out;
  for (auto& p : sep.split(toU16(text))) {
    std::string t = jsTrim(toU8(p));
    if (!t.empty()) out.push_back(std::move(t));
  }
  return out;
}

// Runs of white space as one space, trimmed.
std::string collapse(std::string_view s) {
  static const JsRegex runs = JsRegex::literal("\\s+", "g");
  return jsTrim(runs.replace(s, std::string_view(" ")));
}

}  // namespace

// Flags are read bit by bit, so 3 means insured and over the counter, and 2 only the latter. The
// text members stay views, so the result must not outlive the file behind the row.
DictProduct dictProduct(const DictProductRow& row) {
  return DictProduct{row.seq, row.display, row.maker, (row.flags & 1) != 0, (row.flags & 2) != 0, row.form, row.textIdx};
}

// A null file becomes an empty one, so the other methods can use file_ without testing it. The
// keys of byId_ view the file's text and its values point into the entries vector, so both hold
// only while that vector is not changed. With duplicate ids the first entry wins, since emplace
// does not overwrite.
Dict::Dict(std::shared_ptr<const DictFile> file) : file_(std::move(file)) {
  if (!file_) file_ = std::make_shared<const DictFile>();
  for (auto& e : file_->entries) {
    productCount_ += e.products.size();
    byId_.emplace(e.id, &e);
  }
}

const DictEntry* Dict::get(std::string_view id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// The first call walks every product of every entry to fill bySeq_, and later calls only look up.
// A code listed under two entries stays with the earlier one.
const DictEntry* Dict::entryOfSeq(std::string_view seq) const {
  if (!bySeqBuilt_) {
    for (auto& e : file_->entries)
      for (auto& p : e.products) bySeq_.emplace(p.seq, &e);
    bySeqBuilt_ = true;
  }
  auto it = bySeq_.find(seq);
  return it == bySeq_.end() ? nullptr : it->second;
}

// Tries three matches from strict to loose and returns at the first that succeeds: the whole name,
// the name followed by a space, then a combination. Both sides are lower-cased, and a blank query
// finds nothing.
const DictEntry* Dict::byIngredient(std::string_view en) const {
  std::string q = jsLower(jsTrim(en));
  if (q.empty()) return nullptr;
  for (auto& e : file_->entries)
    if (jsLower(e.en) == q) return &e;
  // The added space keeps the match at a word boundary: "vancomycin" finds "vancomycin
  // hydrochloride" but not a longer word that merely begins with the same letters.
  std::string salt = q + " ";
  for (auto& e : file_->entries)
    if (startsWith(jsLower(e.en), salt)) return &e;
  // Only a query with a slash can be a combination; the parts are then compared without regard to
  // their order.
  if (q.find('/') == std::string::npos) return nullptr;
  static const JsRegex slash = JsRegex::literal("/");
  static const JsRegex plus = JsRegex::literal("\\s*[+·]\\s*");
  std::vector<std::string> want = parts(q, slash);
  const DictEntry* best = nullptr;
  for (auto& e : file_->entries) {
    std::vector<std::string> have = parts(jsLower(e.en), plus);
    // The counts must agree, so "a/b" does not match an entry of three ingredients that contains
    // both.
    if (have.size() != want.size()) continue;
    bool all = true;
    for (auto& w : want) {
      bool found = false;
      for (auto& h : have)
        if (h == w || startsWith(h, w + " ")) found = true;
      if (!found) {
        all = false;
        break;
      }
    }
    // Among matching combinations the entry with the most products wins. The strict comparison
    // leaves a tie with the earlier entry.
    if (all && (!best || e.products.size() > best->products.size())) best = &e;
  }
  return best;
}

// The empty store is static because a reference is returned; it must outlive the call when the
// file has no texts.
const TextStore& Dict::store() const {
  static const TextStore kEmpty;
  return file_->texts ? *file_->texts : kEmpty;
}

// An unknown code is not an error: it falls through to the first row, just as when no code is
// given. Callers that need the exact row must compare the returned seq.
std::optional<DictProduct> Dict::product(const DictEntry& entry, std::optional<std::string_view> seq) const {
  if (entry.products.empty()) return std::nullopt;
  if (seq)
    for (auto& row : entry.products)
      if (row.seq == *seq) return dictProduct(row);
  return dictProduct(entry.products.front());
}

// The index counts within this entry's own texts, so the product must come from the same entry.
// The negative test comes before the cast to size_t, which would turn -1 into a huge index.
const DictTextSet* Dict::textOf(const DictEntry& entry, const std::optional<DictProduct>& product) const {
  if (!product || product->textIdx < 0 || product->textIdx >= static_cast<long long>(entry.texts.size()))
    return nullptr;
  return &entry.texts[static_cast<size_t>(product->textIdx)];
}

// Unlike product(), an unknown code does not fall back to the first row, whose name would belong
// to another product.
std::string Dict::nameOf(const DictEntry& entry, std::string_view seq) const {
  for (auto& row : entry.products)
    if (row.seq == seq) return std::string(row.display);
  return std::string(seq);
}

DictDisplay dictDisplay(const DictEntry& entry) {
  std::string name(entry.ko.empty() ? entry.en : entry.ko);
  // Length is counted in UTF-16 units, not bytes, so a Korean name of 30 syllables still counts as
  // 30 and takes the short form.
  if (u16Length(name) <= 30) {
    std::string sub;
    if (!entry.ko.empty()) sub += entry.en;
    if (!entry.ko.empty() && !entry.cls.empty()) sub += " · ";
    sub += entry.cls;
    sub = jsTrim(sub);
    return {name, sub.empty() ? "사전" : sub, false};
  }
  // The first pattern removes closed bracket pairs wherever they stand, the second everything from
  // the first opening bracket on. "A (x) B" becomes "A B" with the first and "A" with the second.
  static const JsRegex bracketed = JsRegex::literal("\\s*[(（][^)）]*[)）]", "g");
  static const JsRegex cut = JsRegex::literal("\\s*[(\\[（][\\s\\S]*$");
  std::string bare = collapse(bracketed.replace(std::string_view(name), std::string_view("")));
  std::string rep;
  if (!entry.products.empty()) rep = collapse(cut.replace(entry.products.front().display, std::string_view("")));
  // The shortened first product name can be empty, either without products or when it begins with
  // a bracket; the entry's own name, cut to 30 units, then serves as the title.
  std::string title = rep.empty() ? u16Slice(bare, 0, 30) : rep;
  std::string shortBare = u16Length(bare) > 30 ? u16Slice(bare, 0, 30) + "…" : bare;
  std::string sub(entry.cls);
  if (!shortBare.empty()) sub += (sub.empty() ? "" : " · ") + shortBare;
  return {title, sub, true};
}

std::string urlMfds(std::string_view seq) {
  // encodeURIComponent: everything but letters, digits and - _ . ! ~ * ' ( ) is percent-encoded.
  std::string q;
  // Works on UTF-8 bytes, so "é" becomes "%C3%A9". The unsigned type matters: a negative char
  // would be widened and print more than two hex digits.
  for (unsigned char c : seq) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      q.push_back(static_cast<char>(c));
    } else {
      // Room for the percent sign, two hex digits and the terminating zero.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      q += buf;
    }
  }
  return std::string(MFDS_SITE) + "/pbp/CCBBB01/getItemDetail?itemSeq=" + q;
}

std::optional<std::string> dictUrl(std::string_view protocol, std::optional<std::string_view> metaContent) {
  if (protocol == "file:") return std::nullopt;
  if (metaContent && !metaContent->empty()) return std::string(*metaContent);
  return std::string("./dict.json");
}

}  // namespace tivra
