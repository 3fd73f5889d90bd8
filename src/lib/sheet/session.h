// The patient state that lives outside the query: the sheet's age unit, sex button and weight
// confirmation; the home fields written as query words and back; and how a new query changes the
// remaining patient.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "lib/parse/query.h"
#include "lib/patient/patient.h"

namespace tivra {

struct HomeFields {
  std::string age, kg, cm;
  std::string unit = "세";  // homeFieldsOf: the unit the age was written in
  OptText sex;              // homeFieldsOf: "M" or "F"
};

std::string homeQuery(const HomeFields& fields, std::string_view unit, const OptText& sex);
HomeFields homeFieldsOf(std::string_view words);

// "{ageMonths}|{weightKg}" when a weight is present, else "".
std::string patientSig(const SheetPatient& p);

class PatientSession {
 public:
  std::string ageUnit = "세";
  OptText sex;
  std::string okSig;

  void confirm(const SheetPatient& p) { okSig = patientSig(p); }
  bool isConfirmed(const SheetPatient& p) const;
  void reset();
  bool empty() const { return ageUnit == "세" && !sex && okSig.empty(); }
};

// The patient kept between queries, and the patient values read from one query.
struct RemainingPatient {
  std::optional<int> ageMonths, ageDays;
  bool neonateWord = false, ageEstimated = false;
  OptNum weightKg, heightCm;
  OptText sex;
  OptNum scr, egfr, crcl;
  bool dialysis = false, pregnant = false, lactating = false;
  std::optional<int> gestWeeks;
  bool operator==(const RemainingPatient&) const = default;
  bool any() const;
};

// The patient values of one parsed query (kidney values as the parser read them).
RemainingPatient remainingOf(const Patient& p);
// A weight, or an age (months, days or the newborn word) that was not assumed from words.
bool describesPatient(const RemainingPatient& q);
RemainingPatient mergePatient(const RemainingPatient& stored, const RemainingPatient& q);

}  // namespace tivra
