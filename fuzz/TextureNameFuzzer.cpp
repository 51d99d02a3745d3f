// Fuzzes the texture name rules: a frame-set name that does not follow its pattern must end
// in CGameException; every other name gives its files, a frame set 1 to
// MAX_TEXTURE_FRAMES of them with a finite frame time of at least MIN_TEXTURE_FRAME_MS
// (shorter ones would keep the update loop stepping for ever).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GameException.h"
#include "render/TextureName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  ST_TEXTURE_NAME parsed;
  try {
    parsed = ParseTextureName(name);
  } catch (const CGameException&) {
    return 0;
  }
  if (parsed.m_Files.empty() || parsed.m_sName.size() != name.size()) std::abort();
  switch (parsed.m_eKind) {
    case TK_FRAMES:
      if (parsed.m_Files.size() > static_cast<std::size_t>(MAX_TEXTURE_FRAMES) ||
          !(parsed.m_fFrameMs >= MIN_TEXTURE_FRAME_MS) || !std::isfinite(parsed.m_fFrameMs))
        std::abort();
      break;
    case TK_VIDEO:
      if (parsed.m_Files.size() != 1 || !TextureNameEndsWith(parsed.m_Files[0], ".bik")) std::abort();
      break;
    case TK_IMAGE: {
      const std::string& file = parsed.m_Files.at(0);
      if (parsed.m_Files.size() != 1 || file.size() < 4 || file[file.size() - 4] != '.') std::abort();
      break;
    }
  }
  return 0;
}
