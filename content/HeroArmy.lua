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
-- its parts). HeroArmy.Check refuses a saved army that is not one the battle could take (see
-- TacticLevel.lua): the hero's troop first, at most 11 troops of 1 to 10 creatures of known
-- units, each creature fresh (1) or wounded with hit points above 0 and no more than its
-- unit has. The error names the field.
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

-- The most hit points a creature of the troop may have: its unit's, or for the hero's troop
-- the largest of the hero classes' units.
local function HealthLimit(unitName)
  local names = unitName == "Hero" and { "Warrior", "Mage", "Valkyr" } or { unitName }
  local limit = nil
  for _, name in ipairs(names) do
    local unit = type(Unit) == "table" and Unit[name] or nil
    local params = type(unit) == "table" and unit.BattleParams or nil
    local health = type(params) == "table" and params.Health or nil
    if type(health) == "number" and (limit == nil or health > limit) then limit = health end
  end
  return limit
end

-- The first field of the saved troops that the battle could not take, with what is wrong
-- with it; nil when the troops are whole.
local function DamagedTroopField(troops)
  local at = "Serialize.HeroArmy.Troops"
  if type(troops) ~= "table" then return at, "is not a table" end
  if #troops < 1 or #troops > 11 then return at, "holds " .. #troops .. " troops, not 1 to 11" end
  for i, troop in ipairs(troops) do
    local field = at .. "[" .. i .. "]"
    if type(troop) ~= "table" then return field, "is not a table" end
    if type(troop.Unit) ~= "string" then return field .. ".Unit", "is not a unit name" end
    if i == 1 and troop.Unit ~= "Hero" then return field .. ".Unit", "is not the hero's troop" end
    if i > 1 and (type(Unit) ~= "table" or type(Unit[troop.Unit]) ~= "table") then
      return field .. ".Unit", "names no unit: " .. troop.Unit
    end
    if type(troop.Units) ~= "table" then return field .. ".Units", "is not a table" end
    local count = #troop.Units
    if count < 1 or count > 10 then
      return field .. ".Units", "holds " .. count .. " creatures, more or fewer than a troop may"
    end
    local limit = HealthLimit(troop.Unit)
    for k, creature in ipairs(troop.Units) do
      local health = type(creature) == "table" and creature.Health or nil
      if creature ~= 1 and not (type(health) == "number" and health > 0 and (limit == nil or health <= limit)) then
        return field .. ".Units[" .. k .. "]", "is not a creature of the unit"
      end
    end
  end
  return nil
end

function HeroArmy.Save(s)
  if type(HeroArmy.Troops) == "table" then s.HeroArmy = { Troops = CopyTroops(HeroArmy.Troops) } end
end

-- A save without the army (one from before the army was saved) keeps the running army.
function HeroArmy.Check(s)
  if s.HeroArmy == nil then return end
  if type(s.HeroArmy) ~= "table" then error("Serialize.HeroArmy is not a table", 0) end
  local field, what = DamagedTroopField(s.HeroArmy.Troops)
  if field ~= nil then error(field .. " " .. what, 0) end
end

function HeroArmy.Load(s)
  local saved = type(s.HeroArmy) == "table" and s.HeroArmy.Troops or nil
  if DamagedTroopField(saved) == nil then HeroArmy.Troops = CopyTroops(saved) end
end
