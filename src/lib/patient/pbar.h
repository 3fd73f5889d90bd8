// The remaining patient shown in the patient bar: the bar's input record, its tokens (age, weight,
// kidney value shown; pregnancy, lactation, height and sex behind "+n"), and the ten-minute expiry.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/patient/patient.h"
#include "lib/sheet/session.h"

namespace tivra {

inline constexpr double PATIENT_TTL_MS = 600000;

// At least PATIENT_TTL_MS since the last use; never without a patient.
bool patientExpired(std::optional<double> patientAt, double now);

struct PbarInput {
  OptNum ageMonths, ageDays;
  bool neonateWord = false;
  OptNum weightKg;  // measured, else estimated from the age
  bool weightEstimated = false;
  OptText guard;    // "red" or "orange"; none for an estimated weight
  OptNum crcl, egfr, scr;
  bool dialysis = false, pregnant = false, lactating = false;
  OptNum gestWeeks, heightCm;
  OptText sex;
  // The record as JSON text: the bar's signature.
  std::string json() const;
  // Some value is present (not absent and not false).
  bool any() const;
};

// The bar's weight guard: none for an estimated weight or without one; a confirmed red shows orange.
OptText pbarGuard(const SheetPatient& p);
// crcl: the typed CrCl, else the one computed from creatinine (absent when none).
PbarInput pbarInputOf(const RemainingPatient& pat, const SheetPatient& resolved, OptNum crcl);

struct PbarToken {
  std::string kind;  // age, weight, renal, preg, lact, height, sex
  std::string text;
  OptText flag;      // "red" or "orange"
  bool estimated = false;
};
struct PbarTokens {
  std::vector<PbarToken> shown, hidden;
  bool empty() const { return shown.empty() && hidden.empty(); }
};
// foldRenal: the first line overflowed, so the kidney token goes to the front of the hidden ones.
PbarTokens pbarTokens(const PbarInput& in, bool foldRenal = false);

// The expiry clock of the remaining patient: restarts whenever the bar's input changes or the
// patient is used, and says when the patient is due to be cleared.
struct PatientClock {
  std::optional<double> patientAt;
  std::string sig;           // the bar input of the last drawing
  bool expiredNote = false;  // the expiry message is showing until the next use

  // A drawing of the bar: a changed input restarts the clock (or stops it when nothing is left).
  void drawn(const PbarInput& in, double now);
  // A key in the search box or a pointer press while a patient exists.
  void used(double now);
  // The patient is due to be cleared: expired and the resuscitation clock neither runs nor logs.
  bool due(double now, bool codeActive) const;
  void clear();
};

}  // namespace tivra
