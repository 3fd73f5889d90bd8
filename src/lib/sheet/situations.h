// sheet/: situation sheets: routing, sheet rows and session, preparation lines, epinephrine, typed orders.
// The situation sheets reached from the search box: the situation list, routing a typed text to a
// sheet, a drug's rows or an order, the row filter for a patient, and the patient written as words.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/sheet/schema.h"
#include "lib/sheet/order_parse.h"
#include "lib/parse/query.h"
#include "lib/patient/patient.h"
#include "lib/sheet/prep.h"

namespace tivra {

struct Situation {
  std::string id, title;
  std::vector<std::string> aliases;  // the first is the one written back into a query
  std::vector<std::string> pack;     // row `situation` values
  std::vector<std::string> kinds;    // every row of such a rule kind belongs as well
  OptText heroShort;
  bool pedsOnly = false, neonateOnly = false;
};

extern const std::vector<Situation> SITUATIONS;
extern const std::vector<std::string> SCORE_ALIASES;
// Bedside shorthand and brand words -> the start of the generic name, in list order.
extern const std::vector<std::pair<std::string, std::string>> DRUG_ALIASES;

// The patient values read out of a typed text; each only when present.
struct TextPatient {
  OptNum ageMonths, ageDays;
  bool neonateWord = false;
  OptNum weightKg, heightCm;
  OptText sex;  // "M" or "F"
  bool operator==(const TextPatient&) const = default;
};

struct PatientWords {
  TextPatient pt;
  std::string rest;
};
PatientWords parsePatientWords(std::string_view text);
// The patient values of a parsed query, and the two-way copy to the input of resolvePatient.
TextPatient textPatientOf(const Patient& p);
PatientInput inputOf(const TextPatient& t);
TextPatient textPatientOf(const PatientInput& in);
std::string patientWords(const TextPatient& pt);
bool hasPatient(const TextPatient& pt);

// Whitespace removed, lower-cased: the form every situation and drug word is matched in.
std::string squash(std::string_view text);

const Situation* findSituation(std::string_view text);
const Situation* situationById(std::string_view id);

using SheetRows = std::vector<const Row*>;

struct DrugRows {
  std::string drug;
  SheetRows rows;
};
std::optional<DrugRows> rowsForDrug(std::string_view text, const SheetRows& rows, const ProductMap& products);

struct SheetRoute {
  std::string kind;  // "score", "order", "list", "sheet", "drug"
  std::string q;     // score
  std::optional<Order> order;
  const Situation* situation = nullptr;
  std::string drug;
  SheetRows rows;
  TextPatient pt;
};
struct RouteOptions {
  // Whether the classic screens should open this drug instead; absent answers no.
  std::function<bool(std::string_view)> legacyDrug;
};
// rows: the shown rows. An order claims the text only when some row computes it.
std::optional<SheetRoute> route2(std::string_view q, const SheetRows& rows, const ProductMap& products,
                                 const RouteOptions& opts = {});
// The situation-sheet view claims the query: it routes to a list, a sheet, a drug's rows or an
// order (score words go to the ordinary search).
bool sheetClaims(std::string_view q, const SheetRows& rows, const ProductMap& products);
std::optional<std::string> shortSituationQuery(std::string_view q, const SheetRows& rows,
                                               const ProductMap& products);

bool rowInSituation(const Situation& s, const Row& row);
std::vector<const Situation*> visibleSituations(const SheetPatient& patient, const SheetRows& rows);
bool rowFits(const Row& row, const SheetPatient& patient);
SheetRows adultFirstIfUnknown(const SheetRows& rows, const SheetPatient& patient);
// The situation's rows in pack order; with a patient only those that fit, adult rows first when unknown.
SheetRows rowsOf(const Situation& s, const SheetRows& rows, const SheetPatient* patient = nullptr);
const Row* heroRowOf(const Situation& s, const SheetRows& rows, const SheetPatient& patient);

}  // namespace tivra
