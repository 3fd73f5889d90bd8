// Reading the label file without copying its texts, and looking its products up by code or name.
#include "lib/label/label.h"

#include "lib/label/label_build.h"
#include "lib/text/norm.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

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
  return LabelsBuild(std::move(text)).finish();
}

const LabelProduct* Labels::bySeqId(std::string_view seq) const {
  if (seq.empty()) return nullptr;
  if (unread_) return unreadBySeq(seq);
  auto it = bySeq_.find(seq);
  return it == bySeq_.end() ? nullptr : it->second;
}

const std::vector<LabelProduct>& Labels::products(std::string_view drugId) const {
  static const std::vector<LabelProduct> kNone;
  if (unread_) readDrug(drugId);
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
