// The label file read a slice at a time (see label_build.h). A member named twice counts at its
// first place, as the tree reader's member lookup finds it.
#include "lib/label/label_build.h"

#include <rapidjson/document.h>

#include <string_view>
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
}  // namespace

class LabelsBuild::Scan : public JsonEvents {
 public:
  explicit Scan(std::shared_ptr<const std::string> text) : out_(std::make_shared<Labels>()) {
    if (!text) {
      stage_ = kFailed;
      return;
    }
    out_->buffer_ = std::move(text);
    out_->arena_ = std::make_unique<rawjson::Arena>();
    scan_ = std::make_unique<JsonScan>(*out_->buffer_, this);
  }

  bool step(size_t bytes) {
    switch (stage_) {
      case kScan: {
        auto r = scan_->step(bytes);
        if (!r) return false;
        bool ok = *r == JsonCheck::Value && rootObject_ && !scan_->unpairedSurrogate();
        scan_.reset();
        stage_ = ok ? kDrugs : kFailed;
        return stage_ == kFailed;
      }
      case kDrugs: {
        size_t done = 0;
        while (next_ < drugs_.size() && (done == 0 || done < bytes)) {
          done += drugs_[next_].value.size() + 1;
          if (!readDrug(drugs_[next_++])) {
            stage_ = kFailed;
            return true;
          }
        }
        if (next_ == drugs_.size()) stage_ = kIndex;
        return false;
      }
      case kIndex:
        // The product lists are complete, so pointers into them stay valid; the first product of a code wins.
        for (auto& [id, index] : fileOrder_) {
          const LabelProduct& p = out_->drugs_[id][index];
          if (!p.item_seq.empty()) out_->bySeq_.emplace(p.item_seq, &p);
        }
        stage_ = kDone;
        return true;
      default:
        return true;
    }
  }

  std::shared_ptr<const Labels> result() const { return stage_ == kDone ? out_ : nullptr; }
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
      const std::string& b = *out_->buffer_;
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

  // The value of a top-level member begins: an object (isObject), a string (str) or another value.
  void topValue(bool isObject, std::optional<std::string_view> str) {
    rawjson::Arena& a = *out_->arena_;
    if (topKey_ == "_fetched" && !fetchedSeen_) {
      fetchedSeen_ = true;
      out_->fetched = std::string(str ? a.text(*str) : std::string_view());
    } else if (topKey_ == "_source" && !sourceSeen_) {
      sourceSeen_ = true;
      out_->source = std::string(str ? a.text(*str) : std::string_view());
    } else if (topKey_ == "texts" && !textsSeen_) {
      textsSeen_ = true;
      inTexts_ = isObject;
    } else if (topKey_ == "drugs" && !drugsSeen_) {
      drugsSeen_ = true;
      inDrugs_ = isObject;
    }
  }

  // One drug's products; false when its record does not read.
  bool readDrug(const DrugSpan& d) {
    using rawjson::member;
    rawjson::Arena& a = *out_->arena_;
    rapidjson::Document doc;
    if (!rawjson::parse(d.value, doc)) return false;
    auto list = member(doc, "products");
    if (!list || !list->IsArray()) return true;
    std::string_view id = a.text(d.id);
    auto& products = out_->drugs_[id];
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
      fileOrder_.emplace_back(id, products.size() - 1);
    }
    return true;
  }

  std::shared_ptr<Labels> out_;
  std::unique_ptr<JsonScan> scan_;
  Stage stage_ = kScan;
  size_t depth_ = 0;
  bool rootObject_ = false;
  bool fetchedSeen_ = false, sourceSeen_ = false, textsSeen_ = false, drugsSeen_ = false;
  bool inTexts_ = false, inDrugs_ = false;
  std::string_view topKey_, memberKey_;
  size_t drugStart_ = 0;
  std::vector<DrugSpan> drugs_;
  size_t next_ = 0;
  std::vector<std::pair<std::string_view, size_t>> fileOrder_;
};

LabelsBuild::LabelsBuild(std::shared_ptr<const std::string> text) : s_(std::make_unique<Scan>(std::move(text))) {}
LabelsBuild::~LabelsBuild() = default;

bool LabelsBuild::step(size_t bytes) { return s_->step(bytes); }

std::shared_ptr<const Labels> LabelsBuild::finish() {
  while (!s_->step(SIZE_MAX)) {
  }
  return s_->result();
}

std::optional<std::string> LabelsBuild::fetched() {
  while (!s_->fetchedKnown()) s_->step(1 << 16);
  return s_->fetched();
}

}  // namespace tivra
