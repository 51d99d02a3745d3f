// Keyword text files on the disk: the comment remover's text, line and block value sets,
// numbers, the cache of ten files, and a table of damaged and hostile files.
#include "script/DatFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/GameException.h"
#include "script/DelCom.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/support/TempDir.h"

namespace {

// A working directory of its own (the files are read relative to it) and a fresh reader.
class DatFileTest : public ::testing::Test {
 protected:
  DatFileTest() : m_Cwd(m_Dir.Path()) {}
  ~DatFileTest() override { KillSingleton<CDatFile>(); }

  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }

  static CDatFile& Reader() { return *CSingleton<CDatFile>::Instance(); }

  // The value sets of a request as text: "[words numbers]" per set.
  static std::string Request(const std::string& file, const std::string& keyword, int group) {
    ST_DAT_VALUE_SET* sets = nullptr;
    int count = -1;
    EXPECT_TRUE(Reader().ReadKeywords(file, keyword, &sets, &count, group));
    std::string text;
    for (int i = 0; i < count; ++i) {
      std::string set;
      for (const std::string& word : sets[i].m_Words) set += (set.empty() ? "" : " ") + word;
      for (float number : sets[i].m_Numbers) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", number);
        set += (set.empty() ? "" : " ") + std::string(buffer);
      }
      text += "[" + set + "]";
    }
    return text;
  }

  // The text of the exception a request raises.
  static std::string Failure(const std::string& file, const std::string& keyword, int group) {
    return GameExceptionText([&] { Request(file, keyword, group); });
  }

  static std::string Source(int line) { return "\n---in file - 'DatFile'\n---line = " + std::to_string(line); }

 private:
  TempDir m_Dir;
  ScopedCwd m_Cwd;
};

}  // namespace

TEST_F(DatFileTest, CommentRemoverFoldsBlanksAndLineBreaks) {
  const struct {
    const char* name;
    std::string file;
    std::string text;
  } cases[] = {
      {"separators", "A  B\t,C;D\n", std::string("a b c d\n") + '\0'},
      {"empty lines and blanks before breaks", "a \n\n \n\tb", std::string("a\nb\n") + '\0'},
      {"line comment", "a // Note\nb", std::string("a\nb\n") + '\0'},
      {"block comment", "a/* x\n y */b", std::string("a b\n") + '\0'},
      {"stars before the end", "a/** x **/b", std::string("a b\n") + '\0'},
      {"lone slash", "a/b /c", std::string("a/b /c\n") + '\0'},
      {"empty file", "", std::string("\n") + '\0'},
      {"CR LF", "A\r\nb\r\n", std::string("a\nb\n") + '\0'},
      {"lone CR", "a\rb", std::string("a\rb\n") + '\0'},
      {"trailing blank", "x ", std::string("x\n") + '\0'},
      {"zero byte ends the text", std::string("a\0b", 3), std::string("a\n") + '\0'},
      {"bytes above 127", "\xC4Z\xE9", std::string("\xC4z\xE9\n") + '\0'},
  };
  for (const auto& c : cases) {
    Write("t.cfg", c.file);
    EXPECT_EQ(CDelCom().Load("t.cfg"), c.text) << c.name;
  }
}

// A load that failed after a blank must not leave that blank's flag for the next file:
// its first blank would be dropped, and its first line break would replace a character
// of an empty text.
TEST_F(DatFileTest, FailedLoadLeavesNothingForTheNext) {
  Write("bad.cfg", "a /* open");
  Write("blank.cfg", " x\n");
  Write("break.cfg", "\nx\n");
  for (const char* next : {"blank.cfg", "break.cfg"}) {
    EXPECT_EQ(GameExceptionText([] { CDelCom().Load("bad.cfg"); }), "Comment(/**/) is not ended" + Source(104));
    EXPECT_EQ(CDelCom().Load(next), std::string(next[1] == 'l' ? " x\n" : "\nx\n") + '\0') << next;
  }
}

TEST_F(DatFileTest, ReadsCameraKeysOnOneLine) {
  Write("input.cfg", "#CameraForward W // forward\n#cameraback S\n");
  EXPECT_EQ(Request("input.cfg", "cameraforward", 1), "[w]");
  EXPECT_EQ(Request("input.cfg", "CAMERABACK", 1), "[s]");
  Write("keys.cfg", "// the camera keys\n#CameraForward W\n");
  EXPECT_EQ(Request("keys.cfg", "CameraForward", 1), "[w]");
  // Only "#" + the whole keyword counts; comments are not searched.
  Write("near.cfg", "/* #cameraup a */ cameraup b #cameraupx c #cameraup d\n");
  EXPECT_EQ(Request("near.cfg", "cameraup", 1), "[d]");
}

TEST_F(DatFileTest, ReadsValueSetsInBlocksAndLines) {
  const struct {
    const char* file;
    const char* keyword;
    int group;
    const char* sets;
  } cases[] = {
      {"#resolution { 800 600 1024 768 }", "resolution", 0, "[800 600][1024 768]"},
      {"#resolution {\n 800, 600; // first\n\t1024 768 /* second */\n}", "resolution", 0, "[800 600][1024 768]"},
      {"#resolution { }", "resolution", 0, ""},
      {"#resolution 800 600\n#fullscreen 1\n", "resolution", 0, "[800 600]"},
      {"#resolution 800 600\n#fullscreen 1\n", "fullscreen", 0, "[1]"},
      {"#resolution 800 600 1024 768\n7 7\n", "resolution", 0, "[800 600][1024 768]"},
      // A set begun on one line is finished on the next, then reading stops.
      {"#resolution 800\n600 1024 768\n", "resolution", 0, "[800 600]"},
      {"#resolution 800 600   \n#fullscreen 1", "resolution", 0, "[800 600]"},
      {"#resolution 800 600\r\n#fullscreen 1\r\n", "resolution", 0, "[800 600]"},
      {"#texturequality -.5\n#fullscreen +2.", "texturequality", 0, "[-0.5]"},
      {"#texturequality -.5\n#fullscreen +2.", "fullscreen", 0, "[2]"},
      {"#fullscreen {\n1 2\t3 }", "fullscreen", 0, "[1][2][3]"},
      {"#gamepause }\n x", "gamepause", 1, "[}]"},
      {"#cameradown a b\n", "cameradown", 1, "[a][b]"},
  };
  for (const auto& c : cases) {
    KillSingleton<CDatFile>();  // the same file name with another text
    Write("f.cfg", c.file);
    EXPECT_EQ(Request("f.cfg", c.keyword, c.group), c.sets) << c.file;
  }
}

TEST_F(DatFileTest, EachRequestReplacesTheSetsOfTheLast) {
  Write("f.cfg", "#resolution { 1 2 3 4 } #fullscreen 5\n");
  EXPECT_EQ(Request("f.cfg", "resolution", 0), "[1 2][3 4]");
  EXPECT_EQ(Request("f.cfg", "fullscreen", 0), "[5]");
  EXPECT_EQ(Reader().m_nSetCount, 1);
  EXPECT_TRUE(Reader().m_Sets[1].m_Numbers.empty());
}

TEST_F(DatFileTest, ParseNumberTakesSignedDecimalsOnly) {
  const struct {
    std::string text;
    bool ok;
    float value;
  } cases[] = {
      {"12", true, 12.0f},        {"12.", true, 12.0f},    {"12.5", true, 12.5f},
      {".5", true, 0.5f},         {"-.5", true, -0.5f},    {"5.", true, 5.0f},
      {"+3", true, 3.0f},         {"-0", true, -0.0f},     {"0.12345678901234567890123", true, 0.123456789f},
      {"340282346638528859811704183484516925440", true, 3.40282347e38f},
      {"", false, 0},             {"-", false, 0},         {"+", false, 0},
      {".", false, 0},            {"-.", false, 0},        {"1.2.3", false, 0},
      {"1e3", false, 0},          {" 1", false, 0},        {"1 ", false, 0},
      {"--1", false, 0},          {"1-", false, 0},        {"0x10", false, 0},
      {"1,5", false, 0},          {"nan", false, 0},       {"inf", false, 0},
      {std::string(400, '9'), false, 0},  // beyond a float
  };
  for (const auto& c : cases) {
    float value = 1234.0f;
    EXPECT_EQ(CDatFile::ParseNumber(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }
  }
}

TEST_F(DatFileTest, AnEleventhFileReplacesTheTenth) {
  for (int i = 0; i <= 10; ++i) {
    const std::string name = "f" + std::to_string(i) + ".cfg";
    Write(name, "#fullscreen " + std::to_string(i));
    EXPECT_EQ(Request(name, "fullscreen", 0), "[" + std::to_string(i) + "]");
  }
  EXPECT_EQ(Reader().m_nSlotCount, 9u);
  for (int i = 0; i <= 10; ++i) Write("f" + std::to_string(i) + ".cfg", "#fullscreen 99");
  for (int i = 0; i <= 8; ++i) {
    EXPECT_EQ(Request("f" + std::to_string(i) + ".cfg", "fullscreen", 0), "[" + std::to_string(i) + "]") << i;
  }
  EXPECT_EQ(Request("f10.cfg", "fullscreen", 0), "[10]");
  EXPECT_EQ(Request("f9.cfg", "fullscreen", 0), "[99]");  // read again from the disk
  EXPECT_EQ(Request("f10.cfg", "fullscreen", 0), "[99]");
}

// A file that failed to load is not cached: mended on the disk, it is read again.
TEST_F(DatFileTest, AFileThatFailedIsNotCached) {
  Write("a.cfg", "#fullscreen 1");
  EXPECT_EQ(Request("a.cfg", "fullscreen", 0), "[1]");
  Write("b.cfg", "/* open");
  EXPECT_NE(Failure("b.cfg", "fullscreen", 0), "");
  Write("b.cfg", "#fullscreen 2");
  EXPECT_EQ(Request("b.cfg", "fullscreen", 0), "[2]");
  EXPECT_EQ(Request("a.cfg", "fullscreen", 0), "[1]");
}

TEST_F(DatFileTest, DamagedFilesRaiseTheirMessages) {
  const std::string in = " in file 'f.cfg'";
  const std::string nested = in + Source(443);
  const struct {
    std::string file;
    const char* keyword;
    int group;
    std::string error;
  } cases[] = {
      {"#resolution 800 x600\n", "resolution", 0,
       "Error in file 'f.cfg' after keyword 'resolution' - 'x600' is not number" + Source(394)},
      {"#resolution { 800 x600 }", "resolution", 0,
       "Error in file 'f.cfg' after keyword 'resolution' - 'x600' is not number" + Source(350)},
      {"#resolution { 800 }", "resolution", 0,
       "Error in file 'f.cfg' after keyword 'resolution' - '}' is not number" + Source(350)},
      {"#resolution { 800 600", "resolution", 0,
       "Don't find a '}' after keyword 'resolution' in file 'f.cfg'" + Source(327)},
      {"#resolution {", "resolution", 0, "Don't find a '}' after keyword 'resolution' in file 'f.cfg'" + Source(327)},
      {"#resolution { 800", "resolution", 0,
       "Invalid paramenter after keyword 'resolution' in file 'f.cfg'" + Source(340)},
      {"#resolution 800", "resolution", 0,
       "Invalid paramenter after keyword 'resolution' in file 'f.cfg'" + Source(384)},
      {"#gamepause", "gamepause", 1, "Invalid paramenter after keyword 'gamepause' in file 'f.cfg'" + Source(384)},
      {"#fullscreen 1e3", "fullscreen", 0,
       "Error in file 'f.cfg' after keyword 'fullscreen' - '1e3' is not number" + Source(394)},
      {"", "resolution", 0, "Can't find keyword 'resolution' in file 'f.cfg'" + Source(302)},
      {"#fullscreen 1", "Windowed", 0, "Can't find keyword 'windowed' in file 'f.cfg'" + Source(302)},
      {"#cameraforward w", "cameraforward", 0, "Can't find keyword 'cameraforward' in file 'f.cfg'" + Source(302)},
      {"#fullscreen 1", "fullscreen", 7, "Can't find keyword 'fullscreen' in file 'f.cfg'" + Source(302)},
      {"#fullscreen 1", "fullscreen", -1, "Can't find keyword 'fullscreen' in file 'f.cfg'" + Source(302)},
      {"#fullscreen 1 /* open", "fullscreen", 0, "Comment(/**/) is not ended" + Source(104) + nested},
      {"#fullscreen 1 /* open *", "fullscreen", 0, "Comment(/**/) is not ended" + Source(121) + nested},
      {"#fullscreen 1 /", "fullscreen", 0, "Comment(//) is not ended" + Source(81) + nested},
      {std::string("#fullscreen 1 /* \0 */", 21), "fullscreen", 0, "Comment(/**/) is not ended" + Source(104) + nested},
  };
  for (const auto& c : cases) {
    KillSingleton<CDatFile>();
    Write("f.cfg", c.file);
    EXPECT_EQ(Failure("f.cfg", c.keyword, c.group), c.error) << c.file;
  }
  EXPECT_EQ(Failure("missing.cfg", "fullscreen", 0),
            "missing.cfg don't be open" + Source(28) + " in file 'missing.cfg'" + Source(443));
}

// Three hundred sets fit; one more is refused in either form.
TEST_F(DatFileTest, AtMostThreeHundredValueSets) {
  std::string block = "#resolution {";
  for (int i = 0; i < 300; ++i) block += " " + std::to_string(i) + " 1";
  Write("full.cfg", block + " }");
  Request("full.cfg", "resolution", 0);
  ASSERT_EQ(Reader().m_nSetCount, 300);
  EXPECT_EQ(Reader().m_Sets[299].m_Numbers[0], 299.0f);

  Write("over.cfg", block + " 7 7 }");
  const std::string tooMany = "More than 300 value sets after keyword 'resolution' in file 'over.cfg'";
  EXPECT_EQ(Failure("over.cfg", "resolution", 0).rfind(tooMany, 0), 0u);
  std::string line = "#fullscreen";
  for (int i = 0; i < 301; ++i) line += " 1";
  Write("line.cfg", line + "\n");
  EXPECT_EQ(Failure("line.cfg", "fullscreen", 0).rfind("More than 300 value sets after keyword 'fullscreen'", 0), 0u);
}

TEST_F(DatFileTest, HugeWordsAreKeptWhole) {
  const std::string word(1 << 20, 'k');
  Write("f.cfg", "#cameraleft " + word + "\n#resolution " + std::string(100000, '7') + " 1\n");
  EXPECT_EQ(Request("f.cfg", "cameraleft", 1), "[" + word + "]");
  EXPECT_EQ(Failure("f.cfg", "resolution", 0).rfind("Error in file 'f.cfg' after keyword 'resolution' - '777", 0), 0u);
}
