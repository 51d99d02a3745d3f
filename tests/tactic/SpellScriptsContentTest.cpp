// The demo's battle spells (content/Spells.lua and the spell scripts) run over stand-ins of
// the battle's Lua objects: every spell of the book has a script that gives the battle what
// its kind needs, and each script does its work on the creatures the battle describes, also
// when the battle's tables are missing or hold wrong values.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

// Creatures, particle systems, particle meshes and sounds that record what they are asked.
constexpr const char* kBattleStandIns = R"(
Bursts, Meshes, Sounds = {}, {}, ''
ParticleSystem = { new = function(_, selfUpdate)
  local p = { pos = {} }
  function p:LoadFromFile(f) assert(type(f) == 'string') self.file = f end
  function p:SetPos(x, y, z) self.pos = { x, y, z } end
  function p:Start() self.started = true end
  Bursts[#Bursts + 1] = p
  return p end }
ParticleSystemMesh = { new = function(_, model, effect, psp)
  assert(type(model) == 'string' and type(effect) == 'string' and type(psp) == 'string')
  local m = { psp = psp, pos = { 0, 0, 0 } }
  function m:Start() end
  function m:GetPos() return self.pos[1], self.pos[2], self.pos[3] end
  function m:Delete() self.deleted = true end
  Meshes[#Meshes + 1] = m
  return m end }
function _PlaySound(name, loops) Sounds = Sounds .. name .. ';' end
function Creature(health, x, z)
  local c = { bp = { Health = health, Intelligence = 5 }, pos = { x or 0, 0, z or 0 }, log = '' }
  function c:BattleInfo() return self.bp end
  function c:GetPos() return { self.pos[1], self.pos[2], self.pos[3] } end
  function c:SetSubHealth(d) self.log = self.log .. 'sub' .. d .. ';' end
  function c:PlayDefense(x, z, delay) self.log = self.log .. 'def' .. delay .. ';' end
  function c:AddHealth(h) self.log = self.log .. 'add' .. h .. ';' end
  function c:SetHealthBar(d) self.bar = d end
  return c
end
-- The battle's bar, which the spells' creature list follows.
GUIScene = { TacticLevel = { Load = function() end, NextTroop = function() end } }
TacticLevel = {}
)";

class SpellScriptsContent : public testing::Test {
 protected:
  void SetUp() override {
    m_Lua.Run(kBattleStandIns);
    m_Lua.Run(ContentFile("Spells.lua").c_str());
  }
  void Script(const std::string& name) const { m_Lua.Run(ContentFile(name + ".lua").c_str()); }
  std::string Eval(const std::string& expression) const { return m_Lua.Eval(expression); }
  // Runs the chunk under pcall and gives "ok" or the Lua error's text, so a failing script shows
  // its message in the assertion. Locals of the chunk end with it; globals it sets stay for the
  // next Eval.
  std::string Try(const std::string& chunk) const {
    return m_Lua.Eval("(function() local ok, e = pcall(function() " + chunk +
                      " end) if ok then return 'ok' end return tostring(e) end)()");
  }

  CScriptEnv m_Lua;
};

}  // namespace

// The check walks all 64 places of the book and gathers every problem instead of stopping at the
// first, so one failure names all the spells concerned. Places that are empty or not learned are
// skipped.
TEST_F(SpellScriptsContent, EveryLearnedSpellHasAScriptGivingWhatItsKindNeeds) {
  // What the battle reads, by the kind the spell's id makes: a spell that acts once and a
  // lasting one read SpellAct[name]; the mark reads Spell[name].
  const char* check = R"(
    local problems, count = {}, 0
    for school = 1, 4 do for level = 1, 4 do for number = 1, 4 do
      local e = Spell[school] and Spell[school][level] and Spell[school][level][number]
      if e ~= nil and e.Learned then
        count = count + 1
        local name = e.NameFile
        if type(Spell[name]) ~= 'table' or type(Spell[name].Level) ~= 'number' then problems[#problems + 1] = name .. ' Level' end
        if type(e.Caption) ~= 'string' or type(e.Text) ~= 'string' then problems[#problems + 1] = name .. ' texts' end
        local act = SpellAct and SpellAct[name]
        if name:sub(1, 5) == 'spA03' then
          local s = Spell[name]
          if type(s.Begin) ~= 'function' or type(s.Delete) ~= 'function' or type(s.MainObject.Finish) ~= 'table' then
            problems[#problems + 1] = name .. ' mark'
          end
        elseif type(act) ~= 'table' or type(act.Type) ~= 'number' or type(act.Begin) ~= 'function' then
          problems[#problems + 1] = name .. ' SpellAct'
        elseif name:sub(1, 5) == 'spW03' and (type(act.BeginUnitMain) ~= 'function' or type(act.Delete) ~= 'function'
               or type(act.MainObjectTable.QnTurn) ~= 'number' or type(act.MainObjectTable.FinishHeartTable) ~= 'table') then
          problems[#problems + 1] = name .. ' lasting'
        end
      end
    end end end
    return count .. ' ' .. table.concat(problems, ',')
  )";
  for (const char* name : {"spF01_FireStrike", "spF04_FireRain", "spW03_Regeneration", "spW10_Resurrection",
                           "spA03_Mark", "spA05_Teleport", "spA07_Lightning"}) {
    // An empty chunk is valid Lua and would run without complaint, so a script without text is
    // caught here under its own name.
    ASSERT_FALSE(ContentFile(std::string(name) + ".lua").empty()) << name;
    Script(name);
  }
  // The answer is the number of learned spells, a space and the joined problems. "7 " therefore
  // means seven spells and an empty problem list, and learning an eighth in the book changes this
  // text too.
  EXPECT_EQ(m_Lua.Eval("(function() " + std::string(check) + " end)()"), "7 ");
  // A lasting spell's script runs at every cast: running it again keeps its level and rings.
  m_Lua.Run("Spell.spA03_Mark.Rings[1] = 'kept' SpellAct.spW03_Regeneration.Rings[1] = 'kept'");
  // The 'kept' marks were put in the ring lists just before. A script that built its tables anew
  // on the second run would lose them, and with them the rings of troops still under the spell.
  Script("spA03_Mark");
  Script("spW03_Regeneration");
  EXPECT_EQ(Eval("Spell.spA03_Mark.Level .. Spell.spA03_Mark.Rings[1] .. SpellAct.spW03_Regeneration.Rings[1]"),
            "1keptkept");
  // The two levels are joined as text: 2 for the teleport and 4 for the resurrection, not
  // twenty-four.
  EXPECT_EQ(Eval("Spell.spA05_Teleport.Level .. Spell.spW10_Resurrection.Level"), "24");
}

// Fractions are cut (2.7 costs 2) and values out of range go to the nearer end: 0 and -3 cost 1, 9
// and infinity cost 4. What is not a number costs 1, and so does NaN, which a plain comparison
// with the limits would let through.
TEST_F(SpellScriptsContent, ThePriceOfALevelIsAWholeNumberFromOneToFour) {
  const struct {
    const char* level;
    const char* cost;
  } cases[] = {{"1", "1"}, {"2", "2"}, {"4", "4"}, {"2.7", "2"}, {"9", "4"},     {"0", "1"},
               {"-3", "1"}, {"nil", "1"}, {"'x'", "1"}, {"0/0", "1"}, {"1/0", "4"}, {"{}", "1"}};
  // The level is pasted in as Lua source, so 'x' arrives as a string, {} as a table and 0/0 as
  // NaN. Prices are compared as text.
  for (const auto& c : cases) EXPECT_EQ(Eval(std::string("GetSpellIntelligence(") + c.level + ")"), c.cost) << c.level;
}

// Each caster adds 8 damage up to a ceiling: two give 16, but six give 40 instead of 48. A Unit
// that is missing or no table counts as one caster. The third target has no health and must stay
// untouched.
TEST_F(SpellScriptsContent, FireStrikeBurnsTheLiveCreaturesOfTheAimedTroopByTheNumberOfCasters) {
  Script("spF01_FireStrike");
  m_Lua.Run(
      "w1, w2, dead = Creature(30, 5, 5), Creature(30, 6, 5), Creature(0) "
      "TacticLevel.SpellTargetTroop = { Unit = { [1] = w1, [2] = w2, [3] = dead } }");
  const struct {
    const char* casters;
    const char* damage;
  } cases[] = {{"{ Creature(10) }", "8"}, {"{ Creature(10), Creature(10) }", "16"},
               {"{ Creature(1), Creature(1), Creature(1), Creature(1), Creature(1), Creature(1) }", "40"},
               {"nil", "8"}, {"'x'", "8"}};
  for (const auto& c : cases) {
    m_Lua.Run((std::string("TacticLevel.CurrentTroop = { Unit = ") + c.casters + " } w1.log = '' dead.log = '' Sounds = ''").c_str());
    // SetHealthBar announces the damage and Begin deals it. The row's single number is expected
    // from both, so the bar cannot promise something other than the hit.
    ASSERT_EQ(Try("SpellAct.spF01_FireStrike:SetHealthBar() SpellAct.spF01_FireStrike:Begin()"), "ok") << c.casters;
    EXPECT_EQ(Eval("w1.bar"), c.damage) << c.casters;
    EXPECT_EQ(Eval("w1.log"), std::string("sub") + c.damage + ";def15;") << c.casters;
    EXPECT_EQ(Eval("dead.log"), "") << c.casters;
    EXPECT_EQ(Eval("Sounds"), "FireStrike.wav;") << c.casters;
  }
  // The first burst belongs to the first row's cast and stands at w1's x of 5; the joined text
  // then ends in "5true".
  EXPECT_EQ(Eval("Bursts[1].file .. ' ' .. Bursts[1].pos[1] .. tostring(Bursts[1].started)"),
            "particles/FireStrike.psp 5true");
  // No aimed troop: nothing burns, nothing fails.
  m_Lua.Run("TacticLevel.SpellTargetTroop = nil w1.log = ''");
  // The target is gone but CurrentTroop still holds casters, so it is the missing aim alone that
  // has to be survived.
  EXPECT_EQ(Try("SpellAct.spF01_FireStrike:Begin()"), "ok");
  EXPECT_EQ(Eval("w1.log"), "");
}

// The spell knows only creatures whose troop was current at a NextTroop call since the last Load.
// The first troop takes two turns here, yet each of its creatures is expected to be hit once, so a
// repeated turn must not list a creature twice.
TEST_F(SpellScriptsContent, FireRainBurnsTheCreaturesOfThisBattleNearItsPlace) {
  Script("spF04_FireRain");
  // Two troops took their turns; the battle showed each in TacticLevel.CurrentTroop.
  m_Lua.Run(
      "near, mid, far, dead = Creature(30, 0, 0), Creature(30, 10, 0), Creature(30, 0, 20), Creature(0, 1, 0) "
      "GUIScene.TacticLevel:Load() "
      "TacticLevel.CurrentTroop = { Unit = { near, mid } } GUIScene.TacticLevel:NextTroop('Wolf', 2) "
      "TacticLevel.CurrentTroop = { Unit = { far, dead } } GUIScene.TacticLevel:NextTroop('Archer', 2) "
      "TacticLevel.CurrentTroop = { Unit = { near, mid } } GUIScene.TacticLevel:NextTroop('Wolf', 2)");
  // Damage falls with distance: 25 at the place itself, 16 for mid at 10 units, nothing for far at
  // 20. The height of 3 in the first row costs near nothing. Places that are missing or hold wrong
  // types burn nobody.
  const struct {
    const char* place;
    const char* logs;  // near, mid, far, dead
  } cases[] = {
      {"{ x = 0, y = 3, z = 0 }", "sub25;def20;|sub16;def20;||"},
      {"{ x = 0, y = 0, z = 20 }", "||sub25;def20;|"},
      {"{ x = 500, y = 0, z = 0 }", "|||"},
      {"nil", "|||"},
      {"{ x = 'a', z = {} }", "|||"},
      {"'x'", "|||"},
  };
  for (const auto& c : cases) {
    m_Lua.Run((std::string("SpellGroundInfo = ") + c.place + " for _, x in ipairs({near, mid, far, dead}) do x.log = '' end").c_str());
    ASSERT_EQ(Try("SpellAct.spF04_FireRain:Begin()"), "ok") << c.place;
    EXPECT_EQ(Eval("near.log .. '|' .. mid.log .. '|' .. far.log .. '|' .. dead.log"), c.logs) << c.place;
  }
  // A new battle forgets the creatures of the last one.
  m_Lua.Run("GUIScene.TacticLevel:Load() SpellGroundInfo = { x = 0, y = 0, z = 0 } near.log = ''");
  // near stands exactly on the place and would take the full 25 if Load had left it in the list.
  ASSERT_EQ(Try("SpellAct.spF04_FireRain:Begin()"), "ok");
  EXPECT_EQ(Eval("near.log"), "");
}

// Each Begin makes two meshes, a ring and a spark, but adds one entry to Rings. With two troops
// under the same spell, Delete has to find the right pair by comparing the meshes' position with
// the aimed troop's banner: x = 0 for A, x = 50 for B.
TEST_F(SpellScriptsContent, LastingSpellsHealAndDropTheRingsOfTheTroopTheyEndOn) {
  Script("spW03_Regeneration");
  Script("spA03_Mark");
  m_Lua.Run(
      "a1, a2, gone = Creature(20), Creature(20), Creature(0) "
      "R = SpellAct.spW03_Regeneration "
      "function Aim(x, units) TacticLevel.SpellTargetTroop = { Unit = units, StandardInfo = { x = x, y = 0, z = 0 } } end "
      // Troop A (banner at x = 0) then troop B (x = 50) are given the spell; the battle hangs
      // each pair of rings over its banner.
      "Aim(0, { a1, a2, gone }) began = R:Begin() R.MainObjectTable.FinishHeartTable.PSMesh.pos = { 0, 9, 0 } "
      "Aim(50, {}) R:Begin() R.MainObjectTable.FinishHeartTable.PSMesh.pos = { 50, 9, 0 }");
  // In order: what Begin returned, the turns the spell lasts, the health it gives and the meshes
  // made by two casts.
  EXPECT_EQ(Eval("tostring(began) .. ' ' .. R.MainObjectTable.QnTurn .. ' ' .. R:CastValue() .. ' ' .. #Meshes"),
            "false 3 12 4");
  EXPECT_EQ(Eval("Meshes[1].psp .. ' ' .. Meshes[2].psp"),
            "particles/RegenerationRing.psp particles/RegenerationSpark.psp");
  // A's turn: its live creatures heal.
  m_Lua.Run("Aim(0, { [2] = a1, [3] = a2, [4] = gone }) R:BeginUnitMain()");
  // This Unit table starts at index 2, so a walk that stops at the first empty index would heal
  // nobody. The creature without health gets nothing, as healing must not raise the dead.
  EXPECT_EQ(Eval("a1.log .. '|' .. a2.log .. '|' .. gone.log"), "add12;|add12;|");
  // The spell ends on A: A's rings go, B's stay.
  m_Lua.Run("R:Delete()");
  // Meshes 1 and 2 are A's pair. Mesh 3 is B's and was never deleted, hence the "nil" at the end.
  EXPECT_EQ(Eval("tostring(Meshes[1].deleted) .. tostring(Meshes[2].deleted) .. tostring(Meshes[3].deleted)"),
            "truetruenil");
  EXPECT_EQ(Eval("#R.Rings"), "1");
  // Ending with no description of a troop, or with none left, fails nowhere.
  m_Lua.Run("TacticLevel.SpellTargetTroop = nil CurStandardInfo = 'x'");
  EXPECT_EQ(Try("R:Delete() R:Delete() R:BeginUnitMain()"), "ok");
  // With no banner to compare, the first Delete still drops the pair that is left, and the second
  // finds an empty list.
  EXPECT_EQ(Eval("tostring(Meshes[3].deleted) .. #R.Rings"), "true0");

  // The mark: its rings hang from Spell.spA03_Mark.MainObject.Finish; a new battle starts
  // with no rings of the last.
  m_Lua.Run("M = Spell.spA03_Mark Aim(0, { a1 }) M:Begin()");
  EXPECT_EQ(Eval("M.MainObject.Finish.PSMesh.psp .. ' ' .. #M.Rings"), "particles/MarkRing.psp 1");
  m_Lua.Run("GUIScene.TacticLevel:Load()");
  EXPECT_EQ(Eval("#M.Rings"), "0");
  // Load has already emptied the mark's list, so Delete must cope with having no rings to drop.
  EXPECT_EQ(Try("M:Delete()"), "ok");
}

// From one caster to five, every two more add 1 to the reach. At that pace ten would get 9, so the
// expected 8 shows the ceiling. No casters at all reach as far as one.
TEST_F(SpellScriptsContent, TeleportReachGrowsWithTheCastersWhoPayItsPrice) {
  Script("spA05_Teleport");
  const struct {
    int casters;
    const char* radius;
  } cases[] = {{0, "5"}, {1, "5"}, {3, "6"}, {5, "7"}, {10, "8"}};
  for (const auto& c : cases) {
    m_Lua.Run(("local u = {} for k = 1, " + std::to_string(c.casters) +
               " do u[k] = Creature(10) end TacticLevel.CurrentTroop = { Unit = u }")
                  .c_str());
    ASSERT_EQ(Try("SpellAct.spA05_Teleport:CalcRadius()"), "ok");
    EXPECT_EQ(Eval("SpellAct.spA05_Teleport.radius"), c.radius) << c.casters;
  }
  m_Lua.Run("c1, c2 = Creature(10), Creature(10) c2.bp.Intelligence = 'x' TacticLevel.CurrentTroop = { Unit = { c1, c2 } }");
  ASSERT_EQ(Try("SpellAct.spA05_Teleport:Begin()"), "ok");
  // The teleport is of level 2 and costs 2, so c1 goes from 5 to 3. The creature whose
  // Intelligence is text pays nothing and keeps its value.
  EXPECT_EQ(Eval("c1.bp.Intelligence .. ' ' .. c2.bp.Intelligence .. ' ' .. SpellAct.spA05_Teleport.delay"), "3 x 15");
}

// The troop is found by matching its creatures with what the engine's GetBP gives, then turned
// into a number counted from 0 within its own side. Troop 2 is the hero's second and troop 5 the
// enemy's second, so both are raised as 1.
TEST_F(SpellScriptsContent, ResurrectionRaisesTheAimedTroopOfItsSide) {
  Script("spW10_Resurrection");
  // Three hero troops (1..3) and two enemy troops (4, 5); each troop's first creature.
  m_Lua.Run(
      "firsts = { Creature(10), Creature(0), Creature(10), Creature(10), Creature(10) } "
      "engine = { IsHeroTroop = function(self, i) return i <= 3 end, "
      "  GetBP = function(self, i) return firsts[i] and firsts[i]:BattleInfo() or nil end } "
      "raised = '' TacticLevel.Scene = { "
      "  RessurectTroop = function(self, i, health, delay) raised = raised .. i .. ':' .. health .. ':' .. delay .. ';' end, "
      "  GetDeadTroops = function() return { { liter = 0, qn = 1 }, { liter = 2, qn = 3 } } end } "
      "TacticLevel.CurrentTroop = { Unit = { Creature(9), Creature(9) } }");
  // In the first row Creature(5) is unknown to the engine, so the search must go on to the second
  // unit. Without a usable match the dead list decides: liter 2 lost 3 creatures against 1 for
  // liter 0. If that list is no table either, nobody rises.
  const struct {
    const char* setup;
    const char* raised;
  } cases[] = {
      {"GUIScene.TacticLevel.engine = engine TacticLevel.SpellTargetTroop = { Unit = { Creature(5), firsts[2] } }",
       "1:80:10;"},
      {"GUIScene.TacticLevel.engine = engine TacticLevel.SpellTargetTroop = { Unit = { firsts[5] } }", "1:80:10;"},
      // The battle cannot tell the troop: the most stricken one rises.
      {"GUIScene.TacticLevel.engine = nil TacticLevel.SpellTargetTroop = { Unit = { firsts[2] } }", "2:80:10;"},
      {"GUIScene.TacticLevel.engine = engine TacticLevel.SpellTargetTroop = 'x'", "2:80:10;"},
      {"TacticLevel.Scene.GetDeadTroops = function() return 'none' end GUIScene.TacticLevel.engine = nil", ""},
  };
  for (const auto& c : cases) {
    // A setup's changes last into the following rows: the final one still has the 'x' target of
    // the row before it. The order of the rows therefore matters.
    m_Lua.Run((std::string(c.setup) + " raised = '' Sounds = ''").c_str());
    ASSERT_EQ(Try("SpellAct.spW10_Resurrection:Begin()"), "ok") << c.setup;
    EXPECT_EQ(Eval("raised"), c.raised) << c.setup;
  }
}
