#include "screens/SpellIconPlaces.h"

#include <charconv>
#include <cmath>

#include "core/GameException.h"

namespace {

[[noreturn]] void Refuse(const std::string& fileName, const std::string& why) {
  THROW_GAME_EXCEPTION("Ошибка в файле - '" + fileName + "': " + why);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

std::array<float, SPELL_ICON_PLACES> ParseSpellIconPlaces(const char* text, std::size_t size,
                                                          const std::string& fileName) {
  std::array<float, SPELL_ICON_PLACES> places{};
  std::size_t count = 0;
  const char* p = text;
  const char* const end = text + size;
  while (true) {
    while (p < end && IsSpace(*p)) ++p;
    if (p == end) break;
    const char* wordEnd = p;
    while (wordEnd < end && !IsSpace(*wordEnd)) ++wordEnd;
    // from_chars takes no leading '+'; one plus before a digit or a point is a sign.
    const char* first = p;
    if (*first == '+' && wordEnd - first > 1 && first[1] != '-' && first[1] != '+') ++first;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(first, wordEnd, value, std::chars_format::fixed);
    if (error != std::errc() || stop != wordEnd || !std::isfinite(value) || std::fabs(value) > SPELL_ICON_PLACE_LIMIT) {
      // The word shown is cut short and its control characters dropped.
      std::string word;
      for (const char* c = p; c < wordEnd && word.size() < 32; ++c)
        if (static_cast<unsigned char>(*c) >= 32) word += *c;
      Refuse(fileName, "'" + word + "' is no place (a decimal number within +-16384)");
    }
    if (count == SPELL_ICON_PLACES) Refuse(fileName, "more than 104 numbers");
    places[count++] = static_cast<float>(value);
    p = wordEnd;
  }
  if (count != SPELL_ICON_PLACES) Refuse(fileName, std::to_string(count) + " numbers instead of 104");
  return places;
}
