#include "gui/CursorTexture.h"

#include "core/GameException.h"
#include "script/ReadCursorDat.h"

namespace {

// Cursor pictures are drawn pixel for pixel with their hot spot in pixels: never reduced.
constexpr int kFullSize = 1;

}  // namespace

CCursorTexture::CCursorTexture(const std::string& cursorName) : m_sCursorName(cursorName) {
  const ST_CURSOR_INFO& info = CReadCursorDat::Instance()->Find(cursorName);
  // Find adds an empty record for a name the file does not hold.
  if (info.m_sTexture.empty()) THROW_GAME_EXCEPTION("Cursors.dat: no cursor named \"" + cursorName + "\"");
  if (info.m_nHotX < 0 || info.m_nHotY < 0)
    THROW_GAME_EXCEPTION("Cursors.dat: the cursor \"" + cursorName + "\" has a negative hot spot");
  m_nHotX = static_cast<unsigned>(info.m_nHotX);
  m_nHotY = static_cast<unsigned>(info.m_nHotY);
  Load(info.m_sTexture, kFullSize);
}
