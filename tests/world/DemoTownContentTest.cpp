// The demo's towns as the content gives them: every house list entry in the shape its
// reader expects, the ranges the scenery names defined, and the generated models named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

// Problems are gathered as text rather than failing at the first, so one run names all the bad
// entries. A position needs numbers at 1 and 3 only; the check does not look at its second item.
// The lists inside a house are optional, an absent one counting as empty, while Pos is required.
// An object's sixth item must name a range in GizmoRanges, and when its second item is given, the
// third entry of that must name one too.
TEST(DemoTownContent, EveryHouseListEntryHasItsReadersShape) {
  CScriptEnv lua;
  // An empty DoFile, defined before the content runs, keeps a script that calls it from loading
  // other files.
  lua.Run("function DoFile() end");
  lua.Run(ContentFile("GizmoRanges.lua").c_str());
  lua.Run(ContentFile("Continent1Towns.lua").c_str());
  // A Lua check over all towns: "" when every entry fits, else what does not.
  const std::string problems = lua.Eval(R"(
    (function()
      local bad = {}
      local function need(ok, what) if not ok then bad[#bad + 1] = what end end
      local function xyz(v) return type(v) == "table" and type(v[1]) == "number" and type(v[3]) == "number" end
      local houses = 0
      for tname, town in pairs(Town) do
        need(xyz(town.Pos) and type(town.Rot) == "number", tname .. " placement")
        for hname, house in pairs(town.Houses) do
          houses = houses + 1
          need(xyz(house.Pos), hname .. " Pos")
          for i, o in ipairs(house.Objs or {}) do
            need(type(o[1]) == "string" and xyz(o[3]) and xyz(o[4]) and xyz(o[5]), hname .. " Objs " .. i)
            need(GizmoRanges[o[6]] ~= nil, hname .. " view range " .. i)
            need(o[2] == nil or GizmoRanges[o[2][3]] ~= nil, hname .. " gizmo range " .. i)
          end
          for i, n in ipairs(house.Npcs or {}) do
            need(type(n[1]) == "string" and xyz(n[2]) and type(n[3]) == "number" and type(n[4]) == "string",
                 hname .. " Npcs " .. i)
          end
          for i, s in ipairs(house.Saos or {}) do
            need(type(s[1]) == "string" and xyz(s[2]) and type(s[3]) == "number" and xyz(s[5]), hname .. " Saos " .. i)
          end
          for i, t in ipairs(house.Trees or {}) do
            need(type(t[1]) == "string" and xyz(t[2]) and type(t[3]) == "number", hname .. " Trees " .. i)
          end
          for i, k in ipairs(house.Skms or {}) do
            need(type(k.Effect) == "string" and xyz(k.Pos) and type(k.Anim) == "table" and #k.Anim > 0,
                 hname .. " Skms " .. i)
          end
          for i, p in ipairs(house.Psps or {}) do
            need(type(p[1]) == "string" and xyz(p[2]) and type(p[3]) == "number", hname .. " Psps " .. i)
          end
        end
      end
      need(houses == 3, "three houses")
      return table.concat(bad, "; ")
    end)())");
  // The houses of all towns together must number three, so an empty Town table cannot pass as free
  // of problems.
  EXPECT_EQ(problems, "");
  EXPECT_EQ(lua.Eval("Town.Riverford.Contour"), "TownContour");
  EXPECT_EQ(lua.Eval("#Town.Riverford.Houses.Smithy.Psps"), "1");
  // Eval answers with text, so the seventh item of the mill's first object goes through tostring
  // and is compared with "true".
  EXPECT_EQ(lua.Eval("tostring(Town.Riverford.Houses.Mill.Objs[1][7])"), "true");
}

TEST(DemoTownContent, TheModelsTheTownNamesAreBuilt) {
  const std::filesystem::path stage = std::filesystem::path(CORVANEX_BINARY_DIR) / "content-stage";
  // Model names are bare and get ".gdl" here; the second list holds whole file names, one of them
  // in a subfolder of the stage.
  for (const char* model : {"House", "HouseGizmo", "HouseContour", "TownContour", "TownContourCollision", "Banner"})
    EXPECT_TRUE(std::filesystem::exists(stage / (std::string(model) + ".gdl"))) << model;
  for (const char* file : {"ObjectsNoDiffuse.fx", "ObjectsToShadow.fx", "particles/Smoke.psp"})
    EXPECT_TRUE(std::filesystem::exists(stage / file)) << file;
}

// The captain who gives the quest stands in her house and in her talk's portrait in a figure
// of her own: no kind of hero the player may choose wears it, and the build makes it.
TEST(DemoTownContent, TheCaptainWearsAFigureNoHeroWears) {
  CScriptEnv lua;
  for (const char* file : {"Hero.lua", "NPC.lua", "Dialog.lua"}) lua.Run(ContentFile(file).c_str());
  // A table is built from the first idle clip of each hero skin to that hero's kind, then the
  // clips in Brenna's own sets and her portrait's are looked up in it; a hit is reported with the
  // hero's kind. Finding no hero figure at all is a problem of its own, since an empty table would
  // let any figure through.
  const std::string problems = lua.Eval(R"(
    (function()
      local heroes, bad = {}, {}
      for kind, entry in pairs(Hero) do
        if type(entry) == "table" and entry.Skins then
          for _, skin in pairs(entry.Skins) do heroes[skin.Animation.Idle[1][1]] = kind end
        end
      end
      local function check(figure, where)
        if heroes[figure] then bad[#bad + 1] = where .. " wears the " .. heroes[figure] .. "'s " .. figure end
      end
      for set, clips in pairs(NPC.Brenna.Animation) do
        for i, clip in ipairs(clips) do check(clip[1], "Brenna's " .. set .. " " .. i) end
      end
      for set, clips in pairs(Dialog.Speakers.Brenna.Animation) do
        for i, clip in ipairs(clips) do check(clip[1], "Brenna's portrait " .. set .. " " .. i) end
      end
      if next(heroes) == nil then bad[#bad + 1] = "no hero figures read" end
      return table.concat(bad, "; ")
    end)())");
  EXPECT_EQ(problems, "");
  EXPECT_EQ(lua.Eval("NPC.Brenna.Animation.Action[1][1]"), "npcCaptain.skm;1;npcCaptain.ska");
  const std::filesystem::path stage = std::filesystem::path(CORVANEX_BINARY_DIR) / "content-stage";
  // The staged mesh has a 0 before its extension that the clip string leaves out.
  for (const char* file : {"npcCaptain0.skm", "npcCaptain.ska", "npcCaptain.trk"})
    EXPECT_TRUE(std::filesystem::exists(stage / file)) << file;
}

}  // namespace
