// Reading the label file without copying its texts, and looking its products up by code or name.
#include "lib/label/label.h"

#include <rapidjson/document.h>

#include "lib/dict/dict.h"
#include "lib/text/norm.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

using rawjson::member;
using rawjson::Value;

// Lower case without white space and parentheses (ASCII and full-width); the words inside stay.
std::u16string nameKey(std::string_view name) {
  std::u16string out;
  for (char16_t c : toU16(jsLower(name)))
    if (!isJsSpace(c) && c != u'(' && c != u')' && c != u'（' && c != u'）') out.push_back(c);
  return out;
}

bool startsWith(const std::u16string& s, const std::u16string& p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

std::shared_ptr<const Labels> Labels::fromText(std::string text) {
  return fromText(std::make_shared<const std::string>(std::move(text)));
}

std::shared_ptr<const Labels> Labels::fromText(std::shared_ptr<const std::string> text) {
  if (!text) return nullptr;
  auto out = std::make_shared<Labels>();
  out->buffer_ = std::move(text);
  out->arena_ = std::make_unique<rawjson::Arena>();
  rawjson::Arena& a = *out->arena_;
  rapidjson::Document doc;
  if (!rawjson::parse(*out->buffer_, doc) || !doc.IsObject()) return nullptr;
  out->fetched = std::string(a.strOr(doc, "_fetched"));
  out->source = std::string(a.strOr(doc, "_source"));
  if (auto texts = member(doc, "texts"); texts && texts->IsObject())
    for (auto& t : texts->GetObject())
      if (auto raw = rawjson::raw(&t.value)) out->texts_.add(a.text(*rawjson::raw(&t.name)), *raw);

  std::vector<std::pair<std::string_view, size_t>> fileOrder;
  if (auto drugs = member(doc, "drugs"); drugs && drugs->IsObject()) {
    for (auto& d : drugs->GetObject()) {
      auto list = member(d.value, "products");
      if (!list || !list->IsArray()) continue;
      std::string_view id = a.text(*rawjson::raw(&d.name));
      auto& products = out->drugs_[id];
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
        fileOrder.emplace_back(id, products.size() - 1);
      }
    }
  }
  // The product lists are complete, so pointers into them stay valid; the first product of a code wins.
  for (auto& [id, index] : fileOrder) {
    const LabelProduct& p = out->drugs_[id][index];
    if (!p.item_seq.empty()) out->bySeq_.emplace(p.item_seq, &p);
  }
  return out;
}

const LabelProduct* Labels::bySeqId(std::string_view seq) const {
  if (seq.empty()) return nullptr;
  auto it = bySeq_.find(seq);
  return it == bySeq_.end() ? nullptr : it->second;
}

const std::vector<LabelProduct>& Labels::products(std::string_view drugId) const {
  static const std::vector<LabelProduct> kNone;
  auto it = drugs_.find(drugId);
  return it == drugs_.end() ? kNone : it->second;
}

const LabelProduct* Labels::byName(std::string_view drugId, std::string_view name) const {
  const auto& list = products(drugId);
  std::u16string q = nameKey(name);
  // An empty name would be a prefix of every product's name: it names no product.
  if (q.empty()) return nullptr;
  for (auto& p : list)
    if (nameKey(p.name) == q) return &p;
  for (auto& p : list) {
    std::u16string n = nameKey(p.name);
    if (!n.empty() && (startsWith(n, q) || startsWith(q, n))) return &p;
  }
  return nullptr;
}

}  // namespace tivra
