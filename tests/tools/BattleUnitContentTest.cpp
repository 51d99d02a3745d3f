// The battle's unit tables (Units.lua) as the built content archive holds them, run in the
// Lua VM in the order the game runs them: every clip entry names a model of the archive and
// frames inside the clip its set stands for, and every unit has the numbers and names the
// creature and the battle scripts read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/GameFile.h"
#include "mesh/SkmReader.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// Checks in Lua; what it cannot see (the models) it lists in `entries`, one line each:
//   clip <unit> <set> <model> <first> <key> <last> <clip name or "*">
//   shot <unit> <model> <sub-object>
const char* const kUnitChecks = R"(
problems, entries = '', {}
local function Problem(text) problems = problems .. text .. '; ' end
local battleSets = { WaitTactical = 'idle', MoveTactical = 'walk', Attack = 'attack', RangeAttack = 'attack',
                     Defense = 'defence', DeathTactical = 'death', CastTactical = 'cast', Victory = 'victory' }
local units = { 'Wolf', 'Archer', 'Swordsman' }
for name, class in pairs(Hero) do
  if type(class) == 'table' and class.Skins ~= nil then table.insert(units, name) end
end
local attacks, defences = {}, {}
for _, name in ipairs(units) do
  local unit = Unit[name]
  if type(unit) ~= 'table' or type(unit.Animation) ~= 'table' or type(unit.BattleParams) ~= 'table' then
    Problem(name .. ' missing')
  else
    local p = unit.BattleParams
    for set, clip in pairs(battleSets) do
      if p.RangeAttackAbility == true and set == 'RangeAttack' then clip = 'shoot' end
      local list = unit.Animation[set]
      if type(list) ~= 'table' or #list == 0 then Problem(name .. '.' .. set .. ' missing') end
      -- The walk loops so that its root motion covers any distance: {model, first, loop
      -- start, loop end, last, weight}; the other sets play once: {model, first, key, last,
      -- weight}.
      local size = set == 'MoveTactical' and 6 or 5
      for _, e in ipairs(list or {}) do
        if #e ~= size or type(e[1]) ~= 'string' or type(e[size]) ~= 'number' or e[size] <= 0 then
          Problem(name .. '.' .. set .. ' entry')
        else
          table.insert(entries, table.concat({'clip', name, set, e[1], e[2], e[3], e[size - 1], clip}, ' '))
        end
      end
    end
    -- The world map's sets of the same unit: {model, first, last, weight} or the looping form.
    for set, list in pairs(unit.Animation) do
      if battleSets[set] == nil then
        for _, e in ipairs(list) do
          table.insert(entries, table.concat({'clip', name, set, e[1], e[2], e[2], e[#e - 1], '*'}, ' '))
        end
      end
    end
    for _, key in ipairs({'Health', 'Speed', 'Damage', 'RangeAttackDamage', 'Intelligence', 'RangeAttackObjectID'}) do
      if type(p[key]) ~= 'number' or p[key] < 0 or p[key] ~= math.floor(p[key]) then Problem(name .. '.' .. key) end
    end
    if type(p.Health) == 'number' and p.Health <= 0 then Problem(name .. ' has no health') end
    if type(p.RangeAttackAbility) ~= 'boolean' then Problem(name .. '.RangeAttackAbility') end
    for _, key in ipairs({'AttackMaterial', 'DefenseMaterial', 'RangeAttackObjectPSP'}) do
      if type(p[key]) ~= 'string' then Problem(name .. '.' .. key) end
    end
    attacks[p.AttackMaterial or '?'], defences[p.DefenseMaterial or '?'] = name, name
    if type(p.Blood) ~= 'table' or #p.Blood == 0 then Problem(name .. '.Blood') end
    for _, b in ipairs(p.Blood or {}) do
      if #b ~= 4 or type(b[1]) ~= 'number' or b[1] < 0 or type(b[2]) ~= 'number' or type(b[3]) ~= 'number'
         or type(b[4]) ~= 'string' or not b[4]:find('%.psp$') then
        Problem(name .. ' blood entry')
      end
    end
    if p.RangeAttackAbility == true then
      if type(p.RangeAttackObjectPSP) ~= 'string' or not p.RangeAttackObjectPSP:find('%.psp$') then
        Problem(name .. ' has no arrow trail')
      end
      for _, e in ipairs(unit.Animation.RangeAttack or {}) do
        table.insert(entries, table.concat({'shot', name, e[1], p.RangeAttackObjectID}, ' '))
      end
    end
  end
end
-- Every blow of the demo has a sound: each attack material against each defence material.
for attack, a in pairs(attacks) do
  for defence, d in pairs(defences) do
    if (UnitsInteractionSoundsMap[attack] or {})[defence] == nil then Problem(a .. ' on ' .. d .. ' makes no sound') end
  end
end
for _, set in ipairs({'MoveWorld', 'Stop', 'Death'}) do
  if Unit.Wolf.Animation[set] == nil then Problem('the wolf lost its world set ' .. set) end
end
if type(HealthUpper) ~= 'table' or type(HealthUpper.OffsetHeight) ~= 'number' then Problem('HealthUpper') end
if type(LocalTexts.tCriticalHit) ~= 'string' then Problem('tCriticalHit') end
entries = table.concat(entries, '\n')
)";

// Both ends are inclusive: the test accepts an entry that starts on m_nFirst and ends on m_nLast.
struct ST_CLIP_RANGE {
  int m_nFirst = 0, m_nLast = 0;
};

// The content archive of the build, mounted in a temporary game folder.
class BattleUnitContentTest : public testing::Test {
 protected:
  // The archive is copied in before the mount, so that it is already in the folder when Mount
  // runs. copy_file throws if the built archive is absent, which fails the test before its body
  // starts.
  void SetUp() override {
    std::filesystem::copy_file(CORVANEX_BINARY_DIR "/Resource0.pak", std::filesystem::path(m_Env.Dir()) / "Resource0.pak");
    m_pFiles = m_Env.Mount();
  }

  bool Has(const std::string& name) const { return m_pFiles->Exists(name); }
  // Gives an empty string for an absent name, so a missing file and an empty one look the same and
  // callers test for emptiness. The bytes are copied by length, so zero bytes in a mesh survive
  // and the result outlives the CGameFile.
  std::string Read(const std::string& name) const {
    if (!Has(name)) return "";
    CGameFile file(name, false);
    return std::string(file.GetData(), file.GetSize());
  }

  // The clips of a model "mesh.skm;levels;track.ska" from its clip list, after checking
  // that its meshes and track are in the archive.
  std::map<std::string, ST_CLIP_RANGE> Clips(const std::string& model) {
    // Many entries share a model, so the checks below run once per model string and later calls
    // get the stored clips.
    const auto found = m_Models.find(model);
    if (found != m_Models.end()) return found->second;
    // The entry is made before the checks, so a broken model is remembered too: its failures are
    // reported here once, and later calls return whatever clips were read. The reference stays
    // valid because map nodes do not move.
    std::map<std::string, ST_CLIP_RANGE>& clips = m_Models[model];
    // For example "a.skm;2;b.ska" asks for a0.skm, a1.skm and b.ska, and takes its clips from
    // b.clips.
    std::istringstream parts(model);
    std::string mesh, levels, track;
    std::getline(parts, mesh, ';');
    std::getline(parts, levels, ';');
    std::getline(parts, track, ';');
    const std::string base = mesh.substr(0, mesh.rfind('.'));
    // atoi turns text that is not a number into 0, which the next check reports and for which the
    // loop over the levels does nothing.
    const int levelCount = std::atoi(levels.c_str());
    EXPECT_GE(levelCount, 1) << model;
    for (int level = 0; level < levelCount; ++level) EXPECT_TRUE(Has(base + std::to_string(level) + ".skm")) << model;
    EXPECT_TRUE(Has(track)) << model;
    // A missing list reads as empty text, so the loop ends at once and the check after it reports
    // the model.
    std::istringstream list(Read(track.substr(0, track.rfind('.')) + ".clips"));
    // The list is triples of name, first and last frame split by white space. Reading stops at the
    // first triple that does not parse, and a repeated name keeps its last range.
    std::string name;
    ST_CLIP_RANGE range;
    while (list >> name >> range.m_nFirst >> range.m_nLast) clips[name] = range;
    EXPECT_FALSE(clips.empty()) << model << ": no clip list";
    return clips;
  }

  // Declared first, so the game folder is destroyed after the Lua state and the other members.
  CFileSystemEnv m_Env;
  // Null until SetUp has mounted the archive, so Has, Read and Clips work only after it.
  CFileSystem* m_pFiles = nullptr;
  CScriptEnv m_Lua;
  // Keyed by the whole model string, so the same mesh with another track is a separate entry.
  std::map<std::string, std::map<std::string, ST_CLIP_RANGE>> m_Models;
};

}  // namespace

TEST_F(BattleUnitContentTest, EveryUnitPlaysClipsOfItsModelsAndCarriesWhatTheBattleReads) {
  // All five run in one Lua state, so each script sees the globals of those before it. A missing
  // script stops the test, because the checks index the tables these scripts define.
  for (const char* script : {"localtexts.lua", "unitsinteractionsoundsmap.lua", "armys.lua", "hero.lua", "units.lua"}) {
    const std::string text = Read(script);
    ASSERT_FALSE(text.empty()) << script;
    m_Lua.Run(text.c_str());
  }
  m_Lua.Run(kUnitChecks);
  // Problems are gathered into one string, so a failure names them all. It does not stop the test,
  // and the listed entries are still compared with the models.
  EXPECT_EQ(m_Lua.Eval("problems"), "");

  std::istringstream entries(m_Lua.Eval("entries"));
  std::string line;
  int clipEntries = 0, shots = 0;
  while (std::getline(entries, line)) {
    // Fields are split at white space, so a model string must hold no spaces or the numbers after
    // it would be misread.
    std::istringstream fields(line);
    std::string kind, unit, set, model, clip;
    fields >> kind >> unit;
    if (kind == "shot") {
      // Stays -1 if the line ends before the number, which the lower bound then rejects.
      int part = -1;
      fields >> model >> part;
      const std::string mesh = model.substr(0, model.find(';'));
      // Sub-objects are counted in the level 0 mesh, so "a.skm;2;b.ska" reads a0.skm.
      const std::string bytes = Read(mesh.substr(0, mesh.rfind('.')) + "0.skm");
      const NSkinAnimation::ST_SKM_CONTENTS contents = NSkinAnimation::ReadSkmContents(
          mesh, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      // The arrow is a rigid part of its own: a matrix sub-object, which come after the
      // skeleton ones.
      EXPECT_GE(part, static_cast<int>(contents.m_Skeletons.size())) << line;
      // With 2 skeleton and 1 matrix sub-objects, only index 2 passes.
      EXPECT_LT(part, static_cast<int>(contents.m_Skeletons.size() + contents.m_Matrices.size())) << line;
      ++shots;
      continue;
    }
    int first = 0, key = 0, last = 0;
    // For the walk, key is the loop start; the loop end is not passed on. World sets send their
    // first frame as key too, so the order check below then only compares first with last.
    fields >> set >> model >> first >> key >> last >> clip;
    // Names the entry in each failure below, including those raised inside Clips.
    SCOPED_TRACE(line);
    ++clipEntries;
    EXPECT_TRUE(first <= key && key <= last);
    bool inside = false;
    for (const auto& [name, range] : Clips(model)) {
      // World sets carry "*" and may use any clip; a battle set must find the clip of its own
      // name, and an absent one leaves inside false.
      if (clip != "*" && name != clip) continue;
      // One clip must hold both ends. With clips 0 to 10 and 11 to 20, frames 2 to 10 pass, but 5
      // to 15 fail even for "*".
      inside = inside || (range.m_nFirst <= first && last <= range.m_nLast);
    }
    EXPECT_TRUE(inside) << "not inside the clip " << clip;
  }
  // Five units of eight battle sets, and the archer's shot.
  EXPECT_GE(clipEntries, 5 * 8);
  // Counts the RangeAttack entries of units able to shoot, not the units, so a second shooting
  // animation changes this number. The exact count also keeps an empty list from passing
  // unchecked.
  EXPECT_EQ(shots, 1);
}
