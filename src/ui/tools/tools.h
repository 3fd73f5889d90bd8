// The tool screens' fragments: the pill finder (form, results, carried list), the change list, the
// supply screen, the no-number skeleton and the small source links. They draw what they are given;
// the controller looks the data up.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/records.h"
#include "lib/dict/pills.h"

namespace tivra::ui {

// Small links to the sources' addresses (a new window, titled with the short title); an id without
// an address or without a record as the plain id.
std::string srcLinksHtml(const std::vector<std::string>& ids, const std::vector<Source>& sources);

// ---- Pill finder ----
// The name without its bracketed tail ("타이레놀정500밀리그람(아세트아미노펜)" -> "타이레놀정500밀리그람").
std::string pillName(std::string_view name);
// The imprints present joined by " / "; with marks, else the mark readings; else "없음".
std::string pillPrints(const PillRow& row, bool withMarks);

struct PillScreen {
  bool localFile = false;
  std::string webAddress;
  std::string loadState;  // "idle", "loading", "error"
  const PillFile* file = nullptr;  // null until loaded
  PillQuery query;
  std::vector<const PillRow*> list;  // the carried list
  std::string siteHost;              // the national drug-information site
};
std::string pillFinderHtml(const PillScreen& s);
// The result area alone (redrawn while the imprint is typed).
std::string pillResultsHtml(const PillScreen& s);
// "지참약 (알약 찾기 — 식약처 낱알식별)" and one numbered line per row.
std::string pillListCopy(const std::vector<const PillRow*>& list);

// ---- Change list ----
struct ChangeRow {
  std::string date, kind, title, open;  // kind "세트", "카드" or "약"; open "set:<id>"
};
struct ChangeScreen {
  std::vector<ChangeRow> rows;  // any order
  std::string labelsDate;       // the label data's fetch date, empty when unknown
  std::string dataDate;
};
std::string changesHtml(const ChangeScreen& s);

// ---- Supply screen and the no-number skeleton ----
std::string supplyHtml(const Supply& supply, const SuppliesFile& file, const std::vector<Source>& sources,
                       std::string_view evidence);
// The skeleton for a name; `ref` is {open address, link text} of an existing referenced screen.
std::string needHtml(std::string_view name, const std::optional<std::pair<std::string, std::string>>& ref);

}  // namespace tivra::ui
