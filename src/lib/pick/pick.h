// Product selection: names and forms, practical counts and the choice of the product to give.
// Include the part you need directly, or this header for all of them.
#pragma once
#include "lib/pick/choose.h"
#include "lib/pick/counts.h"
#include "lib/pick/forms.h"
#include "lib/pick/names.h"
