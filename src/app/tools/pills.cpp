// The pill finder in the controller: the one fetch of the pill file (an effect answered by a
// "fetched" event), the query and the carried list, and opening a pill.
#include "app/app.h"
#include "app/tools/tools.h"
#include "config/site.h"
#include "lib/dict/dict.h"
#include "ui/html.h"
#include "ui/tools/tools.h"

namespace tivra {

namespace P = protocol;

namespace {
// Far above the request ids of the controller and of the backend client, which count from 1.
constexpr long kPillReqBase = 1L << 30;
}  // namespace

void Tools::loadPills() {
  if (pills_ || pillState_ == "loading") return;
  const auto& meta = app_.flags_.pillsMeta;
  std::string url = meta && !meta->empty() ? *meta : std::string("./data/pills.json");
  pillState_ = "loading";
  pillReq_ = kPillReqBase + app_.nextReq_++;
  app_.effect(P::fetch(pillReq_, "GET", url, {}, std::nullopt));
}

bool Tools::onFetched(const P::Event& e) {
  if (!pillReq_ || e.req != pillReq_) return false;
  pillReq_ = 0;
  std::optional<PillFile> file;
  if (e.ok && e.status >= 200 && e.status < 300 && e.body)
    file = readPillFile(std::make_shared<const std::string>(std::move(*e.body)));
  if (file) {
    pills_ = std::make_shared<const PillFile>(std::move(*file));
    pillState_ = "idle";
  } else {
    pillState_ = "error";
  }
  // The drawing that reports a failure shows it; the next one tries again.
  holdRetry_ = true;
  app_.render();
  holdRetry_ = false;
  return true;
}

std::string Tools::pillFinder() {
  ui::PillScreen s;
  s.localFile = app_.flags_.file;
  s.webAddress = PRODUCT_WEB;
  s.siteHost = MFDS_SITE;
  if (!s.localFile && !pills_ && !holdRetry_) loadPills();  // a failed load is tried again here
  s.loadState = pillState_;
  s.file = pills_.get();
  s.query = pillQ_;
  s.list = pillList();
  return ui::pillFinderHtml(s);
}

void Tools::redrawPillResults() {
  if (!pills_) return;
  ui::PillScreen s;
  s.file = pills_.get();
  s.query = pillQ_;
  s.siteHost = MFDS_SITE;
  app_.frame_.regions.push_back({"pill-results", ui::nbUnits(ui::pillResultsHtml(s)), ""});
}

std::vector<const PillRow*> Tools::pillList() const {
  std::vector<const PillRow*> out;
  if (pills_)
    for (size_t at : pillList_) out.push_back(&pills_->rows[at]);
  return out;
}

std::string Tools::pillListCopyText() const { return ui::pillListCopy(pillList()); }

void Tools::openPill(const std::string& seq) {
  for (const Drug& d : app_.data_->drugs)
    for (const Product& p : d.products)
      if (p.item_seq == seq) return app_.open("drug", d.id, seq);
  if (app_.dict_)
    if (const DictEntry* entry = app_.dict_->entryOfSeq(seq)) {
      std::string id(entry->id);
      app_.state_.productChoice[id] = seq;
      return app_.open("dict", id, std::nullopt);
    }
  app_.effect(P::openLink(urlMfds(seq)));
}

}  // namespace tivra
