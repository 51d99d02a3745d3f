// The demo's town figures and scripted objects against the generated models: every clip
// the scripts name covers exactly one clip of the figure's track, the smith's and the dog's
// animations mix single clips and lists, and the gate's three states are closed, opening
// and open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "script/Table.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"
#include "world/SAOClips.h"

namespace {

// The clips file of a generated figure: name -> first and last frame.
std::map<std::string, std::pair<int, int>> TownFigureClips(const std::string& figure) {
  std::map<std::string, std::pair<int, int>> clips;
  std::ifstream file(std::filesystem::path(CORVANEX_BINARY_DIR) / "generated-content" / (figure + ".clips"));
  std::string name;
  int first = 0, last = 0;
  while (file >> name >> first >> last) clips[name] = {first, last};
  return clips;
}

class TownFiguresContentTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"TownFigures.lua", "SAO.lua"}) {
      ASSERT_FALSE(ContentFile(file).empty()) << file;
      m_Lua.Run(ContentFile(file).c_str());
    }
  }
  CScriptEnv m_Lua;
};

TEST_F(TownFiguresContentTest, EveryClipCoversOneClipOfItsFigure) {
  struct Case {
    const char* clip;  // a Lua expression giving the clip entry
    const char* figure;
    const char* track;  // the clip of the figure's track it plays
  };
  const Case cases[] = {
      {"Unit.Smith.Animation.Hammer[1]", "townSmith", "hammer"},
      {"Unit.Smith.Animation.Rest", "townSmith", "rest"},
      {"Unit.Dog.Animation.Sit[1]", "townDog", "wag"},
      {"Unit.Dog.Animation.Sit[2]", "townDog", "look"},
      {"SAO.saoTownGate.Animation.Active[1]", "townGate", "closed"},
      {"SAO.saoTownGate.Animation.Talk[1]", "townGate", "opening"},
      {"SAO.saoTownGate.Animation.Inactive[1]", "townGate", "open"},
  };
  for (const Case& c : cases) {
    const std::map<std::string, std::pair<int, int>> clips = TownFigureClips(c.figure);
    ASSERT_EQ(clips.count(c.track), 1u) << c.figure << " has no clip " << c.track;
    const std::string e = std::string("(") + c.clip + ")";
    EXPECT_EQ(m_Lua.Eval((e + "[1]").c_str()), std::string(c.figure) + ".skm;1;" + c.figure + ".ska") << c.clip;
    EXPECT_EQ(m_Lua.Eval(("#" + e).c_str()), "4") << c.clip << ": {figure, first, last, weight}";
    std::ostringstream range;
    range << clips.at(c.track).first << " " << clips.at(c.track).second;
    EXPECT_EQ(m_Lua.Eval((e + "[2] .. ' ' .. " + e + "[3]").c_str()), range.str()) << c.clip;
    EXPECT_NE(m_Lua.Eval((e + "[4] > 0").c_str()), "false") << c.clip;
  }
}

TEST_F(TownFiguresContentTest, TheGateIsAnOrdinaryScriptedObjectThatStartsVisible) {
  const nScript::Table gate = SAOClips::Describe("saoTownGate");
  EXPECT_TRUE(gate.GetBool("Enabled"));
  EXPECT_GT(gate.GetNumber("ViewDistance"), 0.0f);
  EXPECT_FALSE(SAOClips::KeepsBindings("saoTownGate"));
  EXPECT_TRUE(SAOClips::CastsShadow("saoTownGate"));
}

}  // namespace
