// The parsed search line: patient values, labs and intent read out of what the user typed,
// and the search words that remain.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra {

inline constexpr double PREG_SEVERE_SBP = 160;
inline constexpr double PREG_SEVERE_DBP = 110;
inline constexpr int PREG_MIN_WEEKS = 20;
inline constexpr double HTN_ROUTE_SBP = 140;

struct LabValue {
  std::string name;            // as typed
  double value = 0;
  std::optional<double> dia;   // diastolic, when a blood pressure carried one
  bool mmol = false;           // the value was followed by "mmol"
  bool operator==(const LabValue&) const = default;
};

struct Overdose {
  std::optional<double> count;      // number of pills, when given
  std::optional<std::string> unit;  // "알", "정", "캡슐" or "T", with count
  bool unknown = false;             // a vague quantity ("한 통")
  bool operator==(const Overdose&) const = default;
};

struct ParsedQuery {
  std::string raw;
  std::vector<std::string> tokens;
  std::optional<double> weightKg;
  std::optional<double> heightCm;
  std::optional<int> ageMonths;
  std::optional<int> ageDays;
  bool neonateWord = false;
  bool ageEstimated = false;
  std::optional<std::string> sex;  // "F" or "M"
  bool pregnant = false;
  std::optional<int> gestWeeks;
  bool lactating = false;
  bool dialysis = false;
  std::optional<int> days;         // prescription days, 14 to 180
  std::optional<int> elapsedDays;  // days since onset
  bool refill = false;
  std::vector<LabValue> labs;
  std::optional<double> gfr;
  std::optional<std::string> intent;  // "overdose" or "infusion"
  std::optional<Overdose> overdose;   // present exactly when intent is "overdose"
};

struct Patient {
  std::optional<double> weightKg;
  std::optional<double> heightCm;
  std::optional<int> ageMonths;
  std::optional<int> ageDays;
  bool neonateWord = false;
  bool ageEstimated = false;
  std::optional<std::string> sex;
  bool pregnant = false;
  std::optional<int> gestWeeks;
  bool lactating = false;
  std::optional<double> gfr;
  std::optional<double> scr;  // the first "cr" or "크레아티닌" lab
  bool dialysis = false;
  bool operator==(const Patient&) const = default;
};

// Total: any text, the empty text included.
ParsedQuery parseQuery(std::string_view raw);
Patient patientOf(const ParsedQuery& pq);
Patient parsePatient(std::string_view raw);

// The line without its weight, height, age and sex words ("신생아" stays).
std::string stripPatientWords(std::string_view raw);

// JSON object of a parsed query (absent members left out), for the probe and tests.
std::string parsedQueryJson(const ParsedQuery& pq);

}  // namespace tivra
