// The calculation module: rounding grids and its own number texts (and, beside them, the dose core).
// Include the part you need directly, or this header for all of them.
#pragma once
#include "lib/calc/labels.h"
#include "lib/calc/round.h"
