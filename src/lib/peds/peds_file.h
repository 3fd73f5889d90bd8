// peds/: the paediatric sheet files. The one-sheet file (vital signs, airway, energies, equipment,
// coma scale, assessment triangle and dose sections) and the oral antibiotic sheet file, read
// tolerantly: a value of the wrong type reads as absent, a malformed list item is skipped.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lib/calc/round.h"
#include "lib/data/records.h"

namespace tivra {

// A row picked by age (pickAgeRow) or by weight (pickWeightRow).
struct AgeSpan {
  OptNum minMonths, maxMonths;
};
struct VitalRow : AgeSpan {
  std::string label;
  std::optional<Pair> hr, rr;
};
struct BladeRow : AgeSpan {
  std::string text;
};
struct EquipRow : AgeSpan {
  std::string label, ng, foley, chest, iv;
};
struct LmaRow {
  std::string size;
  OptNum maxKg;
};
struct EttAgeRow : AgeSpan {
  std::string label, tube, blade;
};
struct EttLengthRow {
  std::string label, tube, lipTip, blade, suction, stylet;
};
struct TextSources {
  std::string text;
  Texts sources;
};
struct PatSide {
  std::string id, label;
  Texts abnormal;
};
struct PatCombo {
  Texts sides;
  std::string text;
  OptText card;
};

// A row of a dose section: a weight row of its own, or a reference to a card's weight row by label.
struct PedsRow {
  std::optional<WeightDose> own;
  std::string card, label;  // a reference
  OptText note;
};
struct PedsSection {
  std::string id, toc, title;
  OptText note;
  std::vector<PedsRow> rows;
};

struct PedsFile {
  OptText generated;
  Review review;
  struct {
    Texts sources;
    std::vector<VitalRow> rows;
    std::optional<TextSources> hypotension;
  } vitals;
  struct {
    Texts sources;
    OptText ett, depth, suction, cuffed;  // formula texts
    std::vector<LmaRow> lma;
    Texts lmaSources;
    std::vector<BladeRow> blade;
    Texts bladeSources;
    std::optional<TextSources> neonatal;
    struct AgeTable {
      std::string table;
      Texts sources;
      std::vector<EttAgeRow> rows;
    };
    struct LengthTable {
      std::string table;
      Texts sources;
      std::vector<EttLengthRow> rows;
    };
    std::optional<AgeTable> ettAge;
    std::optional<LengthTable> ettLength;
  } airway;
  struct {
    Texts sources, text;
  } energy;
  struct {
    Texts sources;
    std::vector<EquipRow> rows;
  } equipment;
  struct Gcs {
    Texts eye, verbal, verbalInfant, motor, motorInfant;
    std::string note;
    Texts sources;
  };
  std::optional<Gcs> gcs;
  struct Pat {
    std::vector<PatSide> sides;
    std::vector<PatCombo> combos;
    Texts sources;
  };
  std::optional<Pat> pat;
  std::vector<PedsSection> sections;
};
// None when the text is not a JSON object.
std::optional<PedsFile> readPedsFile(std::string_view text);

struct PabxRow {
  std::string drug, regimen;
  OptText label;
};
struct PabxSection {
  std::string id, toc, title, note;
  std::vector<PabxRow> rows;
};
struct PabxFile {
  OptText generated;
  Review review;
  std::vector<PabxSection> sections;
};
std::optional<PabxFile> readPabxFile(std::string_view text);

}  // namespace tivra
