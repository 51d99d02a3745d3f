/*
 * Turns the text of a continent description into checked settings, or into one error message.
 * ParseFile screens the file and hands its text to Parse, which strips comments, splits each line
 * into a key and words, and lets ParseLine check and store them. Parse itself keeps track of the
 * keys seen, to refuse repeats and to find required ones that are absent. Rules that tie two
 * settings together are checked last, because the lines may come in any order.
 */
#include "tools/terrain/ContinentDescription.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

// Bounds of every length, height and position in metres: the height map's 5-metre grid
// over the side must stay a few hundred thousand samples.
constexpr float kMaxCoordinate = 100000.0f;
constexpr float kMinSide = 200.0f;
constexpr float kMaxSide = 4000.0f;
constexpr float kMaxHeight = 500.0f;
constexpr std::size_t kMaxName = 64;

// Accepts a word only if strtod consumes all of it, so "12x" fails. errno has to be cleared first,
// since strtod sets it on a range error but does not reset it. The isfinite test is needed for
// "nan", which would slip through the magnitude comparison. value is written only on success.
bool ToFloat(const std::string& word, float& value) {
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(word.c_str(), &end);
  if (word.empty() || end != word.c_str() + word.size() || errno != 0 || !std::isfinite(parsed) ||
      std::fabs(parsed) > kMaxCoordinate)
    return false;
  value = static_cast<float>(parsed);
  return true;
}

// Neither dots nor slashes pass, so the name can carry no extension or folder of its own. The
// ranges are spelled out so that the result does not depend on the locale.
bool IsFileName(const std::string& name) {
  if (name.empty() || name.size() > kMaxName) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

// Returns an empty string on success, otherwise the reason, to which Parse adds the line number. A
// new key that may occur more than once must also be entered in Parse's repeatable test.
std::string CContinentDescription::ParseLine(const std::string& key, const std::vector<std::string>& words) {
  const auto numbers = [&words](std::size_t count, float* out) -> std::string {
    if (words.size() != count) return "expects " + std::to_string(count) + " values";
    for (std::size_t i = 0; i < count; ++i)
      if (!ToFloat(words[i], out[i])) return "'" + words[i] + "' is not a number in range";
    return "";
  };
  const auto inRange = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
  // Six is the largest count asked of numbers, by "valley"; a key with more values needs a larger
  // array.
  float v[6];
  std::string problem;
  if (key == "name") {
    if (words.size() != 1 || !IsFileName(words[0])) return "the name must be one plain file name (A-Z a-z 0-9 _)";
    m_sName = words[0];
  } else if (key == "seed") {
    if (!(problem = numbers(1, v)).empty()) return problem;
    if (!inRange(v[0], 0, 4294967295.0f) || v[0] != std::floor(v[0])) return "the seed is a whole number >= 0";
    m_nSeed = static_cast<std::uint32_t>(v[0]);
  } else if (key == "extent") {
    if (!(problem = numbers(3, v)).empty()) return problem;
    // A side of 2000 passes, while 2003 leaves a remainder of 3 and is refused.
    if (!inRange(v[2], kMinSide, kMaxSide) || std::fmod(v[2], 5.0f) != 0.0f || v[0] != std::floor(v[0]) ||
        v[1] != std::floor(v[1]))
      return "the origin is whole metres and the side a multiple of 5 in 200..4000";
    m_fX0 = v[0], m_fZ0 = v[1], m_fSide = v[2];
  } else if (key == "ground") {
    if (!(problem = numbers(2, v)).empty()) return problem;
    if (!inRange(v[0], 1, kMaxHeight) || !inRange(v[1], 0, 50)) return "ground height 1..500, roughness 0..50";
    m_fGroundHeight = v[0], m_fRoughness = v[1];
  } else if (key == "coast") {
    if (!(problem = numbers(3, v)).empty()) return problem;
    if (!inRange(v[0], 0, kMaxSide) || !inRange(v[1], 1, kMaxHeight) || !inRange(v[2], 1, kMaxSide))
      return "coast offset 0..4000, sea depth 1..500, shore width 1..4000";
    m_fCoastOffset = v[0], m_fSeaDepth = v[1], m_fShoreWidth = v[2];
  } else if (key == "bank") {
    if (!(problem = numbers(2, v)).empty()) return problem;
    if (!inRange(v[0], 0, kMaxHeight) || !inRange(v[1], 0.01f, 100)) return "bank depth 0..500, drop 0.01..100";
    m_fBankDepth = v[0], m_fBankDrop = v[1];
  } else if (key == "floor") {
    if (!(problem = numbers(1, v)).empty()) return problem;
    if (!inRange(v[0], 0.1f, kMaxHeight)) return "floor depth 0.1..500";
    m_fFloorDepth = v[0];
  } else if (key == "hill" || key == "lake") {
    if (!(problem = numbers(4, v)).empty()) return problem;
    if (!inRange(v[2], 1, kMaxSide) || !inRange(v[3], 0, kMaxHeight)) return "radius 1..4000, height 0..500";
    std::vector<ST_HILL>& list = key == "hill" ? m_Hills : m_Lakes;
    // The count is tested before adding, so the 16th hill is stored and the 17th refused.
    if (static_cast<int>(list.size()) >= (key == "hill" ? MAX_HILLS : MAX_LAKES)) return "too many " + key + "s";
    list.push_back({v[0], v[1], v[2], v[3]});
  } else if (key == "clearing") {
    if (!(problem = numbers(3, v)).empty()) return problem;
    if (!inRange(v[2], 1, kMaxSide)) return "radius 1..4000";
    if (static_cast<int>(m_Clearings.size()) >= MAX_CLEARINGS) return "too many clearings";
    m_Clearings.push_back({v[0], v[1], v[2], 0.0f});
  } else if (key == "valley") {
    if (!(problem = numbers(6, v)).empty()) return problem;
    if (!inRange(v[4], 1, kMaxSide) || !inRange(v[5], 0, kMaxHeight)) return "width 1..4000, depth 0..500";
    if (static_cast<int>(m_Valleys.size()) >= MAX_VALLEYS) return "too many valleys";
    m_Valleys.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
  } else if (key == "mesh" || key == "reflection") {
    if (!(problem = numbers(1, v)).empty()) return problem;
    // The whole-number test comes before the cast, which would otherwise turn 30.5 into an
    // acceptable 30.
    if (!inRange(v[0], MIN_MESH, MAX_MESH) || v[0] != std::floor(v[0]) || static_cast<int>(v[0]) % 2 != 0)
      return "quads per side: an even number in 16..90";
    (key == "mesh" ? m_nMesh : m_nReflectionMesh) = static_cast<int>(v[0]);
  } else if (key == "radii" || key == "koeff") {
    if (words.empty() || words.size() > 8) return "expects 1 to 8 values";
    std::vector<float>& list = key == "radii" ? m_Radii : m_Koeff;
    list.clear();
    for (const std::string& word : words) {
      float value = 0;
      if (!ToFloat(word, value)) return "'" + word + "' is not a number in range";
      // Each radius is compared with the one stored before it: 60 140 260 passes, 60 60 fails.
      // Parse relies on this order when it takes the last radius as the largest.
      if (key == "radii" && (!(value > 0.0f) || (!list.empty() && !(value > list.back()))))
        return "radii must be positive and increasing";
      if (key == "koeff" && !inRange(value, -100, 100)) return "factors lie in -100..100";
      list.push_back(value);
    }
  } else {
    return "unknown key '" + key + "'";
  }
  return "";
}

// The object is reset first, so nothing from an earlier description survives. On failure it keeps
// the settings read up to the bad line, so its fields are only meaningful after true.
bool CContinentDescription::Parse(const std::string& text, std::string& error) {
  *this = CContinentDescription();
  if (text.find('\0') != std::string::npos) {
    error = "the description is not text";
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  std::set<std::string> seen;
  // Blank and comment lines are counted too, so the reported number matches a text editor's.
  for (int number = 1; std::getline(lines, line); ++number) {
    // Without a '#', find returns npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream in(line);
    std::string key;
    if (!(in >> key)) continue;
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    const bool repeatable = key == "hill" || key == "lake" || key == "valley" || key == "clearing";
    // A repeated single-use key is refused without reaching ParseLine. Repeatable keys are not
    // entered in seen; their number is limited in ParseLine instead.
    std::string problem = !repeatable && !seen.insert(key).second ? "'" + key + "' given twice" : ParseLine(key, words);
    if (!problem.empty()) {
      error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
  }
  // "bank" and "floor" are left out because they are optional and fall back to the defaults in the
  // class.
  for (const char* key : {"name", "seed", "extent", "ground", "coast", "mesh", "reflection", "radii", "koeff"})
    if (!seen.count(key)) {
      error = std::string("missing '") + key + "'";
      return false;
    }
  if (m_fCoastOffset >= m_fSide) {
    error = "the coast lies outside the extent";
    return false;
  }
  // back() needs a non-empty list, which holds here: "radii" is required, and ParseLine refuses it
  // without values.
  if (m_Radii.back() > m_fSide) {
    error = "the largest radius exceeds the side";
    return false;
  }
  return true;
}

// The rim counts as outside: with a clearing at 100 200 of radius 50, the point 130 240 is exactly
// 50 away and not in it.
bool CContinentDescription::InClearing(float x, float z) const {
  for (const ST_HILL& clearing : m_Clearings)
    if (std::hypot(x - clearing.m_fX, z - clearing.m_fZ) < clearing.m_fRadius) return true;
  return false;
}

bool CContinentDescription::ParseFile(const std::string& path, std::string& error) {
  // A description is a few hundred bytes; anything far larger is not one.
  constexpr std::uintmax_t kMaxDescription = 64 * 1024;
  std::error_code code;
  // If the size cannot be read, file_size returns the largest possible value, so that case is
  // refused by the same comparison.
  if (!std::filesystem::is_regular_file(path, code) || std::filesystem::file_size(path, code) > kMaxDescription) {
    error = "not a description file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Stream buffer iterators set no end-of-file flag on the stream, so a file read to its end
  // passes here, while one that could not be opened does not.
  if (!in) {
    error = "cannot read it";
    return false;
  }
  return Parse(text, error);
}
