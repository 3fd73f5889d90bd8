// The dictionary and old-names readers: a scan of the file's text whose events fill the records
// directly, one context per open object or list.
#include "lib/dict/reader.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "lib/data/data_check.h"
#include "lib/data/jsonread.h"
#include "lib/data/rawjson.h"

namespace tivra {
namespace {

// A number as written, read as every JSON text is read (json::sendNumber): a whole number within
// about ±9e15, else none.
struct WholeNumber {
  // Stays empty unless a callback accepts the number, which is how whole() reports a fraction or
  // an out-of-range value.
  std::optional<long long> out;
  bool Int(int i) { return set(i); }
  bool Uint(unsigned u) { return set(u); }
  bool Int64(int64_t i) { return set(i); }
  // A value above INT64_MAX cannot be cast to long long, so it goes through Double, whose range
  // test refuses it.
  bool Uint64(uint64_t u) { return u <= static_cast<uint64_t>(INT64_MAX) ? set(static_cast<long long>(u)) : Double(static_cast<double>(u)); }
  bool Double(double d) {
    // The range is tested before the cast because converting a double that long long cannot hold
    // is undefined. 2.0 gives 2; 2.5 changes when cast back and is left out.
    if (d >= -9e15 && d <= 9e15 && static_cast<double>(static_cast<long long>(d)) == d) out = static_cast<long long>(d);
    return true;
  }
  bool set(long long v) {
    out = v;
    return true;
  }
};

// The members each kind of record reads (the position is its bit in Ctx::seen).
constexpr std::string_view kDictRoot[] = {"_source", "_fetched", "_list_date", "entries", "texts"};
// Positions 0 to 3 play the same roles as in kDictRoot, so both kinds share source_, stamp_, date_
// and the entries code.
constexpr std::string_view kExtraRoot[] = {"_source", "_built", "hira_date", "entries", "old_names"};
// The order is part of the code: 0 to 5 index the text table in scalar(), 6 is the number, 7 the
// see id, and open() tests 8 and 9 for the two lists.
constexpr std::string_view kEntry[] = {"id", "ko", "en", "atc", "cls", "spclty", "n", "see", "texts", "products"};
constexpr std::string_view kTextSet[] = {"from", "ee", "ud", "sp"};
constexpr std::string_view kOldName[] = {"name", "stem", "ko", "code", "cancelled", "target"};
// Position 4 means texts in one kind of file and old names in the other, so its use must be paired
// with a test of kind_.
constexpr int kEntries = 3, kRootTexts = 4, kOldNames = 4;

template <size_t N>
int fieldOf(const std::string_view (&names)[N], std::string_view raw) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == raw) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The scan calls open, key, scalar and close in text order, and the context on top of stack_ says
// what each event means. A record is appended when its value starts and filled through back(), so
// the last element is the one being read.
class DictReader::Builder : public JsonEvents {
 public:
  // A null text is scanned as an empty one, and ok() refuses it. The scan receives this object's
  // address, so a Builder must stay where it was made; DictReader holds it by pointer.
  Builder(std::shared_ptr<const std::string> text, Kind kind)
      : text_(std::move(text)), kind_(kind), arena_(std::make_shared<rawjson::Arena>()),
        store_(std::make_shared<TextStore>()), scan_(text_ ? std::string_view(*text_) : std::string_view(), this) {}

  bool step(size_t bytes) {
    // Once a result is there the scan is not run again, so further calls just answer true.
    if (!result_) result_ = scan_.step(bytes);
    return result_.has_value();
  }
  bool done() const { return result_.has_value(); }
  // An unfinished scan has no result and compares unequal to Value, so records cannot be taken
  // halfway. Taking moves text_ away, which makes this false and a second take give none.
  bool ok() const {
    return text_ && result_ == JsonCheck::Value && rootObject_ && firstEntriesList_ && lastEntriesList_;
  }

  std::optional<DictFile> takeDict() {
    if (!ok() || kind_ != Kind::Dictionary) return std::nullopt;
    DictFile out;
    out.source = std::move(source_);
    out.fetched = std::move(stamp_);
    out.list_date = std::move(date_);
    out.entries = std::move(entries_);
    out.texts = std::move(store_);
    // The entries view both the text and the arena of decoded strings, so the two owners travel
    // with the records.
    out.keep = {std::move(text_), std::move(arena_)};
    return out;
  }
  std::optional<BrandsExtra> takeExtra() {
    if (!ok() || kind_ != Kind::OldNames) return std::nullopt;
    BrandsExtra out;
    out.source = std::move(source_);
    // The shared fields take their meaning from the kind of file: stamp_ holds "_built" here and
    // "_fetched" in a dictionary.
    out.built = std::move(stamp_);
    out.hira_date = std::move(date_);
    out.entries = std::move(entries_);
    out.old_names = std::move(oldNames_);
    out.keep = {std::move(text_), std::move(arena_)};
    return out;
  }

  // ---- events ----
  void open(char bracket) override {
    bool object = bracket == '{';
    if (stack_.empty()) {
      rootObject_ = object;
      push(object ? C::Root : C::Skip);
      return;
    }
    // This reference dies at the next push, which may reallocate the stack, so whatever changes
    // top must happen before pushing.
    Ctx& top = stack_.back();
    switch (top.c) {
      case C::Root: {
        int f = take(top);
        if (f == kEntries) {
          // noteEntries stands first so that it runs for an object too. A second "entries" list is
          // noted but skipped, and its elements add no records.
          push(noteEntries(!object) && !object ? C::Entries : C::Skip);
        } else if (f == kRootTexts && kind_ == Kind::Dictionary && object) {
          push(C::Texts);
        } else if (f == kOldNames && kind_ == Kind::OldNames && !object) {
          push(C::OldNames);
        } else {
          push(C::Skip);
        }
        return;
      }
      case C::Entries:
        // An element that is not an object adds no entry; its contents are skipped.
        if (object) entries_.emplace_back();
        push(object ? C::Entry : C::Skip);
        return;
      case C::Entry: {
        int f = take(top);
        push(f == 8 && !object ? C::EntryTexts : f == 9 && !object ? C::Products : C::Skip);
        return;
      }
      case C::EntryTexts:
        entries_.back().texts.emplace_back();  // kept even when malformed: product rows index by position
        push(object ? C::TextSet : C::Skip);
        return;
      case C::Products:
        // Only a list makes a product row. Objects are skipped here, and scalar() ignores plain
        // values in this context.
        if (!object) entries_.back().products.emplace_back();
        push(object ? C::Skip : C::Row);
        return;
      case C::Row:
        // A nested list or object still uses up its column, so the columns after it keep their
        // positions.
        ++top.index;
        push(C::Skip);
        return;
      case C::OldNames:
        if (object) oldNames_.emplace_back();
        push(object ? C::OldName : C::Skip);
        return;
      case C::TextSet:
      case C::OldName:
        take(top);
        push(C::Skip);
        return;
      case C::Texts:
      // Everything below a skipped value is skipped too, while the scan goes on checking its
      // syntax.
      case C::Skip:
        push(C::Skip);
        return;
    }
  }

  // Each path through open() pushes exactly one context, so one pop per closing bracket keeps the
  // stack in step.
  void close(char) override { stack_.pop_back(); }

  void key(std::string_view raw) override {
    if (stack_.empty()) return;
    Ctx& top = stack_.back();
    // Kept as written for the Texts context, where the key is data and not one of a fixed set of
    // names.
    top.key = raw;
    switch (top.c) {
      case C::Root:
        top.pending = kind_ == Kind::Dictionary ? fieldOf(kDictRoot, raw) : fieldOf(kExtraRoot, raw);
        // Returning here leaves the seen bit unset, so a repeated "entries" keeps its position and
        // reaches noteEntries.
        if (top.pending == kEntries) return;  // every "entries" member is looked at
        break;
      case C::Entry: top.pending = fieldOf(kEntry, raw); break;
      case C::TextSet: top.pending = fieldOf(kTextSet, raw); break;
      case C::OldName: top.pending = fieldOf(kOldName, raw); break;
      default: return;
    }
    // a member named again counts at its first place only
    if (top.pending >= 0) {
      uint32_t bit = 1u << top.pending;
      if (top.seen & bit) top.pending = -1;
      top.seen |= bit;
    }
  }

  void scalar(JsonScalar kind, std::string_view raw) override {
    if (stack_.empty()) return;  // a root that is not an object
    Ctx& top = stack_.back();
    bool str = kind == JsonScalar::String;
    switch (top.c) {
      case C::Root: {
        int f = take(top);
        // A plain value such as null is noted as not a list, which makes the file unusable if it
        // is the first or the last "entries".
        if (f == kEntries) noteEntries(false);
        if (f >= 0 && f <= 2 && str) (f == 0 ? source_ : f == 1 ? stamp_ : date_) = std::string(arena_->text(raw));
        return;
      }
      case C::Entry: {
        int f = take(top);
        DictEntry& e = entries_.back();
        std::string_view* text[] = {&e.id, &e.ko, &e.en, &e.atc, &e.cls, &e.spclty};
        // A value of the wrong type is ignored and the field keeps its default, so one bad member
        // does not cost the whole entry.
        if (f >= 0 && f <= 5 && str) *text[f] = arena_->text(raw);
        if (f == 6 && kind == JsonScalar::Number) e.n = whole(raw);
        if (f == 7 && str) e.see = arena_->text(raw);
        return;
      }
      case C::EntryTexts:
        // A null in the list still takes a place, or every later textIdx would point at the wrong
        // text set.
        entries_.back().texts.emplace_back();
        return;
      case C::TextSet: {
        int f = take(top);
        DictTextSet& t = entries_.back().texts.back();
        if (f == 0 && str) t.from = arena_->text(raw);
        std::optional<std::string_view>* opt[] = {nullptr, &t.ee, &t.ud, &t.sp};
        // Position 0 is handled above, so the null slot is never followed. A null value leaves the
        // optional unset, which differs from an empty key.
        if (f >= 1 && str) *opt[f] = arena_->text(raw);
        return;
      }
      case C::Row: {
        DictProductRow& r = entries_.back().products.back();
        // The position advances for a value of any type, so a null maker does not shift the flags
        // into its place.
        size_t i = top.index++;
        std::string_view* text[] = {&r.seq, &r.display, &r.maker, nullptr, &r.form, nullptr};
        // The bound is tested before the table is read; columns past the sixth are ignored. The
        // two null slots are the numeric columns handled next.
        if (i < 6 && text[i] && str) *text[i] = arena_->text(raw);
        // A number that is not whole leaves the default: 0 for the flags, -1 for the text index.
        if ((i == 3 || i == 5) && kind == JsonScalar::Number)
          if (auto v = whole(raw)) (i == 3 ? r.flags : r.textIdx) = *v;
        return;
      }
      case C::OldName: {
        int f = take(top);
        OldName& o = oldNames_.back();
        std::string_view* text[] = {&o.name, &o.stem, &o.ko, &o.code, &o.cancelled, &o.target};
        if (f >= 0 && str) *text[f] = arena_->text(raw);
        return;
      }
      case C::Texts:
        // The key is decoded first, while the value goes to the store as written.
        if (str) store_->add(arena_->text(top.key), raw);
        return;
      default:
        return;
    }
  }

 private:
  enum class C { Skip, Root, Entries, Entry, EntryTexts, TextSet, Products, Row, Texts, OldNames, OldName };
  struct Ctx {
    C c;
    // One bit per position limits a record to 32 known members; the longest list here has 10.
    uint32_t seen = 0;      // members met so far, by position
    int pending = -1;       // the member whose value comes next, -1 for one not read
    size_t index = 0;       // the position in a product row
    std::string_view key;   // the last key (raw)
  };
  void push(C c) { stack_.push_back(Ctx{c}); }
  // The pending member of an object, taken by its value.
  static int take(Ctx& top) { return std::exchange(top.pending, -1); }
  // Notes an "entries" member of the root: the first one is read, and the file needs both the first
  // and the last to be lists (the last decides as JSON.parse keeps it). Answers whether it is the first.
  bool noteEntries(bool list) {
    // With a list followed by a null "entries", the first flag is true and the last false, so ok()
    // refuses the file.
    bool first = !entriesSeen_;
    entriesSeen_ = true;
    if (first) firstEntriesList_ = list;
    lastEntriesList_ = list;
    return first;
  }
  static std::optional<long long> whole(std::string_view text) {
    WholeNumber h;
    json::sendNumber(h, text);
    return h.out;
  }

  // Members are initialised in the order declared, and scan_ is built from text_, so text_ must
  // stay above it.
  std::shared_ptr<const std::string> text_;
  Kind kind_;
  std::shared_ptr<rawjson::Arena> arena_;
  std::shared_ptr<TextStore> store_;
  JsonScan scan_;
  std::optional<JsonCheck> result_;
  std::vector<Ctx> stack_;
  bool rootObject_ = false, entriesSeen_ = false, firstEntriesList_ = false, lastEntriesList_ = false;
  std::string source_, stamp_, date_;
  std::vector<DictEntry> entries_;
  std::vector<OldName> oldNames_;
};

DictReader::DictReader(std::shared_ptr<const std::string> text, Kind kind)
    : b_(std::make_unique<Builder>(std::move(text), kind)) {}
// Defined here, where Builder is complete, because unique_ptr needs the full type to delete it.
DictReader::~DictReader() = default;
bool DictReader::step(size_t bytes) { return b_->step(bytes); }
bool DictReader::done() const { return b_->done(); }
bool DictReader::ok() const { return b_->ok(); }
std::optional<DictFile> DictReader::takeDict() { return b_->takeDict(); }
std::optional<BrandsExtra> DictReader::takeExtra() { return b_->takeExtra(); }

}  // namespace tivra
