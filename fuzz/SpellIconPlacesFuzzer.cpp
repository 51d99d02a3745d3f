// Fuzzes the reader of the spell book's places ("SpellIconPos.dat"): any bytes either give
// exactly 104 finite places within +-16384 or raise CGameException naming the file; the
// places written back as text read back unchanged.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/GameException.h"
#include "screens/SpellIconPlaces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  std::array<float, SPELL_ICON_PLACES> places{};
  try {
    places = ParseSpellIconPlaces(reinterpret_cast<const char*>(data), size, "SpellIconPos.dat");
  } catch (const CGameException& e) {
    if (std::string(e.what()).find("SpellIconPos.dat") == std::string::npos) __builtin_trap();
    return 0;
  }
  std::string text;
  for (float place : places) {
    if (!std::isfinite(place) || std::fabs(place) > SPELL_ICON_PLACE_LIMIT) __builtin_trap();
    char number[64];
    std::snprintf(number, sizeof number, "%.9g ", static_cast<double>(place));
    text += number;
  }
  const std::array<float, SPELL_ICON_PLACES> again = ParseSpellIconPlaces(text.data(), text.size(), "again");
  if (again != places) __builtin_trap();
  return 0;
}
