// Saved games on the running engine: a save made in one run loads in the next with the same
// Serialize table, its thumbnail is a JPEG of the configured size, the temporaries of saves
// killed half-way are gone after start-up, and a damaged save is refused while the game
// goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Engine.h"
#include "script/Serializator.h"
#include "tests/e2e/support/EngineHarness.h"

namespace {

const char* const STATE = R"(
state = {
  hero = {name = "Aldo", class = "mage", level = 7, x = 1204.5, z = -388.25, mana = 0.75},
  army = { {type = "Archer", count = 12}, {type = "Knight", count = 3} },
  quests = {["Lost Ring"] = "done", ["Old Bridge"] = 2},
  flags = {true, false, true}, note = "line one\nline \"two\"",
  curContinent = 1,  -- the demo's continent: a load requires one the content holds
}
function sameTable(a, b)
  if type(a) ~= "table" or type(b) ~= "table" then return a == b end
  for k, v in pairs(a) do if not sameTable(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end
function copy(t)
  if type(t) ~= "table" then return t end
  local c = {}
  for k, v in pairs(t) do c[k] = copy(v) end
  return c
end)";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ImageMagick's description of the picture: "<format> <width> <height>".
std::string Identify(const std::string& path) {
  const std::string command = "identify -format '%m %w %h' '" + path + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "no identify";
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

}  // namespace

TEST(SaveGame, SaveQuitStartLoadGivesTheSameTableBack) {
  std::string save;
  std::string savedText;
  {
    CEngineHarness game;
    game.Start();
    ASSERT_TRUE(game.RunFrames(6));
    game.LuaRun(STATE);
    game.LuaRun("Serialize = copy(state)");
    Serializator::Instance()->MakeThumbnail();
    game.LuaRun("Serializator:Save('t1')");
    const std::string saves = game.GameDir() + "Saves/";
    save = ReadFile(saves + "t1.sav");
    ASSERT_GE(save.size(), 12u);
    EXPECT_EQ(save.substr(0, 12), std::string("\x1B\x4C\x75\x61\x51\x00\x01\x04\x04\x04\x04\x00", 12));
    EXPECT_EQ(Identify(saves + "t1.bmp"),
              "JPEG " + game.LuaString("tostring(math.floor(Config.SaveWidth))") + " " +
                  game.LuaString("tostring(math.floor(Config.SaveHeight))"));
    // The whole table as saved, the saved objects' fields (the camera's) included.
    savedText = game.LuaString("utils.GetTextTable(Serialize, '', true)");
  }
  CEngineHarness game;
  std::filesystem::create_directories(game.GameDir() + "Saves");
  std::ofstream(game.GameDir() + "Saves/t1.sav", std::ios::binary) << save;
  game.Start();
  game.LuaRun(STATE);
  EXPECT_EQ(game.LuaString("tostring(sameTable(Serialize, state))"), "false");
  game.LuaRun("Serializator:Load('t1')");
  EXPECT_EQ(game.LuaString("utils.GetTextTable(Serialize, '', true)"), savedText);
  for (const char* key : {"hero", "army", "quests", "flags", "note"})
    EXPECT_EQ(game.LuaString(std::string("tostring(sameTable(Serialize.") + key + ", state." + key + "))"), "true") << key;
  EXPECT_TRUE(game.RunFrames(4));
}

TEST(SaveGame, DamagedSaveIsRefusedAndTheGameGoesOn) {
  CEngineHarness game;
  // What saves killed half-way in an earlier run left behind goes at start-up; a link among
  // it goes, not what it points to.
  const std::string saves = game.GameDir() + "Saves/";
  std::filesystem::create_directories(saves);
  std::ofstream(saves + "game3.sav.tmp", std::ios::binary) << std::string(4096, 'x');
  std::ofstream(game.GameDir() + "outside.txt") << "outside";
  std::filesystem::create_symlink(game.GameDir() + "outside.txt", saves + "game3.bmp.tmp");
  game.Start();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(saves + "game3.sav.tmp")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(saves + "game3.bmp.tmp")));
  EXPECT_EQ(ReadFile(game.GameDir() + "outside.txt"), "outside");

  game.LuaRun("Serialize = {kept = 1} Serializator:Save('good')");
  const std::string good = ReadFile(saves + "good.sav");
  std::ofstream(saves + "bad.sav", std::ios::binary) << good.substr(0, good.size() / 2);
  game.LuaRun("Serialize = {running = true} ok, message = pcall(Serializator.Load, Serializator, 'bad')");
  EXPECT_EQ(game.LuaString("tostring(ok)"), "false");
  EXPECT_NE(game.LuaString("message").find(saves + "bad.sav"), std::string::npos);
  EXPECT_EQ(game.LuaString("tostring(Serialize.running)"), "true");
  EXPECT_TRUE(game.RunFrames(4));
  game.LuaRun("Serializator:Load('good')");
  EXPECT_EQ(game.LuaString("tostring(Serialize.kept)"), "1");
}

// A save that asks for another continent cannot be served before the world map exists: the
// engine drops the request and keeps running frames. (The demo's continent 1 is the one
// whose files exist; a change is asked for it alone.)
TEST(SaveGame, AContinentChangeWithoutAWorldMapIsDroppedAndTheGameGoesOn) {
  CEngineHarness game;
  game.Start();
  game.LuaRun("Serialize = {curContinent = 1} Serializator:Save('far')");
  game.LuaRun("NeedChangeContinent = function() return true end Serializator:Load('far')");
  EXPECT_EQ(game.Engine()->m_nContinent, 1);
  EXPECT_EQ(game.Engine()->m_sSaveName, "far") << "no continent change was asked for";
  ASSERT_TRUE(game.RunFrames(3));
  EXPECT_NE(game.Engine()->m_nState, ES_CHANGE_CONTINENT);
  EXPECT_TRUE(game.Engine()->m_sSaveName.empty());
}
