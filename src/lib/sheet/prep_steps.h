// Internal steps of the preparation-line engine, shared by its source files.
#pragma once
#include "lib/sheet/prep.h"

namespace tivra::prep_detail {

void addFlag(PrepLine& line, const char* flag);
// Applies the severity rule and the copy rule to a finished line.
void finish(PrepLine& line);
// The infusion and bolus computations; `w` is the patient's weight, `wd` the dosing weight.
void buildInfusion(PrepLine& line, const Row& row, OptNum w, const PrepOptions& opts);
void buildBolus(PrepLine& line, const Row& row, OptNum wd, const PrepOptions& opts);
// The product a line is computed with: the chosen one, else the first choice.
const SheetProduct* lineProduct(const PrepLine& line);

}  // namespace tivra::prep_detail
