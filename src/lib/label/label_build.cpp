// The label file read a slice at a time (see label_build.h). A member named twice counts at its
// first place, as the tree reader's member lookup finds it.
#include "lib/label/label_build.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/data/data_check.h"
#include "lib/dict/dict.h"

namespace tivra {

namespace {
// A drug of the file's "drugs": its id as written and the text of its record.
struct DrugSpan {
  std::string_view id, value;
};

// The codes written in drug records (the string after a key "item_seq", wherever it stands): the
// records that may hold a product of a code. A record with a key or such a code written with an
// escape may hold any code.
class SeqSpots : public JsonEvents {
 public:
  void record(size_t index, std::string_view text) {
    at_ = index;
    JsonScan(text, this).step(text.size());
  }
  // The records that may hold a product of that code, in file order.
  std::vector<size_t> of(std::string_view seq) const {
    std::vector<size_t> out = any_;
    auto it = bySeq_.find(seq);
    if (it != bySeq_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

  void open(char) override { seqNext_ = false; }
  void close(char) override { seqNext_ = false; }
  void key(std::string_view raw) override {
    if (raw.find('\\') != std::string_view::npos) anyCode();
    seqNext_ = raw == "item_seq";
  }
  void scalar(JsonScalar kind, std::string_view text) override {
    if (seqNext_ && kind == JsonScalar::String) {
      if (text.find('\\') != std::string_view::npos) anyCode();
      else if (auto& list = bySeq_[text]; list.empty() || list.back() != at_) list.push_back(at_);
    }
    seqNext_ = false;
  }

 private:
  void anyCode() {
    if (any_.empty() || any_.back() != at_) any_.push_back(at_);
  }
  size_t at_ = 0;
  bool seqNext_ = false;
  std::unordered_map<std::string_view, std::vector<size_t>> bySeq_;
  std::vector<size_t> any_;
};
}  // namespace

// The drugs of a Labels not read yet. A drug (every record of its id, in file order) is read whole,
// by the steps in file order or at once when a lookup needs it; the code index is made once all are.
class Labels::Unread {
 public:
  Unread(Labels& out, const std::vector<DrugSpan>& spans) : out_(out) {
    rawjson::Arena& a = *out_.arena_;
    for (const DrugSpan& d : spans) {
      std::string_view id = a.text(d.id);
      auto [it, added] = groupOf_.emplace(id, groups_.size());
      if (added) groups_.emplace_back();
      groups_[it->second].records.push_back(records_.size());
      records_.push_back({id, d.value, it->second});
    }
  }

  bool failed() const { return failed_; }
  bool allRead() const { return next_ == records_.size(); }

  // Reads the drugs of about `bytes` of records, in file order.
  void step(size_t bytes) {
    size_t done = 0;
    while (!failed_ && next_ < records_.size() && (done == 0 || done < bytes)) {
      Group& g = groups_[records_[next_++].group];
      if (!g.read) done += read(g);
    }
  }

  void need(std::string_view id) {
    auto it = groupOf_.find(id);
    if (it != groupOf_.end()) read(groups_[it->second]);
  }

  const LabelProduct* bySeq(std::string_view seq) {
    if (!spots_) {
      spots_ = std::make_unique<SeqSpots>();
      for (size_t i = 0; i < records_.size(); ++i) spots_->record(i, records_[i].value);
    }
    for (size_t i : spots_->of(seq)) {
      const Record& r = records_[i];
      read(groups_[r.group]);
      auto it = out_.drugs_.find(r.id);
      if (it == out_.drugs_.end()) continue;
      for (size_t k = r.first; k < r.first + r.count; ++k)
        if (it->second[k].item_seq == seq) return &it->second[k];
    }
    return nullptr;
  }

  // Once all are read: the product lists are complete, so pointers into them stay valid; the first
  // product of a code wins.
  void index() {
    for (const Record& r : records_) {
      auto it = out_.drugs_.find(r.id);
      if (it == out_.drugs_.end()) continue;
      for (size_t k = r.first; k < r.first + r.count; ++k) {
        const LabelProduct& p = it->second[k];
        if (!p.item_seq.empty()) out_.bySeq_.emplace(p.item_seq, &p);
      }
    }
  }

 private:
  struct Record {
    std::string_view id, value;  // the decoded id, the record's text
    size_t group;
    size_t first = 0, count = 0;  // its products in the drug's list
  };
  struct Group {
    std::vector<size_t> records;
    bool read = false;
  };

  // Reads a drug's records unless read; answers their bytes.
  size_t read(Group& g) {
    if (g.read) return 0;
    g.read = true;
    size_t bytes = 0;
    for (size_t i : g.records) {
      bytes += records_[i].value.size() + 1;
      if (!readRecord(records_[i])) {
        failed_ = true;
        break;
      }
    }
    return bytes;
  }

  // One record's products; false when it does not read.
  bool readRecord(Record& r) {
    using rawjson::member;
    rawjson::Arena& a = *out_.arena_;
    rapidjson::Document doc;
    if (!rawjson::parse(r.value, doc)) return false;
    auto list = member(doc, "products");
    if (!list || !list->IsArray()) return true;
    auto& products = out_.drugs_[r.id];
    r.first = products.size();
    for (auto& p : list->GetArray()) {
      if (!p.IsObject()) continue;
      LabelProduct lp;
      lp.item_seq = a.strOr(p, "item_seq");
      lp.name = a.strOr(p, "name");
      lp.permit_date = a.strOr(p, "permit_date");
      lp.change_date = a.strOr(p, "change_date");
      lp.ee = a.strField(p, "ee");
      lp.ud = a.strField(p, "ud");
      lp.nb = a.strField(p, "nb");
      lp.ud_from = a.strField(p, "ud_from");
      auto lo = member(p, "list_only");
      lp.list_only = lo && lo->IsBool() && lo->GetBool();
      auto url = a.strField(p, "url_mfds");
      lp.url_mfds = url && !url->empty() ? std::string(*url) : urlMfds(lp.item_seq);
      products.push_back(std::move(lp));
    }
    r.count = products.size() - r.first;
    return true;
  }

  Labels& out_;
  std::vector<Record> records_;  // in file order
  std::vector<Group> groups_;
  std::unordered_map<std::string_view, size_t> groupOf_;
  size_t next_ = 0;  // the next record of the steps
  bool failed_ = false;
  std::unique_ptr<SeqSpots> spots_;  // made at the first lookup by code
};

Labels::Labels() = default;
Labels::~Labels() = default;

void Labels::readDrug(std::string_view drugId) const { unread_->need(drugId); }
const LabelProduct* Labels::unreadBySeq(std::string_view seq) const { return unread_->bySeq(seq); }

class LabelsBuild::Scan : public JsonEvents {
 public:
  // One label file, or the parts of a split one (the first a label file, the others adding texts).
  Scan(std::vector<std::shared_ptr<const std::string>> parts, bool split)
      : out_(std::make_shared<Labels>()), split_(split) {
    if (parts.empty() || std::any_of(parts.begin(), parts.end(), [](auto& p) { return !p; })) {
      stage_ = kFailed;
      return;
    }
    out_->buffers_ = std::move(parts);
    out_->arena_ = std::make_unique<rawjson::Arena>();
    scan_ = std::make_unique<JsonScan>(*out_->buffers_[0], this);
  }

  bool done() const { return stage_ == kDone || stage_ == kFailed; }

  bool step(size_t bytes) {
    switch (stage_) {
      case kScan: {
        auto r = scan_->step(bytes);
        if (!r) return false;
        bool ok = *r == JsonCheck::Value && rootObject_ && !scan_->unpairedSurrogate();
        // a split file's first part must carry both the texts and the drugs
        if (split_ && part_ == 0) ok = ok && textsObject_ && drugsObject_;
        scan_.reset();
        if (ok && part_ + 1 < out_->buffers_.size()) {
          nextPart();
          return false;
        }
        scanned(ok);
        return stage_ == kFailed;
      }
      case kDrugs:
        out_->unread_->step(bytes);
        if (out_->unread_->failed()) stage_ = kFailed;
        else if (out_->unread_->allRead()) stage_ = kIndex;
        return stage_ == kFailed;
      case kIndex:
        out_->unread_->index();
        out_->unread_.reset();
        stage_ = kDone;
        return true;
      default:
        return true;
    }
  }

  // The Labels once the scan is done, unless the text turned out unreadable.
  std::shared_ptr<const Labels> result() const {
    if (stage_ == kScan || stage_ == kFailed) return nullptr;
    if (out_->unread_ && out_->unread_->failed()) return nullptr;
    return out_;
  }
  bool scanning() const { return stage_ == kScan; }
  bool fetchedKnown() const { return fetchedSeen_ || stage_ != kScan; }
  std::optional<std::string> fetched() const {
    if (stage_ == kFailed || (!rootObject_ && !fetchedSeen_)) return std::nullopt;
    return out_->fetched;
  }

  // ---- the scan's events ----
  void open(char bracket) override {
    ++depth_;
    if (depth_ == 1) {
      rootObject_ = bracket == '{';
    } else if (depth_ == 2 && rootObject_) {
      topValue(bracket == '{', std::nullopt);
    } else if (depth_ == 3 && inDrugs_ && bracket == '{') {
      drugStart_ = scan_->at() - 1;
    }
  }
  void close(char bracket) override {
    if (depth_ == 3 && inDrugs_ && bracket == '{') {
      const std::string& b = *out_->buffers_[part_];
      drugs_.push_back({memberKey_, std::string_view(b).substr(drugStart_, scan_->at() - drugStart_)});
    }
    if (depth_ == 2) inTexts_ = inDrugs_ = false;
    --depth_;
  }
  void key(std::string_view raw) override {
    if (depth_ == 1) topKey_ = raw;
    else if (depth_ == 2) memberKey_ = raw;
  }
  void scalar(JsonScalar kind, std::string_view text) override {
    std::optional<std::string_view> str;
    if (kind == JsonScalar::String) str = text;
    if (depth_ == 1 && rootObject_) topValue(false, str);
    else if (depth_ == 2 && inTexts_ && str) out_->texts_.add(out_->arena_->text(memberKey_), *str);
  }

 private:
  enum Stage { kScan, kDrugs, kIndex, kDone, kFailed };

  // The next part of a split file: only its texts are read.
  void nextPart() {
    ++part_;
    depth_ = 0;
    rootObject_ = textsSeen_ = inTexts_ = false;
    scan_ = std::make_unique<JsonScan>(*out_->buffers_[part_], this);
  }

  void scanned(bool ok) {
    stage_ = ok ? kDrugs : kFailed;
    if (ok) out_->unread_ = std::make_unique<Labels::Unread>(*out_, drugs_);
    drugs_.clear();
  }

  // The value of a top-level member begins: an object (isObject), a string (str) or another value.
  void topValue(bool isObject, std::optional<std::string_view> str) {
    rawjson::Arena& a = *out_->arena_;
    if (part_ > 0) {
      if (topKey_ == "texts" && !textsSeen_) textsSeen_ = true, inTexts_ = isObject;
      return;
    }
    if (topKey_ == "_fetched" && !fetchedSeen_) {
      fetchedSeen_ = true;
      out_->fetched = std::string(str ? a.text(*str) : std::string_view());
    } else if (topKey_ == "_source" && !sourceSeen_) {
      sourceSeen_ = true;
      out_->source = std::string(str ? a.text(*str) : std::string_view());
    } else if (topKey_ == "texts" && !textsSeen_) {
      textsSeen_ = true;
      inTexts_ = textsObject_ = isObject;
    } else if (topKey_ == "drugs" && !drugsSeen_) {
      drugsSeen_ = true;
      inDrugs_ = drugsObject_ = isObject;
    }
  }

  std::shared_ptr<Labels> out_;
  std::unique_ptr<JsonScan> scan_;
  Stage stage_ = kScan;
  size_t depth_ = 0;
  bool rootObject_ = false;
  bool fetchedSeen_ = false, sourceSeen_ = false, textsSeen_ = false, drugsSeen_ = false;
  bool inTexts_ = false, inDrugs_ = false;
  bool textsObject_ = false, drugsObject_ = false;  // the first part's texts and drugs are objects
  const bool split_;
  size_t part_ = 0;  // the part being scanned
  std::string_view topKey_, memberKey_;
  size_t drugStart_ = 0;
  std::vector<DrugSpan> drugs_;
};

LabelsBuild::LabelsBuild(std::shared_ptr<const std::string> text)
    : s_(std::make_unique<Scan>(std::vector<std::shared_ptr<const std::string>>{std::move(text)}, false)) {}
LabelsBuild::LabelsBuild(std::vector<std::shared_ptr<const std::string>> parts)
    : s_(std::make_unique<Scan>(std::move(parts), true)) {}
LabelsBuild::~LabelsBuild() = default;

bool LabelsBuild::step(size_t bytes) { return s_->step(bytes); }
bool LabelsBuild::done() const { return s_->done(); }

std::shared_ptr<const Labels> LabelsBuild::finish() {
  while (!s_->step(SIZE_MAX)) {
  }
  return s_->result();
}

std::shared_ptr<const Labels> LabelsBuild::open() {
  while (s_->scanning()) s_->step(SIZE_MAX);
  return s_->result();
}

std::optional<std::string> LabelsBuild::fetched() {
  while (!s_->fetchedKnown()) s_->step(1 << 16);
  return s_->fetched();
}

}  // namespace tivra
