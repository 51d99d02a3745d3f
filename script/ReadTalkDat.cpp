#include "script/ReadTalkDat.h"

#include <algorithm>
#include <string>

#include "core/KeywordFile.h"
#include "core/KeywordScanner.h"
#include "core/TruncateToInt.h"

namespace {

constexpr int MIN_LINE_DURATION = 50;

// colour flag, text, size, font: the kinds of the tokens are not tested.
void ReadHeader(ST_TEXT_DESC& header, const char* where) {
  CKeywordFile::Inside(where);
  header.m_cColor = g_szKeywordText[0];
  CKeywordFile::Inside(where);
  header.m_sText = g_szKeywordText;
  CKeywordFile::Inside(where);
  header.m_fSize = g_fKeywordNumber;
  CKeywordFile::Inside(where);
  header.m_sFont = g_szKeywordText;
}

}  // namespace

void CReadTalkDat::Read() {
  const CKeywordFile file("Talks.dat");
  if (!file.IsOpen()) return;
  ReadTalks();
}

void CReadTalkDat::ReadTalks() {
  // One working talk serves the whole file, so that headers carry over to the next talk.
  ST_TALK talk;
  for (int token = yylex(); token != TK_END; token = yylex()) {
    if (token != TK_TALK) continue;
    ReadTalk(talk);
    m_Talks.push_back(talk);
  }
}

void CReadTalkDat::ReadTalk(ST_TALK& talk) {
  talk.m_Lines.clear();
  CKeywordFile::Inside("разговора #talk");
  talk.m_nId = TruncateToInt(g_fKeywordNumber);
  const std::string context = "разговора #talk " + std::to_string(talk.m_nId);
  const char* const where = context.c_str();
  CKeywordFile::Inside(where);  // "{", not tested

  for (int header = 0; header < 2; ++header) {
    const int token = CKeywordFile::Inside(where);
    if (token == TK_HERO) ReadHeader(talk.m_HeroHeader, where);
    if (token == TK_NPC) ReadHeader(talk.m_NPCHeader, where);
  }

  int token = CKeywordFile::Inside(where);
  if (token == TK_RBRACE) CKeywordFile::Fail("в разговоре #talk " + std::to_string(talk.m_nId) + " нет реплик");
  while (token != TK_RBRACE) {
    ST_TALK_LINE line;
    if (token == TK_HERO) {
      line.m_nSpeaker = ST_TALK_LINE::SPEAKER_HERO;
    } else if (token == TK_NPC) {
      line.m_nSpeaker = ST_TALK_LINE::SPEAKER_NPC;
    } else {
      CKeywordFile::Fail("реплика " + context + " не начинается с #hero или #npc");
    }
    CKeywordFile::Inside(where);
    line.m_sText = g_szKeywordText;
    line.m_nDuration = std::max(MIN_LINE_DURATION, 2 * static_cast<int>(line.m_sText.size()));
    talk.m_Lines.push_back(line);
    token = CKeywordFile::Inside(where);
  }
}
