// Interface layouts: every item of a scene, rectangles with and without their size, lists
// and blocks, scenes replaced by name, and files that end inside a scene.
#include "script/ReadInterfaceDat.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

// Sword has all four numbers of its rectangle and Shield only two. Other appears twice with
// different delays, and a third #delay stands outside any scene, where it must not count.
const char* const LAYOUT =
    "#scene Main { #background back.dds back2.dds\n"
    "  #unitwindow 10 20 #delay 5 #cursors #mask mask.bmp\n"
    "  #images Icons { Sword 1 2 3 4 Shield 5 6 }\n"
    "  #buttonsmask Buttons { OK ok.dds 300 1 2 3 4 Cancel c.dds 2 5 6 }\n"
    "  #buttonsalpha Alpha { Up up.dds 7 8 }\n"
    "  #text { Title 1 2 red \"The title\" 12 Arial }\n"
    "  #inscription { \"Gold:\" 1 2 y g 10 f 3 4 w v 11 f rest }\n"
    "  #places { P 1 2 c t 3 f 9 4 5 c u 6 f 10 word 7 8 c v 9 f }\n"
    "}\n"
    "#scene Other { #delay 1 } outside tokens #delay 7\n"
    "#scene Other { #delay 2 }\n";

class ReadInterfaceDatTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Env.WriteArchive(0, CArchiveFixture().Add("menu.dat", LAYOUT).Build());
    m_Env.Mount();
  }
  // gtest calls this before it destroys the fixture, so the reader goes while m_Env still exists.
  void TearDown() override { KillSingleton<CReadInterfaceDat>(); }

  CFileSystemEnv m_Env;
};

// Reads "broken.dat" holding the text, alone in an archive of its own.
void ReadText(const std::string& text) {
  // The environment is local and is torn down even when Read throws. The reader is a singleton and
  // outlives it, so one instance serves every call and the caller has to kill it.
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("broken.dat", text).Build());
  env.Mount();
  CSingleton<CReadInterfaceDat>::Instance()->Read("broken.dat");
}

}  // namespace

TEST_F(ReadInterfaceDatTest, ReadsEveryItemOfAScene) {
  CReadInterfaceDat* reader = CSingleton<CReadInterfaceDat>::Instance();
  reader->Read("menu.dat");
  ASSERT_EQ(reader->m_Scenes.size(), 2u);
  // The value is 2 because the second Other replaced the first with its delay of 1. The 7 between
  // the scenes was skipped.
  EXPECT_EQ(reader->m_Scenes.at("Other").m_fDelay, 2.0f);  // the later scene of the name

  const ST_INTERFACE_SCENE& s = reader->m_Scenes.at("Main");
  EXPECT_EQ(s.m_sName, "Main");
  EXPECT_EQ(s.m_sBackground + " " + s.m_sSecondBackground, "back.dds back2.dds");
  EXPECT_EQ(s.m_sMask, "mask.bmp");
  EXPECT_EQ(s.m_fDelay, 5.0f);
  // #unitwindow has two numbers before the next keyword, so the width and height stay 0 and #delay
  // is still read as an item of its own.
  EXPECT_EQ(std::vector<float>({s.m_fUnitX, s.m_fUnitY, s.m_fUnitW, s.m_fUnitH}), std::vector<float>({10, 20, 0, 0}));

  EXPECT_EQ(s.m_Images.m_sName, "Icons");
  ASSERT_EQ(s.m_Images.m_Entries.size(), 2u);
  const ST_IMAGE_RECT& shield = s.m_Images.m_Entries[1];
  // Here the closing brace ends the rectangle after 5 6, which again leaves the size at 0.
  EXPECT_EQ(std::vector<float>({shield.m_fX, shield.m_fY, shield.m_fW, shield.m_fH}), std::vector<float>({5, 6, 0, 0}));
  EXPECT_EQ(s.m_Images.m_Entries[0].m_fH, 4.0f);

  ASSERT_EQ(s.m_MaskButtons.m_Entries.size(), 2u);
  const ST_MASK_BUTTON& ok = s.m_MaskButtons.m_Entries[0];
  // Button names are stored in lower case, OK as ok, so code that looks a button up must use the
  // lower-case form. Scene and image list names keep their case.
  EXPECT_EQ(ok.m_sName + " " + ok.m_sSecondName, "ok ok.dds");
  EXPECT_EQ(ok.m_nId, 44);  // 300 kept in 8 bits
  // After the id come x, y, width and height, so 1 2 3 4 gives a width of 3.
  EXPECT_EQ(ok.m_fW, 3.0f);
  EXPECT_EQ(s.m_MaskButtons.m_Entries[1].m_sName, "cancel");
  ASSERT_EQ(s.m_AlphaButtons.m_Entries.size(), 1u);
  EXPECT_EQ(s.m_AlphaButtons.m_Entries[0].m_sName, "up");

  ASSERT_EQ(s.m_Texts.size(), 1u);
  const ST_TEXT_DESC& title = s.m_Texts[0].m_Text;
  // Only the first letter of the colour word is kept: red becomes 'r'.
  EXPECT_EQ(title.m_cColor, 'r');
  EXPECT_EQ(title.m_sText + "/" + title.m_sFont, "The title/Arial");
  EXPECT_EQ(title.m_fSize, 12.0f);

  ASSERT_EQ(s.m_Inscriptions.size(), 1u);
  EXPECT_EQ(s.m_Inscriptions[0].m_sName, "Gold:");
  // The key is derived from the name by lowering its case and dropping the colon: "Gold:" gives
  // "gold". The name itself stays as written.
  EXPECT_EQ(s.m_Inscriptions[0].m_sKey, "gold");
  // An inscription holds two text descriptions in a row, 1 2 y g 10 f and 3 4 w v 11 f, followed
  // by a closing word. The 3 is therefore the x of the second.
  EXPECT_EQ(s.m_Inscriptions[0].m_Second.m_fX, 3.0f);
  EXPECT_EQ(s.m_Inscriptions[0].m_sText, "rest");

  ASSERT_EQ(s.m_Places.size(), 1u);
  const ST_PLACE& place = s.m_Places[0];
  // A place is three descriptions with values between them: 1 2 c t 3 f, then 9, then 4 5 c u 6 f,
  // then 10 and word, then 7 8 c v 9 f. The two numbers 9 are different fields, the first value
  // here and the size of the third description below.
  EXPECT_EQ(place.m_fFirst, 9.0f);
  EXPECT_EQ(place.m_fSecond, 10.0f);
  EXPECT_EQ(place.m_sText, "word");
  EXPECT_EQ(place.m_Third.m_fSize, 9.0f);
}

TEST(ReadInterfaceDat, AFileEndingInsideASceneIsReported) {
  // The second column is the part of the message that varies: before a name has been read it can
  // only mention the block, afterwards it gives the scene's name.
  const struct {
    const char* text;
    const char* where;
  } truncated[] = {
      {"#scene", "блока #scene"},
      {"#scene Main", "сцены Main"},
      {"#scene Main { #delay", "сцены Main"},
      {"#scene Main { #unitwindow 1 2 3", "сцены Main"},
      {"#scene Main { #images I { a 1 2", "сцены Main"},
      {"#scene Main { #buttonsmask B { a b", "сцены Main"},
      {"#scene Main { #text { t 1 2 c", "сцены Main"},
      {"#scene Main { #places { p 1 2 c t 3 f 4", "сцены Main"},
      {"#scene Main { #inscription { \"open", "сцены Main"},
  };
  for (const auto& t : truncated) {
    const std::string error = GameExceptionText([&] { ReadText(t.text); });
    EXPECT_EQ(error.rfind(std::string("broken.dat, строка 1 - повреждён файл данных: файл кончается внутри ") + t.where, 0), 0u)
        << t.text << "\n" << error;
  }
  // Killed once after the loop, so each case also shows that a reader whose last Read threw can be
  // used again.
  KillSingleton<CReadInterfaceDat>();
}

TEST_F(ReadInterfaceDatTest, AMissingFileLeavesNoScenes) {
  CReadInterfaceDat* reader = CSingleton<CReadInterfaceDat>::Instance();
  // The first read fills the map, so the check at the end proves that Read drops the old scenes
  // even when the new file is missing.
  reader->Read("menu.dat");
  EXPECT_EQ(RecordMissingFiles([&] { reader->Read("absent.dat"); }), std::vector<std::string>{"absent.dat"});
  EXPECT_TRUE(reader->m_Scenes.empty());
}
