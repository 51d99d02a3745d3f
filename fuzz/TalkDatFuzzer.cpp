// Fuzzes the reader of "Talks.dat" over bytes in memory, scanned as the file would be: the
// reading must end (a talk cut off by the end of the input, or malformed, ends it with
// CGameException), and every talk it keeps must be whole: at least one line, each spoken by
// the hero or the NPC, its text within the scanner's text buffer and its duration twice the
// text's length but at least 50.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GameException.h"
#include "core/KeywordScanner.h"
#include "script/ReadTalkDat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  KeywordScanMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "Talks.dat");
  CReadTalkDat reader;
  bool ended = true;
  try {
    reader.ReadTalks();
  } catch (const CGameException&) {
    ended = false;
  }
  // A reading that returned has consumed the whole input.
  if (ended && yylex() != TK_END) std::abort();
  if (reader.m_Talks.size() > size) std::abort();  // every talk takes input of its own
  for (const ST_TALK& talk : reader.m_Talks) {
    if (talk.m_Lines.empty()) std::abort();
    for (const ST_TALK_LINE& line : talk.m_Lines) {
      if (line.m_nSpeaker != ST_TALK_LINE::SPEAKER_HERO && line.m_nSpeaker != ST_TALK_LINE::SPEAKER_NPC) std::abort();
      if (line.m_sText.size() >= sizeof g_szKeywordText) std::abort();
      const int expected = static_cast<int>(line.m_sText.size()) * 2;
      if (line.m_nDuration != (expected < 50 ? 50 : expected)) std::abort();
    }
    if (talk.m_HeroHeader.m_sText.size() >= sizeof g_szKeywordText) std::abort();
    if (talk.m_NPCHeader.m_sFont.size() >= sizeof g_szKeywordText) std::abort();
  }
  return 0;
}
