/*
 * Turns the text of a root track into scaled points. NextNumber moves a cursor through the buffer
 * word by word, and ParseTrackText reads the count with it and then three numbers for each point.
 */
#include "mesh/TrackText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/GameException.h"

namespace {

// Reads the next number of the text; false at its end. A word that is not a number throws.
bool NextNumber(const char*& cursor, const char* end, double& value, const std::string& fileName) {
  while (cursor < end && (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n')) ++cursor;
  if (cursor >= end || *cursor == '\0') return false;
  // The word is copied because strtod needs a terminating zero, which the buffer need not have.
  std::string word;
  while (cursor < end && *cursor != '\0' && *cursor != ' ' && *cursor != '\t' && *cursor != '\r' &&
         *cursor != '\n') {
    word.push_back(*cursor++);
  }
  char* stop = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // reject a good number.
  errno = 0;
  value = std::strtod(word.c_str(), &stop);
  if (stop == word.c_str() || *stop != '\0' || errno == ERANGE || !std::isfinite(value)) {
    throw CGameException(fileName + " - не число: " + word, __FILE__, __LINE__);
  }
  return true;
}

}  // namespace

std::vector<D3DXVECTOR3> ParseTrackText(const char* text, std::size_t size, float scale,
                                        const std::string& fileName) {
  const char* cursor = text;
  const char* end = text + size;
  double count = 0;
  // Blank text is an empty track, not an error.
  if (!NextNumber(cursor, end, count, fileName)) return {};
  // Each point takes at least six characters of text ("0 0 0 "), which bounds the count.
  if (count < 0 || count != std::floor(count) || count > static_cast<double>(size)) {
    throw CGameException(fileName + " - неверное число точек", __FILE__, __LINE__);
  }
  std::vector<D3DXVECTOR3> points;
  points.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    double x = 0, z = 0, y = 0;
    if (!NextNumber(cursor, end, x, fileName) || !NextNumber(cursor, end, z, fileName) ||
        !NextNumber(cursor, end, y, fileName)) {
      throw CGameException(fileName + " - трек короче заявленного", __FILE__, __LINE__);
    }
    // With scale 0.5 the written point "2 4 6" has x 2, z 4 and y 6 and is stored as (1, 3, 2).
    points.emplace_back(static_cast<float>(x * scale), static_cast<float>(y * scale), static_cast<float>(z * scale));
  }
  return points;
}
