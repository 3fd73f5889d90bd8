// Vocabulary of the synthetic data set: ingredient names in English and Korean, brand stems, makers,
// dosage forms, conditions and label sentences, so that search and parsing work on realistic text.
#pragma once
#include <string>
#include <vector>

#include "rng.h"

namespace tivra::gen {

struct Ingredient {
  std::string en, ko, id;  // "amoxicillin", "아목시실린", "amoxicillin"
};

// A new ingredient name (English and Korean built from the same stems); id is lower-case letters.
Ingredient makeIngredient(Rng& rng);
// A salt of an ingredient: "amlodipine besylate" / "암로디핀베실산염".
Ingredient saltOf(Rng& rng, const Ingredient& base);

// A Korean brand stem of two or three syllables ("노바신").
std::string brandStem(Rng& rng);

const std::vector<std::string>& makers();

struct DoseForm {
  std::string word;   // "정", "캡슐", "주", "시럽" ...
  std::string desc;   // the label's appearance text
  bool oral, liquid, injection;
};
const std::vector<DoseForm>& doseForms();

const std::vector<std::string>& drugClasses();
const std::vector<std::string>& conditions();       // "급성 중이염", "두드러기" ...
const std::vector<std::string>& emergencies();      // "심정지", "아나필락시스" ...
const std::vector<std::string>& sentences();        // label-text sentences
const std::vector<std::string>& englishWords();     // for source titles

// A paragraph of n sentences from the sentence bank, with numbers filled in.
std::string paragraph(Rng& rng, int n);

}  // namespace tivra::gen
