#pragma once
// One line of a conversation: who says it, what, and for how long.
#include <string>

struct ST_TALK_LINE {
  enum E_SPEAKER { SPEAKER_HERO = 0, SPEAKER_NPC = 1 };

  int m_nSpeaker = SPEAKER_HERO;
  std::string m_sText;
  int m_nDuration = 0;  // twice the text's length in bytes, at least 50
};
