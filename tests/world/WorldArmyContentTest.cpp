// The demo's army script over stand-ins of the army and figure classes that record what it
// does: the two packs stand where WorldLevel.Armys says, the forest pack attacks, a banner is
// made before the first figure joins an army (else no army would ever wake), and the wolf's
// clip sets are there for the figures.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

// Classes with the Lua names that record the calls the script makes.
const char* const kWorldArmyStandIns = R"(
armies, bannerMade, joinedBeforeBanner = {}, false, 0
EnemyArmy = { new = function(_, x, z, r, name)
  local a = { x = x, z = z, r = r, name = name, units = {}, aggressive = false }
  function a:AddUnit(u)
    if not bannerMade then joinedBeforeBanner = joinedBeforeBanner + 1 end
    table.insert(self.units, u)
  end
  function a:SetAgressive(f) self.aggressive = f end
  armies[name] = a
  return a
end }
WorldUnit = { new = function(_, kind)
  local u = { kind = kind, sets = {} }
  function u:LoadAnim(n, list) self.sets[n] = list end
  function u:SetPos(x, z) self.x, self.z = x, z end
  function u:SetRotY() end
  function u:PlayAnim(n) assert(self.sets[n], n) end
  function u:SetStandart(model) bannerMade = true self.banner = model end
  return u
end }
)";

class WorldArmyContentTest : public testing::Test {
 protected:
  CScriptEnv m_Lua;
};

}  // namespace

TEST_F(WorldArmyContentTest, PlacesAPassiveAndAnAggressivePackWithTheirBannerFirst) {
  for (const char* file : {"worldlevel.lua", "Units.lua", "armys.lua", "WorldArmy.lua"})
    ASSERT_FALSE(ContentFile(file).empty()) << file;
  m_Lua.Run(ContentFile("worldlevel.lua").c_str());
  // The pack's shaman and its world clips live with the battle's units.
  m_Lua.Run(ContentFile("Units.lua").c_str());
  m_Lua.Run(ContentFile("armys.lua").c_str());
  m_Lua.Run(ContentFile("Hero.lua").c_str());
  m_Lua.Run(kWorldArmyStandIns);
  m_Lua.Run(ContentFile("WorldArmy.lua").c_str());

  EXPECT_EQ(m_Lua.Eval("joinedBeforeBanner"), "0");
  EXPECT_EQ(m_Lua.Eval("tostring(armies.WolfPack.aggressive)"), "false");
  EXPECT_EQ(m_Lua.Eval("tostring(armies.ForestWolves.aggressive)"), "true");
  EXPECT_EQ(m_Lua.Eval("armies.ForestWolves.units[1].banner"), "Banner");
  m_Lua.Run(R"(
    problems = ''
    for name, a in pairs(armies) do
      local pos = WorldLevel.Armys[name].armyPos
      if WorldLevel.Armys[name].Name ~= name then problems = problems .. name .. ' entry name; ' end
      if a.x ~= pos[1] or a.z ~= pos[2] or a.r ~= pos[3] then problems = problems .. name .. ' place; ' end
      if #a.units == 0 then problems = problems .. name .. ' empty; ' end
      for _, u in ipairs(a.units) do
        if (u.x - a.x) ^ 2 + (u.z - a.z) ^ 2 > a.r ^ 2 then problems = problems .. name .. ' figure outside; ' end
        if u.sets.MoveWorld == nil or u.sets.Stop == nil then problems = problems .. name .. ' clips; ' end
      end
    end
    -- The aggressive pack is a short walk (under a minute) from the hero's start.
    local f, h = WorldLevel.Armys.ForestWolves.armyPos, Hero.Warrior.Start
    if (f[1] - h.x) ^ 2 + (f[2] - h.z) ^ 2 > 250 ^ 2 then problems = problems .. 'forest pack far; ' end
    -- Every clip entry is a looping {figure, first, loop start, loop end, last, weight} or a
    -- plain {figure, first, last, weight} one (the world clips of the pack's figures).
    for _, kind in ipairs({ 'Wolf', 'Shaman' }) do
      for _, set in ipairs({ 'MoveWorld', 'Stop', 'Death' }) do
        local list = Unit[kind].Animation[set]
        if list == nil then problems = problems .. kind .. ' no ' .. set .. '; ' end
        for _, e in ipairs(list or {}) do
          if #e ~= 4 and #e ~= 6 then problems = problems .. kind .. ' ' .. set .. ' entry; ' end
        end
      end
    end
  )");
  EXPECT_EQ(m_Lua.Eval("problems"), "");
}
