#include "render/TextureName.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/AnsiLower.h"
#include "core/GameException.h"
#include "core/UpdateObject.h"

namespace {

bool HasExtension(const std::string& s) { return s.size() >= 4 && s[s.size() - 4] == '.'; }

[[noreturn]] void ThrowBadFrameSet(const std::string& name, const char* why) {
  THROW_GAME_EXCEPTION("Bad frame set texture name '" + name + "': " + why);
}

// "a_<count>_<speed>_<base>": the fields as sscanf("a_%d_%f_%s") reads them, with the base
// ending at the first blank.
void ParseFrameSet(const std::string& name, ST_TEXTURE_NAME& out) {
  const char* p = name.c_str() + 2;
  char* end = nullptr;
  errno = 0;
  const long count = std::strtol(p, &end, 10);
  if (end == p || *end != '_') ThrowBadFrameSet(name, "no frame count");
  if (errno != 0 || count < 1 || count > MAX_TEXTURE_FRAMES) ThrowBadFrameSet(name, "frame count out of range");
  p = end + 1;
  const float speed = std::strtof(p, &end);
  if (end == p || *end != '_') ThrowBadFrameSet(name, "no speed");
  if (!(speed > 0.0f) || !std::isfinite(speed)) ThrowBadFrameSet(name, "speed must be positive");
  // A huge speed would give a frame time the update loop cannot step through; a tiny one
  // an endless frame.
  const float frameMs = 33.333332f / speed;
  if (!(frameMs >= MIN_TEXTURE_FRAME_MS) || !std::isfinite(frameMs))
    ThrowBadFrameSet(name, "speed out of range (at most 1000 frames per second)");
  p = end + 1;
  std::string base;
  while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) base += *p++;
  if (base.empty()) ThrowBadFrameSet(name, "no file name");

  std::string stem = base, extension = ".dds";
  if (base.size() > 3 && HasExtension(base)) {
    stem = base.substr(0, base.size() - 4);
    extension = base.substr(base.size() - 4);
  }
  out.m_eKind = TK_FRAMES;
  out.m_fFrameMs = frameMs;
  for (long i = 0; i < count; ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "%03ld", i);
    out.m_Files.push_back(stem + number + extension);
  }
}

}  // namespace

bool TextureNameEndsWith(const std::string& name, const char* tail) {
  const std::string t(tail);
  return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
}

ST_TEXTURE_NAME ParseTextureName(const std::string& name) {
  ST_TEXTURE_NAME out;
  out.m_sName = name;
  AnsiLowerInPlace(out.m_sName);
  const std::string& lower = out.m_sName;
  if (lower.compare(0, 2, "a_") == 0) {
    ParseFrameSet(lower, out);
  } else if (TextureNameEndsWith(lower, ".bik")) {
    out.m_eKind = TK_VIDEO;
    out.m_Files.push_back(lower);
  } else {
    // A file on disk by its absolute path (a saved game's picture) is opened as written: the
    // disk tells letter cases apart, the archives do not.
    const std::string& file = name.empty() || name[0] != '/' ? lower : name;
    out.m_Files.push_back(HasExtension(file) ? file : file + ".dds");
  }
  return out;
}
