#pragma once
// "Talks.dat": the conversations of the world map, in file order. The file holds talks
//   #talk <id> { <header> <header> <line> ... }
// header: "#hero" or "#npc", then a word whose first character is the colour flag, a word
// (the speaker's text), a number (the size) and a word (the font); a talk that gives no
// header of a speaker keeps the previous talk's. line: "#hero" or "#npc", then a word or
// quoted string. Tokens outside talks are skipped.
//
// A file that ends inside a talk, a talk without lines and a line that does not begin with
// "#hero" or "#npc" make the file malformed: CGameException naming the file and line (the
// talks read before stay). A missing file raises the missing-file notice and adds nothing.
#include <vector>

#include "core/Singleton.h"
#include "script/Talk.h"

class CReadTalkDat : public CSingleton<CReadTalkDat> {
 public:
  // Appends the talks of "Talks.dat".
  void Read();
  // Appends the talks of the scan in progress (KeywordScanFile or KeywordScanMemory has
  // started it), reading to its end.
  void ReadTalks();
  // Parses one talk into talk (the "#talk" token has been read); its lines are replaced,
  // its headers only when the talk gives them.
  void ReadTalk(ST_TALK& talk);

  std::vector<ST_TALK> m_Talks;
};
