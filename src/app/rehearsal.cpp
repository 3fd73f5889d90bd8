// The rehearsal of a first keystroke, done between events after the start: a search as typed and
// the pieces of a drug screen, drawn into nothing. In WebAssembly a function is compiled at its
// first call and some tables are made at their first use; without this the doctor's first keystrokes
// and first drug screen would pay for both. The controller's state stays as it was: the results
// are dropped, the product notes of the drawing are put back, and the label file is read no further
// for it (the screen is drawn without it until it is read).
#include "app/app.h"
#include "app/drug_screen.h"
#include "app/rx_answer.h"
#include "app/screen_ctx.h"
#include "lib/hangul/letters.h"
#include "lib/rx/build.h"
#include "lib/text/utf16.h"

namespace tivra {
namespace {

// The pieces in order: the first keys' search, the drug screen in four, then (once the typo index
// is built) a syllable that finds nothing.
constexpr int kRehearsalPieces = 6;
constexpr int kMissPiece = 5;

// The drug rehearsed: the first with regimens and products (every piece of its screen is drawn).
const Drug* rehearsedDrug(const AppData& d) {
  for (const Drug& drug : d.drugs)
    if (!drug.regimens.empty() && !drug.products.empty() && !drug.name_ko.empty()) return &drug;
  return nullptr;
}

}  // namespace

bool App::rehearsalDue() const { return rehearsed_ < kRehearsalPieces; }

bool App::rehearsalNext() const {
  return rehearsalDue() && (rehearsed_ != kMissPiece || search_->pipeline().fuzzyReady());
}

void App::rehearse() {
  const int piece = rehearsed_++;
  const Drug* drug = rehearsedDrug(*data_);
  if (!drug) {
    rehearsed_ = kRehearsalPieces;
    return;
  }
  std::u16string name = toU16(drug->name_ko);
  std::string first = toU8(name.substr(0, 1)), initial = toU8(std::u16string(1, hangul::initialOf(name[0])));
  SearchPipeline& pipeline = search_->pipeline();
  if (piece == 0) {
    // the first keys: an initial consonant and a syllable, with the kidney values read from the text
    queryKidney(initial);
    pipeline.run(initial);
    pipeline.run(first);
    return;
  }
  if (piece == kMissPiece) {
    // a syllable being composed that finds nothing: the typo correction's way
    pipeline.run(drug->name_ko + initial);
    return;
  }
  struct Restore {
    App& app;
    PickNotes notes;
    ~Restore() {
      app.pickNotes_ = std::move(notes);
      app.rehearsing_ = false;
    }
  } restore{*this, pickNotes_};
  rehearsing_ = true;
  ScreenCtx c = screenCtx();
  c.srcOrder = drug->sources;
  DrugPatient p = drugPatient(c, *drug);
  std::vector<RegimenRow> rows = regimenRows(c, *drug, p);
  if (piece == 1) return;
  RxBuildOptions o;
  o.days = c.rxDays;
  o.regimen = selectedRegimen(c, *drug);
  RxResult result = buildDrugRx(*drug, c.rx, c.rxc, o);
  AnswerPieces a = rxAnswer(c, result, "drug", drug);
  if (piece == 2) return;
  drugSections(c, *drug, p, rows, &result, a.omSec);
  if (piece == 3) return;
  renderDrug(c, *drug);
}

}  // namespace tivra
