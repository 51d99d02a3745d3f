#pragma once
// Number arguments of the world map's Lua methods that place or size something: a value that
// is not finite (NaN, an infinity) would spread through positions, distances and particle
// counts, so it is refused with an error naming the method.
#include "script/TableGet.h"

// Argument i as a number (0 when it is not numeric, as the windows read numbers); throws
// "<method> - argument <i> is not a finite number" for NaN and the infinities.
float FiniteArgument(const nScript::TableGet& args, int i, const char* method);
