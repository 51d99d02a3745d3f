#pragma once
// A mouse cursor picture by its name in "Cursors.dat": the texture of the record and the hot
// spot, the pixel of the picture that points (from its top-left corner). Reference counted
// (hold it with CRefPtr): the cursor, the scenes and the world level share pictures.
#include <string>

#include "render/Texture.h"

class CCursorTexture : public CTexture {
 public:
  // Looks the name up with CReadCursorDat::Find (its case ignored) and loads the texture.
  // A name that "Cursors.dat" does not hold, or a record with a negative hot spot, throws
  // CGameException naming the file and the cursor.
  explicit CCursorTexture(const std::string& cursorName);

  const std::string& GetCursorName() const { return m_sCursorName; }
  unsigned GetHotX() const { return m_nHotX; }
  unsigned GetHotY() const { return m_nHotY; }

 private:
  std::string m_sCursorName;
  unsigned m_nHotX = 0;
  unsigned m_nHotY = 0;
};
