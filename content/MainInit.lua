-- Run by the engine once every class is registered, each time the script state is built.
-- Game-wide tables that the engine and the screens read live here.

-- The options screen. The engine fills Options.Param (the switches of graphic.cfg),
-- Options.Resolution and Options.Gamma after "worldlevel" has run; the bounds below are
-- what the tree-distance and gamma functions step between.
GUIScene = {
  Options = {
    MinFadeDist = 200,       -- trees start to fade at this distance at the lowest setting
    MaxFadeDist = 1000,      -- ... and at this one at the highest
    MinVisibleDist = 1000,   -- trees vanish beyond this distance at the lowest setting
    MaxVisibleDist = 4000,
    TreeVisibleDelta = 200,  -- width of the band over which a tree fades out
    GammaDef = 2,            -- the gamma coefficient "Cancel" returns to (2 = no change)
    TexQuality = 1,
  },
}

-- The grids that the shadow casters (and other object cells) are filed in:
-- ObjectCells[name] = { Size = cells per side } overrides a grid's own size.
ObjectCells = {}

-- A copy of a table (nested tables copied too; functions and objects shared). Scripted
-- render objects are made from a copy of their prototype.
function clone(t, seen)
  if type(t) ~= "table" then return t end
  seen = seen or {}
  if seen[t] then return seen[t] end
  local c = {}
  seen[t] = c
  for k, v in pairs(t) do c[clone(k, seen)] = clone(v, seen) end
  return setmetatable(c, getmetatable(t))
end

-- The hero classes.
DoFile("Hero")

-- The people of the world map, by name (read by the NPC reader and the houses' NPCs).
DoFile("NPC")

-- The quests, the conversations, the looks of their lines and the journal they write to.
DoFile("quests")
DoFile("TextStyle")
DoFile("Dialog")
DoFile("Journal")

-- The interface test screen, which the first screen opens with F2.
DoFile("gui/TestScreen")
-- The armies, the world figures' clips and the banners (after the test screen's Unit table).
DoFile("armys")
-- The units of the battle: their clips and numbers (after armys, which gives the wolf's
-- world map sets).
DoFile("Units")
-- The town's figures (smith, dog) and its scripted objects (the gate).
DoFile("TownFigures")
DoFile("SAO")

-- The main menu, its credits and the hero choice it opens.
DoFile("gui/MainMenu")
DoFile("gui/Credits")
DoFile("gui/ChooseHeroScene")

-- The world map's keys, its heads-up bar and the screens it opens.
DoFile("Input")
DoFile("gui/WorldGui")
DoFile("gui/WorldLevel")
DoFile("gui/GameMenu")
DoFile("gui/RequestBeforeBattle")
DoFile("gui/SaveLoad")
DoFile("gui/Options")
DoFile("gui/WorldScreens")

-- The hero's army and the battle's screens (its bar, the unit panel, defeat and victory).
DoFile("HeroArmy")
DoFile("gui/TacticScreens")
-- The battle spells: the spell book's table, their prices and the spell scripts' helpers
-- (after the battle's screens, whose troop calls it follows).
DoFile("Spells")

-- The scenes that stand in for the world level until it exists ("-nologo" starts on them).
DoFile("TestScenes")
