// "Talks.dat": talks in file order with their headers carried over, line durations, ids
// truncated and bounded, hostile files that end or go wrong inside a talk, a missing file,
// the demo content; and the Lua form of a speaker header.
#include "script/ReadTalkDat.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/KeywordScanner.h"
#include "core/RefPtr.h"
#include "script/LuaLayer.h"
#include "script/TalkFont.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

// "id [hero header] [npc header] speaker:text:duration ..." of each talk, one per line.
std::string DescribeInReadTalkDat(const std::vector<ST_TALK>& talks) {
  const auto header = [](const ST_TEXT_DESC& d) {
    return "[" + std::string(d.m_cColor != 0 ? 1 : 0, d.m_cColor) + " " + d.m_sText + " " +
           std::to_string(static_cast<int>(d.m_fSize)) + " " + d.m_sFont + "]";
  };
  std::string text;
  for (const ST_TALK& talk : talks) {
    text += std::to_string(talk.m_nId) + " " + header(talk.m_HeroHeader) + " " + header(talk.m_NPCHeader);
    for (const ST_TALK_LINE& line : talk.m_Lines) {
      text += " " + std::to_string(line.m_nSpeaker) + ":" + line.m_sText + ":" + std::to_string(line.m_nDuration);
    }
    text += "\n";
  }
  return text;
}

// The talks of the text, read as the scan of a file of that content.
std::vector<ST_TALK> ReadTextInReadTalkDat(const std::string& text) {
  KeywordScanMemory(text.data(), static_cast<int>(text.size()), "Talks.dat");
  CReadTalkDat reader;
  reader.ReadTalks();
  EXPECT_EQ(yylex(), TK_END);
  return reader.m_Talks;
}

const std::string kHeaders = "#hero w You 14 font #npc y Brenna 12 font ";

}  // namespace

TEST(ReadTalkDat, ReadsTalksInFileOrder) {
  const std::string thirty(30, 'x');
  struct Case {
    std::string text;
    std::string talks;
  };
  const Case cases[] = {
      // Two talks in order; the second gives only hero headers and keeps the first's NPC one.
      {"skipped 5 { } #npc #talk 1 { " + kHeaders + "#npc \"Halt, you!\" #hero Hi }\n"
       "#talk 2 { #hero b Hero 10 f2 #hero c Me 11 f3 #hero \"" + thirty + "\" }",
       "1 [w You 14 font] [y Brenna 12 font] 1:Halt, you!:50 0:Hi:50\n"
       "2 [c Me 11 f3] [y Brenna 12 font] 0:" + thirty + ":60\n"},
      // 10 characters last 50, 30 last 60; the id is truncated toward zero.
      {"#talk 4.7 { " + kHeaders + "#hero \"ten chars!\" }", "4 [w You 14 font] [y Brenna 12 font] 0:ten chars!:50\n"},
      {"#talk -3.9 { " + kHeaders + "#npc \"" + thirty + "\" #npc x }",
       "-3 [w You 14 font] [y Brenna 12 font] 1:" + thirty + ":60 1:x:50\n"},
      // Ids beyond the int range take its ends.
      {"#talk 99999999999999999999999999 { " + kHeaders + "#npc a }",
       std::to_string(INT_MAX) + " [w You 14 font] [y Brenna 12 font] 1:a:50\n"},
      {"#talk -99999999999999999999999999 { " + kHeaders + "#npc a }",
       std::to_string(INT_MIN) + " [w You 14 font] [y Brenna 12 font] 1:a:50\n"},
      // A header of another kind is dropped; keywords in any case.
      {"#TALK 5 { junk #Npc y Brenna 12 font #HERO \"a b\" }", "5 [  0 ] [y Brenna 12 font] 0:a b:50\n"},
      // A text longer than the scanner keeps is cut to 4095 bytes.
      {"#talk 6 { " + kHeaders + "#hero " + std::string(5000, 'w') + " }",
       "6 [w You 14 font] [y Brenna 12 font] 0:" + std::string(4095, 'w') + ":8190\n"},
      {"no talks here { #hero a b 1 c }", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeInReadTalkDat(ReadTextInReadTalkDat(c.text)), c.talks) << c.text;
}

TEST(ReadTalkDat, AMalformedTalkEndsTheReadingWithTheFileAndLine) {
  struct Case {
    std::string text;
    std::string what;
  };
  const std::string open = "#talk 1 { " + kHeaders;
  const std::string ends = "файл кончается внутри разговора #talk";
  const Case cases[] = {
      {"#talk", ends},
      {"#talk 1", ends + " 1"},
      {"#talk 1 {", ends + " 1"},
      {"#talk 1 { #hero", ends + " 1"},
      {"#talk 1 { #hero w You 14", ends + " 1"},
      {"#talk 1 { #hero w You 14 font #npc y", ends + " 1"},
      {open, ends + " 1"},
      {open + "#hero", ends + " 1"},
      {open + "#hero \"unclosed", ends + " 1"},
      {open + "#hero a", ends + " 1"},
      {open + "#hero a /* }", ends + " 1"},
      {open + "}", "в разговоре #talk 1 нет реплик"},
      {open + "Hello }", "реплика разговора #talk 1 не начинается с #hero или #npc"},
      {open + "#hero a 5 }", "реплика разговора #talk 1 не начинается с #hero или #npc"},
      {open + "#npc a #talk 2 { }", "реплика разговора #talk 1 не начинается с #hero или #npc"},
  };
  for (const Case& c : cases) {
    const std::string text = "#talk 0 { " + kHeaders + "#npc first }\n" + c.text;
    KeywordScanMemory(text.data(), static_cast<int>(text.size()), "Talks.dat");
    CReadTalkDat reader;
    const std::string error = GameExceptionText([&] { reader.ReadTalks(); });
    EXPECT_EQ(error.substr(0, error.find('\n')), "Talks.dat, строка 2 - повреждён файл данных: " + c.what) << c.text;
    // The talks before the bad one stay.
    ASSERT_EQ(reader.m_Talks.size(), 1u) << c.text;
    EXPECT_EQ(reader.m_Talks[0].m_Lines.size(), 1u);
  }
  // The last scan stopped inside its text, which goes now: leave the scanner on nothing.
  KeywordScanMemory("", 0);
}

TEST(ReadTalkDat, ReadsTheFileOfTheArchives) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("talks.dat", "#talk 1 { " + kHeaders + "#npc hello }").Build());
  env.Mount();
  CReadTalkDat* reader = CSingleton<CReadTalkDat>::Instance();
  reader->Read();
  EXPECT_EQ(DescribeInReadTalkDat(reader->m_Talks), "1 [w You 14 font] [y Brenna 12 font] 1:hello:50\n");
  EXPECT_FALSE(g_KeywordFile.IsOpen());
  KillSingleton<CReadTalkDat>();
}

TEST(ReadTalkDat, AMissingFileAddsNothing) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("other.dat", "#talk 1 { #hero a b 1 c #npc d e 2 f #hero x }").Build());
  env.Mount();
  CReadTalkDat* reader = CSingleton<CReadTalkDat>::Instance();
  EXPECT_EQ(RecordMissingFiles([&] { reader->Read(); }), std::vector<std::string>{"Talks.dat"});
  EXPECT_TRUE(reader->m_Talks.empty());
  EXPECT_FALSE(g_KeywordFile.IsOpen());
  KillSingleton<CReadTalkDat>();
}

TEST(ReadTalkDat, TheDemoTalksRead) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("talks.dat", ContentFile("Talks.dat")).Build());
  env.Mount();
  CReadTalkDat* reader = CSingleton<CReadTalkDat>::Instance();
  reader->Read();
  ASSERT_GE(reader->m_Talks.size(), 2u);
  for (const ST_TALK& talk : reader->m_Talks) {
    EXPECT_FALSE(talk.m_Lines.empty()) << talk.m_nId;
    EXPECT_FALSE(talk.m_HeroHeader.m_sText.empty()) << talk.m_nId;
    EXPECT_FALSE(talk.m_NPCHeader.m_sText.empty()) << talk.m_nId;
    EXPECT_EQ(talk.m_NPCHeader.m_sFont, "fCenturyGothic") << talk.m_nId;
  }
  KillSingleton<CReadTalkDat>();
}

TEST(TalkFont, ReadsTheLuaFormOfAHeader) {
  CScriptEnv env;
  env.Run("Fonts = { {'yellow', 'Captain Brenna', 14.5, 'fCenturyGothic'}, {}, 'not a table',"
          "          {{}, 7, 'big', false} }");
  CSingleton<lua::CLua>::Instance();
  {
    const CRefPtr<lua::CLOTable> fonts = lua::GetGlobalTable()->GetTable("Fonts");
    struct Case {
      float index;
      std::string read;
    };
    const Case cases[] = {
        {1.0f, "y|Captain Brenna|14.5|fCenturyGothic"},
        {2.0f, "||0|"},
        {4.0f, "|7|0|"},
    };
    for (const Case& c : cases) {
      ST_TEXT_DESC desc;
      desc.m_fX = 3.0f;
      desc.m_fY = 4.0f;
      const CRefPtr<lua::CLOTable> t = fonts->GetTable(c.index);
      ST_TALK_FONT::Read(*t, desc);
      std::ostringstream read;
      read << std::string(desc.m_cColor != 0 ? 1 : 0, desc.m_cColor) << "|" << desc.m_sText << "|" << desc.m_fSize
           << "|" << desc.m_sFont;
      EXPECT_EQ(read.str(), c.read) << c.index;
      EXPECT_EQ(desc.m_fX + desc.m_fY, 7.0f);  // the position stays
    }
    // A value that is no table is reported by its path.
    const CRefPtr<lua::CLOTable> notTable = fonts->GetTable(3.0f);
    ST_TEXT_DESC desc;
    const std::string error = GameExceptionText([&] { ST_TALK_FONT::Read(*notTable, desc); });
    EXPECT_EQ(error.substr(0, error.find('\n')), "GLOBAL.Fonts[3.0000] - не таблица.");
  }
  KillSingleton<lua::CLua>();
}
