#include "world/HeroPosFile.h"

#include <charconv>
#include <cmath>
#include <fstream>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool CHeroPosFile::Parse(const std::string& text) {
  double values[6] = {};
  const char* p = text.data();
  const char* const end = p + text.size();
  for (double& value : values) {
    while (p != end && IsBlank(*p)) ++p;
    // from_chars knows no leading '+' and ignores the locale.
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc() || !std::isfinite(value)) return false;
    if (next != end && !IsBlank(*next)) return false;  // "1.5x", "1,5"
    p = next;
  }
  while (p != end && IsBlank(*p)) ++p;
  if (p != end) return false;
  for (const double value : values)
    if (std::fabs(value) > 3.0e38) return false;  // beyond a float
  const double face = values[3];
  if (face < 0.0 || face > 65535.0 || face != std::floor(face)) return false;

  m_fHeroX = static_cast<float>(values[0]);
  m_fHeroZ = static_cast<float>(values[1]);
  m_fHeroYaw = static_cast<float>(values[2]);
  m_nFace = static_cast<std::uint16_t>(face);
  m_fCameraPitch = static_cast<float>(values[4]);
  m_fCameraYaw = static_cast<float>(values[5]);
  return true;
}

bool CHeroPosFile::Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string text;
  char buffer[MAX_SIZE + 1];
  file.read(buffer, sizeof buffer);
  const std::streamsize got = file.gcount();
  if (got > static_cast<std::streamsize>(MAX_SIZE)) return false;
  text.assign(buffer, static_cast<std::size_t>(got));
  return Parse(text);
}
