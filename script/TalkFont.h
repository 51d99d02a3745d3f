#pragma once
// The Lua form of a talk's speaker header, as the world map's conversation list keeps it:
// {colour flag word, text, size, font}.
#include "script/TextDesc.h"

namespace lua {
class CLOTable;
}

struct ST_TALK_FONT {
  // colour flag = the first character of t[1] (0 when it is empty or no text), text = t[2],
  // size = t[3], font = t[4] (the unchecked getters by index: a missing text is empty, a
  // missing size 0). The position of desc is not changed. A t that holds no table throws
  // the value layer's error naming its path.
  static void Read(lua::CLOTable& t, ST_TEXT_DESC& desc);
};
