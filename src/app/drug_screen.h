// The drug screen: head, the answer block first, the weight question and tool row, other
// indications, then the "더 보기" sections, the evidence line, the report line and the AI box; and
// the copy text of a drug's prescription.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/screen_ctx.h"

namespace tivra {

ScreenOut renderDrug(const ScreenCtx& c, const Drug& drug);

// The prescription's copy text limited to one indication: the head, the line of the selected
// regimen (else the first) without its number and with its continuation lines, then every kidney stop.
std::string drugCopyText(const RxResult& r, const std::optional<std::string>& selectedLabel);
// The result limited to that same one indication (the chart and caregiver texts are built from it,
// so a drug screen never pastes two prescriptions of one drug).
RxResult oneIndication(const RxResult& r, const std::optional<std::string>& selectedLabel);

// What the drug screen's regimen table and product choice count the patient as.
struct DrugPatient {
  bool adultDefault = false;   // no age and weight, and some regimen needs no weight
  RxPatient rx;                // the screen's patient (adult defaults applied)
  DosePatient dose;            // the entered patient of the dose lines (adult defaults applied)
  const Regimen* main = nullptr;
  const Product* product = nullptr;
};
DrugPatient drugPatient(const ScreenCtx& c, const Drug& drug);

// One row of the regimen table.
struct RegimenRow {
  const Regimen* regimen = nullptr;
  const Product* product = nullptr;
  DoseLine dose;
  bool child = false;
  std::string html;
};
std::vector<RegimenRow> regimenRows(const ScreenCtx& c, const Drug& drug, const DrugPatient& p);

// The drug's regimen selected on screen, none when the id is not one of its regimens.
const Regimen* selectedRegimen(const ScreenCtx& c, const Drug& drug);

// The sections of the "더 보기" list, in order.
std::vector<ui::Section> drugSections(const ScreenCtx& c, const Drug& drug, const DrugPatient& p,
                                      const std::vector<RegimenRow>& rows, const RxResult* result,
                                      const std::optional<ui::Section>& omSec);

}  // namespace tivra
