#include "platform/RandomSeed.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/CRuntime.h"
#include "platform/OutsideValue.h"

namespace {
// Whether the last look at the variable found a seed there.
std::atomic<bool> g_bSeedFixed{false};
}  // namespace

bool ParseRandomSeed(const char* value, unsigned* seed) {
  if (value == nullptr || seed == nullptr || *value == '\0') return false;
  std::uint64_t number = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    number = number * 10 + static_cast<std::uint64_t>(*p - '0');
    if (number > 0xFFFFFFFFu) return false;
  }
  *seed = static_cast<unsigned>(number);
  return true;
}

std::string RandomSeedValueNotice(const char* value) {
  unsigned seed = 0;
  if (value == nullptr || ParseRandomSeed(value, &seed)) return {};
  return std::string(RANDOM_SEED_VARIABLE) + "=" + QuoteOutsideValue(value) +
         " is not a seed (a whole number of 0 to 4294967295); the time seeds the game\n";
}

bool SeedRandomFromEnvironment() {
  g_bSeedFixed = false;
  const char* value = std::getenv(RANDOM_SEED_VARIABLE);
  if (value == nullptr) return false;
  unsigned seed = 0;
  if (!ParseRandomSeed(value, &seed)) {
    std::fputs(RandomSeedValueNotice(value).c_str(), stderr);
    return false;
  }
  CrtSrand(seed);
  g_bSeedFixed = true;
  return true;
}

void SeedRandomFromClock(unsigned clockReading) {
  if (!g_bSeedFixed) CrtSrand(clockReading);
}
