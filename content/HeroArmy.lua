-- The hero's own army: the troops that follow the hero and fight beside him in battle.
-- The world map reads HeroArmy.Troops (one figure per creature follows the hero, in the
-- formation Forming: w wide and h deep) and calls HeroArmy.Init() once when it sets the hero
-- up; the battle (TacticLevel:Init in TacticLevel.lua) turns the troops into the hero's side.
--
-- A troop is {Unit = key of Unit (Units.lua), Units = {one entry per creature}}. The troop
-- "Hero" stands for the hero himself (his class's unit, Warrior, Mage or Valkyr): it must be
-- the first troop and hold one creature. A creature's entry is 1 (a fresh creature) or a
-- table {Health = hit points left} that the battle writes for a wounded survivor.
-- A side holds at most 11 troops of at most 10 creatures each.
HeroArmy = {
  Forming = { w = 10, h = 6 },
  -- The banner the hero's troops carry in battle: a key of Standard (armys.lua).
  Standard = "Hero",
}

-- The army a new game starts with: the hero, 5 archers and 6 swordsmen. An army that is
-- already there (a loaded game, a later call) is kept as it stands.
function HeroArmy.Init()
  if type(HeroArmy.Troops) == "table" then return end
  HeroArmy.Troops = {
    { Unit = "Hero", Units = { 1 } },
    { Unit = "Archer", Units = { 1, 1, 1, 1, 1 } },
    { Unit = "Swordsman", Units = { 1, 1, 1, 1, 1, 1 } },
  }
end

HeroArmy.Init()

-- A saved game keeps the army under Serialize.HeroArmy (Serialize.lua names this table among
-- its parts). A saved army that is not one the battle could take (see TacticLevel.lua: the
-- hero's troop first, at most 11 troops of 1 to 10 creatures of known units) is not loaded:
-- the army stays as it is.
local function CopyTroops(troops)
  local copy = {}
  for i, troop in ipairs(troops) do
    local units = {}
    for k, creature in ipairs(troop.Units) do
      units[k] = type(creature) == "table" and { Health = creature.Health } or 1
    end
    copy[i] = { Unit = troop.Unit, Units = units }
  end
  return copy
end

local function LoadableTroops(troops)
  if type(troops) ~= "table" or #troops < 1 or #troops > 11 then return false end
  for i, troop in ipairs(troops) do
    if type(troop) ~= "table" or type(troop.Unit) ~= "string" or type(troop.Units) ~= "table" then return false end
    if i == 1 and troop.Unit ~= "Hero" then return false end
    if i > 1 and (type(Unit) ~= "table" or type(Unit[troop.Unit]) ~= "table") then return false end
    if #troop.Units < 1 or #troop.Units > 10 then return false end
    for _, creature in ipairs(troop.Units) do
      local health = type(creature) == "table" and creature.Health or nil
      if creature ~= 1 and not (type(health) == "number" and health > 0 and health < math.huge) then return false end
    end
  end
  return true
end

function HeroArmy.Save(s)
  if type(HeroArmy.Troops) == "table" then s.HeroArmy = { Troops = CopyTroops(HeroArmy.Troops) } end
end

function HeroArmy.Load(s)
  local saved = type(s.HeroArmy) == "table" and s.HeroArmy.Troops or nil
  if LoadableTroops(saved) then HeroArmy.Troops = CopyTroops(saved) end
end
