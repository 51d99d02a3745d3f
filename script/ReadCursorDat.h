#pragma once
// "Cursors.dat": every mouse cursor of the game by name, with its texture and hot spot.
// The file holds blocks "#cursors" "{" entry ... "}", an entry being a name, a texture (words
// or quoted strings) and the hot spot's x and y (numbers); tokens outside the blocks are
// skipped. Names are kept lower-cased (A-Z only), so look-ups ignore their case.
#include <string>
#include <unordered_map>

#include "core/Singleton.h"

struct ST_CURSOR_INFO {
  std::string m_sTexture;  // as written in the file
  int m_nHotX = 0;         // pixels of the cursor texture
  int m_nHotY = 0;
};

class CReadCursorDat : public CSingleton<CReadCursorDat> {
 public:
  // Fills the map from "Cursors.dat"; a later entry of a name replaces an earlier one. A
  // missing file raises the missing-file notice and leaves the map as it is; a file that
  // ends inside a block throws CGameException naming the file and line.
  void Read();
  // The record of the name; a name not in the map gets an empty record there.
  ST_CURSOR_INFO& Find(const std::string& name);

  std::unordered_map<std::string, ST_CURSOR_INFO> m_Cursors;
};
