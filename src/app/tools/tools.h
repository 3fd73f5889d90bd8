// The tool screens of the controller: the supply screen, the pill finder with its carried list, the
// change list, the kidney check, the no-number skeleton, and the paediatric one-sheet, the oral
// antibiotic sheet and the personal sheet. Owned by App; it reads the controller's state and answers
// its events for these screens.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/protocol.h"
#include "lib/dict/pills.h"
#include "lib/data/records.h"
#include "lib/peds/peds_file.h"
#include "ui/renal.h"

namespace tivra {

class App;
struct View;
struct WeightRowArgs;
struct PrepLine;
namespace ui {
struct PedsPatient;
struct PedsDoseText;
}

// A one-sheet row resolved: its weight row (a card's, with the sheet's note added) and the card.
struct PedsRowSource {
  WeightDose row;
  const Card* card = nullptr;
};
// A personal-sheet key resolved: the row, the name of where it comes from, the screen that opens,
// the preferred concentration, the situation-sheet key and the key itself.
struct MineRow {
  WeightDose row;
  std::string from, open;
  std::optional<double> conc;
  std::string v2Key, key;
};

class Tools {
 public:
  explicit Tools(App& app);
  ~Tools();

  // The HTML of a tool or supply screen; none for another kind or an unknown id.
  std::optional<std::string> screen(const View& v);
  // A screen is about to open from the search: the imprint row fills the pill finder's query.
  void willOpen(const std::string& kind, const std::string& id);
  bool onClick(const protocol::Event& e);
  bool onInput(const protocol::Event& e);
  bool onTimer(const std::string& name);
  bool onFetched(const protocol::Event& e);
  bool onPrinted(const protocol::Event& e);

  // Pill finder.
  const std::string& pillState() const { return pillState_; }
  bool pillsLoaded() const { return pills_ != nullptr; }
  const PillQuery& pillQuery() const { return pillQ_; }
  std::vector<const PillRow*> pillList() const;
  std::string pillListCopyText() const;
  void openPill(const std::string& seq);

  // Kidney check.
  std::vector<ui::RenalCheckRow> renalCheckRows() const;
  std::string renalCopyText() const;

  // Paediatric sheets and the personal sheet.
  const PedsFile* peds() const { return peds_ ? &*peds_ : nullptr; }
  const PabxFile* pabx() const { return pabx_ ? &*pabx_ : nullptr; }
  std::string pedsCopyText() const;
  std::string mineCopyText() const;
  // The star button of a weight row's personal-sheet key.
  std::string mineStar(const std::string& key) const;
  bool printing() const { return printReq_ != 0; }

  // The weight-dose table row, as the screens draw it (the card screen's when it provides one).
  std::string weightRow(const WeightRowArgs& a) const;

 private:
  struct PedsParts;
  std::string pillFinder();
  void loadPills();
  void redrawPillResults();
  std::string changes() const;
  std::string supply(const std::string& id) const;
  std::string need(const std::string& id) const;
  std::string renalCheck() const;
  std::string renalListHtml() const;
  std::string pedsSheet() const;
  std::string pedsAbx() const;
  std::string mine() const;
  void toggleMine(const std::string& key);
  void printPeds();
  void endPrint();
  std::string srcLinks(const std::vector<std::string>& ids) const;
  // One-sheet pieces.
  std::optional<PedsRowSource> pedsSource(const PedsRow& r) const;
  std::vector<std::string> pedsSourceIds() const;
  ui::PedsPatient pedsPatient() const;
  std::string pedsDoseTable(const PedsSection& s, std::optional<double> w) const;
  std::vector<ui::PedsDoseText> pedsDoseTexts(std::optional<double> w) const;
  std::optional<MineRow> mineRow(const std::string& key) const;
  std::string setItem(const Drug& drug, const Regimen& reg, const std::string& label) const;
  // The sheet engine's line of a row the card-row mapping knows, at a weight.
  std::optional<PrepLine> v2Line(const std::string& key, double weightKg) const;

  App& app_;
  // Pill finder: the file once loaded, the load state and the pending request, the query, the list.
  std::shared_ptr<const PillFile> pills_;
  std::string pillState_ = "idle";
  long pillReq_ = 0;
  bool holdRetry_ = false;
  PillQuery pillQ_;
  std::vector<size_t> pillList_;  // rows of the file in the order added
  // Paediatric files and the print under way.
  std::optional<PedsFile> peds_;
  std::optional<PabxFile> pabx_;
  long printReq_ = 0;
  // The source order of the sheet being drawn (the superscript numbers of its rows).
  mutable std::vector<std::string> srcOrder_;
};

}  // namespace tivra
