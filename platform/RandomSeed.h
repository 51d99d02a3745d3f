#pragma once
// The seed of the game's random numbers (CrtSrand) at the start of the process: the time,
// unless RANDOM_SEED_VARIABLE holds a whole number, which is then the seed. A tool for tests
// and bug reports: the same seed, the same content and the same input give the same game.
#include <string>

inline constexpr const char* RANDOM_SEED_VARIABLE = "CORVANEX_RANDOM_SEED";

// Reads the variable's value: a decimal number of 0 .. 4294967295, digits only. False (and
// *seed untouched) for anything else.
bool ParseRandomSeed(const char* value, unsigned* seed);
// The line telling that the variable's value is not a seed (ending in a newline), the value
// shown as QuoteOutsideValue shows it; empty when the variable is unset or holds a seed.
std::string RandomSeedValueNotice(const char* value);
// Seeds the random numbers from the variable when it holds a seed and returns true; returns
// false otherwise, saying on standard error when the variable is set to something that is
// not a seed. Each call decides anew whether the process runs on a fixed seed.
bool SeedRandomFromEnvironment();
// Seeds the random numbers with a reading of the clock, as the game does again at points of
// its own (the music's track choice) - unless the last SeedRandomFromEnvironment took a seed
// from the variable: then the numbers go on as that seed gives them, so that the same seed
// still gives the same game whenever those points are reached.
void SeedRandomFromClock(unsigned clockReading);
