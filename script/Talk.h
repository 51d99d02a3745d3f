#pragma once
// A conversation of "Talks.dat": its id, how the hero's and the NPC's lines are drawn
// (colour flag, speaker text, size and font; the position is left to the user) and its
// lines in order.
#include <vector>

#include "script/TalkLine.h"
#include "script/TextDesc.h"

struct ST_TALK {
  int m_nId = 0;
  ST_TEXT_DESC m_HeroHeader;
  ST_TEXT_DESC m_NPCHeader;
  std::vector<ST_TALK_LINE> m_Lines;
};
