-- The table a saved game is written from and read back into.
DoFile("utils")

Serialize = {}

-- Hooks through which scripts add their own tables to a save. Each global named in Parts
-- that exists when the game is saved or loaded writes its state into Serialize with its
-- Save(s) and reads it back with its Load(s), in this order. Before anything of a loaded
-- game is applied, Check(s) of each part that has one raises an error when its part of the
-- table is damaged; the whole save is then refused and the game stays as it was.
--
-- EachPart calls method(s) of each part named in parts that has it, in order.
local function EachPart(parts, method, s)
  for _, name in ipairs(parts) do
    local part = _G[name]
    if type(part) == "table" and type(part[method]) == "function" then part[method](s) end
  end
end

-- The world a game was saved in: the continent (Serialize.curContinent) and the class of the
-- hero, which the hero writes as HeroPos.type (0 Warrior, 1 Mage, 2 Valkyr; the hero's own
-- check refuses any other). Loading makes that class the scripts' one too: the battle's hero
-- unit (WorldLevel.heroClass) and the class a rebuilt world starts with (heroType).
local HERO_CLASSES = { [0] = "Warrior", [1] = "Mage", [2] = "Valkyr" }

SavedWorld = {}

-- The engine names the continent in Serialize.curContinent when it changes continents; a
-- game that has not changed one yet is on the world level's.
function SavedWorld.Save(s)
  if s.curContinent == nil and type(WorldLevel) == "table" and type(WorldLevel.curContinent) == "number" then
    s.curContinent = WorldLevel.curContinent
  end
end

function SavedWorld.Load(s)
  local hero = type(s.HeroPos) == "table" and s.HeroPos.type or nil
  local class = type(hero) == "number" and HERO_CLASSES[math.floor(hero)] or nil
  if class == nil then return end
  heroType = class
  if type(WorldLevel) == "table" then WorldLevel.heroClass = class end
  if type(UseHeroClass) == "function" then UseHeroClass(class) end
end

-- The hero's gold (Serialize.HeroGold). A hero that a game builds, a loaded one among them,
-- starts with the gold of a new hero; the load gives him what he had when the game was
-- saved. A save without it (one from before the gold was kept) leaves him the new hero's.
-- His experience needs no keeping: it is his class's to begin with, and nothing adds to it.
-- A save keeps its numbers as floats (docs/saved-games.md): gold beyond what the purse holds
-- (as the largest purse comes back) is the most it holds.
SavedHero = {}

local GOLD_MAX, GOLD_MIN = 2147483647, -2147483648  -- what the hero's purse holds

-- The running hero's gold, or nil where there is no hero (or no live one).
local function HeroGold()
  if type(WorldHero) ~= "table" then return nil end
  local ok, gold = pcall(function() return WorldHero:GetGold() end)
  return ok and type(gold) == "number" and gold or nil
end

function SavedHero.Save(s)
  s.HeroGold = HeroGold()
end

function SavedHero.Check(s)
  local gold = s.HeroGold
  if gold == nil then return end
  if type(gold) ~= "number" or gold ~= gold or gold == math.huge or gold == -math.huge then
    error("Serialize.HeroGold is not an amount of gold", 0)
  end
end

function SavedHero.Load(s)
  local have = HeroGold()
  if type(s.HeroGold) ~= "number" or have == nil then return end
  -- In two steps, each within what the purse holds.
  WorldHero:SubGold(have)
  WorldHero:AddGold(math.max(GOLD_MIN, math.min(GOLD_MAX, s.HeroGold)))
end

SerializeTables = {
  Parts = { "SavedWorld", "SavedHero", "QuestLog", "Journal", "HeroArmy", "TacticLevel" },
  Save = function(self, s) EachPart(self.Parts, "Save", s) end,
  Load = function(self, s) EachPart(self.Parts, "Load", s) end,
  Check = function(self, s) EachPart(self.Parts, "Check", s) end,
}

-- Whether the loaded game needs the world built again before it is applied. A world that has
-- run (WorldLevel.Update counts its frames) holds what this session did to it: beaten armies
-- taken off the map, figures moved, a battle request pending. A loaded game starts instead
-- from the world as a new game builds it, so that it is the same game whenever it is loaded;
-- the world built for it loads it at once, before its first frame. A save naming another
-- continent loads where it is; one naming no continent the content holds (or none at all)
-- is refused by the load, whichever way it would go. Where no world runs (the main menu sets
-- SavedWorld.intoNewWorld while it loads), the save's world is built for it.
function NeedChangeContinent()
  if SavedWorld.intoNewWorld then return true end
  if type(WorldLevel) ~= "table" or type(WorldLevel.curContinent) ~= "number" then return false end
  if Serialize.curContinent ~= WorldLevel.curContinent then return false end
  return (WorldLevel.frame or 0) > 0
end

-- The world's actions. A loaded game that was saved as a battle began starts that battle
-- again through DoAction("Fight With Army", army name, hero attacks, true); the world's
-- scripts replace this table with their own.
Actions = Actions or {
  selfHero = false,
  DoAction = function(self, action, ...) end,
}
