// The calculation module: rounding grids, its own number texts, the patient predicates, the regimen
// rules and the dose line. Include the part you need directly, or this header for all of them.
#pragma once
#include "lib/calc/dose.h"
#include "lib/calc/labels.h"
#include "lib/calc/patient.h"
#include "lib/calc/regimen.h"
#include "lib/calc/round.h"
