-- The battle's table. The world level runs this script when it starts; the battle reads and
-- fills it. armyWhoAttack is the enemy army that attacked the hero (nil outside a battle):
-- an army sets it when it starts the battle, and a saved game restores it.
TacticLevel = {
  armyWhoAttack = nil,
}

-- Placing of the armies at a battle's start. Cells are {column, row} of the hex field, the
-- centre cell being {0, 0}; the hero's army stands south (negative rows), the enemy north.
-- Each troop stands in the pattern OffsUnit around its head cell; the enemy's side uses the
-- pattern turned round. Every slot below holds a troop of ten apart from the others, all
-- inside the field of TacticLevel.Radius.
--
-- The letter of a slot also orders troops of equal speed in battle: F to J give 1, 3, .., 9,
-- A to E 11, .., 19, M to Q 2, .., 10, R to V 12, .., 20; any other letter 0.

-- Creature k of a troop (from 1) stands {dcol, drow} from the head cell: a block of three
-- columns and three rows with the tenth creature beside it.
TacticLevel.OffsUnit = {
  { 0, 0 }, { -1, 0 }, { 1, 0 },
  { 0, -1 }, { -1, -1 }, { 1, -1 },
  { 0, -2 }, { -1, -2 }, { 1, -2 },
  { 2, 0 },
}

-- The hero's slots, one per troop of the hero's army in order. The first troop is the hero
-- himself, alone: he stands well behind the middle of his army, since the battle is lost
-- when he falls and the wolves go for the troop of fewest creatures they can reach. The
-- others fill the front line, then the line behind it, then one on the left wing.
local heroSlots = {
  { liter = "M", headPos = { 0, -9 } },
  { liter = "F", headPos = { 0, -3 } },
  { liter = "G", headPos = { -4, -3 } },
  { liter = "H", headPos = { 4, -3 } },
  { liter = "I", headPos = { -8, -3 } },
  { liter = "J", headPos = { 8, -3 } },
  { liter = "N", headPos = { -4, -7 } },
  { liter = "O", headPos = { 4, -7 } },
  { liter = "P", headPos = { -8, -7 } },
  { liter = "Q", headPos = { 8, -7 } },
  { liter = "K", headPos = { -12, -3 } },
}

-- Entry i is the slot of the hero's troop i; troops without creatures leave theirs empty.
function TacticLevel:PlacingHeroTroop()
  local result = {}
  for i, slot in ipairs(heroSlots) do
    result[i] = { liter = slot.liter, headPos = { slot.headPos[1], slot.headPos[2] } }
  end
  return result
end

-- The enemy's slots in the order they are filled (entries 11 to 20): the hero's lines
-- turned round, D (the fourth troop, the forest pack's shaman) behind A.
TacticLevel.OrderPlace = {
  [11] = "A", [12] = "B", [13] = "C", [14] = "D", [15] = "E",
  [16] = "R", [17] = "S", [18] = "T", [19] = "U", [20] = "V",
}

-- Per letter: the enemy troop standing there (from 1; 900 or more leaves the slot empty, as
-- does a number beyond the enemy's troops) and its head cell.
TacticLevel.PlaceTroop = {
  A = { uiTroop = 1, headPos = { 0, 3 } },
  B = { uiTroop = 2, headPos = { -4, 3 } },
  C = { uiTroop = 3, headPos = { 4, 3 } },
  D = { uiTroop = 4, headPos = { 0, 7 } },
  E = { uiTroop = 5, headPos = { 8, 3 } },
  R = { uiTroop = 6, headPos = { -8, 3 } },
  S = { uiTroop = 7, headPos = { -4, 7 } },
  T = { uiTroop = 8, headPos = { 4, 7 } },
  U = { uiTroop = 9, headPos = { -8, 7 } },
  V = { uiTroop = 10, headPos = { 8, 7 } },
}

-- The battle field's radius in world units around the attacking army's place: it sets the
-- number of cells and keeps the battle camera in. The rim closes the cells whose centres lie
-- 4.2 units inside it, so 110 keeps every slot open: the farthest creature (the eighth of
-- slot K) stands 102 units from the centre.
TacticLevel.Radius = 110

-- The acting troop's description; the battle fills it each turn.
TacticLevel.CurrentTroop = {}

-- The camera's opening flight round the field before the first turn: it circles the centre
-- three quarters of a turn at Speed degrees per second, dist units away, looking down at x
-- degrees and starting from the bearing y.
FlyCameraBeforeBattle = FlyCameraBeforeBattle or { Speed = 90, dist = 55, x = -35, y = 0 }

-- The most troops a side and creatures a troop may hold.
TacticLevel.MAX_TROOPS = 11
TacticLevel.MAX_ENEMY_TROOPS = 10   -- the enemy's slots in OrderPlace
TacticLevel.MAX_CREATURES = 10      -- the places of OffsUnit

-- An error of the set-up, naming what is wrong.
local function Fail(what)
  error("TacticLevel:Init: " .. what, 0)
end

-- A deep copy of a table of numbers, strings, booleans and tables.
local function Copy(t)
  local c = {}
  for k, v in pairs(t) do c[k] = type(v) == "table" and Copy(v) or v end
  return c
end

-- The unit key of the hero himself: his class (Warrior, Mage or Valkyr).
function TacticLevel.HeroUnit()
  return HeroClass()
end

-- A troop of the battle: unit, the troop's numbers (a copy of the unit's), and one entry per
-- creature with its own copy; health, when given, is the creature's hit points left.
local function BattleTroop(unit, healths, where)
  local entry = type(Unit) == "table" and Unit[unit] or nil
  if type(entry) ~= "table" or type(entry.BattleParams) ~= "table" then
    Fail(where .. ": no unit Unit." .. tostring(unit) .. " with BattleParams")
  end
  if #healths > TacticLevel.MAX_CREATURES then
    Fail(where .. ": " .. #healths .. " creatures, at most " .. TacticLevel.MAX_CREATURES)
  end
  local troop = { Unit = unit, BattleParams = Copy(entry.BattleParams), Units = {} }
  for k, health in ipairs(healths) do
    local params = Copy(entry.BattleParams)
    if health ~= true then params.Health = health end
    troop.Units[k] = { BattleParams = params }
  end
  return troop
end

-- The hero's side from HeroArmy.Troops (HeroArmy.lua): the hero's troop first.
local function HeroSide()
  if type(HeroArmy) ~= "table" then Fail("HeroArmy is not a table") end
  local troops = HeroArmy.Troops
  if type(troops) ~= "table" then Fail("HeroArmy.Troops is not a table") end
  if #troops == 0 or type(troops[1]) ~= "table" or troops[1].Unit ~= "Hero" then
    Fail("HeroArmy.Troops[1] is not the troop Hero")
  end
  if #troops > TacticLevel.MAX_TROOPS then
    Fail("HeroArmy.Troops holds " .. #troops .. " troops, at most " .. TacticLevel.MAX_TROOPS)
  end
  local side = {}
  for i, troop in ipairs(troops) do
    local where = "HeroArmy.Troops[" .. i .. "]"
    if type(troop) ~= "table" or type(troop.Units) ~= "table" then Fail(where .. ".Units is not a table") end
    local healths = {}
    for k, creature in ipairs(troop.Units) do
      local health = type(creature) == "table" and creature.Health or nil
      healths[k] = (type(health) == "number" and health > 0) and health or true
    end
    local unit = troop.Unit
    if i == 1 then
      unit = TacticLevel.HeroUnit()
      healths = { true }   -- the hero goes into every battle whole and alone in his troop
    end
    side[i] = BattleTroop(unit, healths, where)
  end
  return side
end

-- The enemy's side from Army[armyWhoAttack.Name].troops (armys.lua): {creature, qn} each.
local function EnemySide(army)
  if type(army) ~= "table" then Fail("TacticLevel.armyWhoAttack is not a table") end
  local name = army.Name
  if type(name) ~= "string" then Fail("TacticLevel.armyWhoAttack.Name is not a string") end
  local pos = army.armyPos
  if type(pos) ~= "table" or type(pos[1]) ~= "number" or type(pos[2]) ~= "number" then
    Fail("TacticLevel.armyWhoAttack.armyPos of " .. name .. " is not {x, z, radius}")
  end
  local kind = type(Army) == "table" and Army[name] or nil
  if type(kind) ~= "table" or type(kind.troops) ~= "table" then Fail("Army." .. name .. ".troops is not a table") end
  if #kind.troops == 0 then Fail("Army." .. name .. ".troops is empty") end
  if #kind.troops > TacticLevel.MAX_ENEMY_TROOPS then
    Fail("Army." .. name .. ".troops holds " .. #kind.troops .. " troops, at most " .. TacticLevel.MAX_ENEMY_TROOPS)
  end
  local side = {}
  for i, troop in ipairs(kind.troops) do
    local where = "Army." .. name .. ".troops[" .. i .. "]"
    if type(troop) ~= "table" or type(troop.creature) ~= "string" then Fail(where .. ".creature is not a string") end
    local qn = troop.qn
    if type(qn) ~= "number" or qn ~= qn or qn < 1 or qn > TacticLevel.MAX_CREATURES then
      Fail(where .. ".qn is not a number from 1 to " .. TacticLevel.MAX_CREATURES)
    end
    local healths = {}
    for k = 1, math.floor(qn) do healths[k] = true end
    side[i] = BattleTroop(troop.creature, healths, where)
  end
  return side
end

-- The names of the armies on the world map now (enabled: WorldMapMarks, answered by the
-- world level), as a set; nil where no world level answers.
local function ArmiesOnMap()
  local marks = type(WorldMapMarks) == "function" and WorldMapMarks() or nil
  if type(marks) ~= "table" or type(marks.armies) ~= "table" then return nil end
  local names = {}
  for _, army in ipairs(marks.armies) do
    if type(army) == "table" and type(army[1]) == "string" then names[army[1]] = true end
  end
  return names
end

-- Called by the battle as it sets up, before the field is laid: builds the two sides
-- (TacticLevel.HeroArmyTroops and TacticLevel.EnemyArmyTroops, arrays of
-- {Unit, BattleParams, Units = {{BattleParams}, ..}}) from the hero's army and the attacking
-- army. A missing or wrong value is an error naming it; nothing is changed then.
function TacticLevel:Init()
  local enemy = EnemySide(self.armyWhoAttack)
  local hero = HeroSide()
  self.HeroArmyTroops = hero
  self.EnemyArmyTroops = enemy
  -- The battle reads the army's place as armyPos.x and armyPos.z.
  local pos = self.armyWhoAttack.armyPos
  pos.x, pos.z = pos.x or pos[1], pos.z or pos[2]
  self.CurrentTroop = {}
  self.usedScapegoat = false
  self.result = nil
  -- The armies of the world map stay on the map while the battle borrows its ground: their
  -- figures (the attacker's among them, standing on the field) rest unseen until the battle
  -- hands control back (DeInit). Only the armies on the map are put to rest: one that is off
  -- it (beaten, or hidden by a script) stays off after the battle.
  self.armiesAtRest = {}
  local onMap = ArmiesOnMap()
  for name, army in pairs(type(WorldArmies) == "table" and WorldArmies or {}) do
    local beaten = type(WorldLevel) == "table" and type(WorldLevel.Armys) == "table" and
                   type(WorldLevel.Armys[name]) == "table" and WorldLevel.Armys[name].Defeated == true
    if not beaten and (onMap == nil or onMap[name]) then
      army:Disable()
      self.armiesAtRest[name] = army
    end
  end
end

-- What happens when an army is beaten, by its name. The forest pack finishes Brenna's quest,
-- and a note in the journal records it (her thanks follow when the hero reports to her).
TacticLevel.OnArmyDefeated = {
  ForestWolves = function()
    if type(Quest) == "table" and type(Quest.WolvesOfTheForest) == "table" then
      Quest.WolvesOfTheForest.PackDefeated = true
    end
    if type(Journal) == "table" and type(Journal.Add) == "function" then
      Journal:Add("WolvesOfTheForestBroken",
        "I broke the wolf pack of the old forest. Captain Brenna in Riverford will want to hear of it.")
    end
  end,
}

-- The battle's turn engine as the battle screen got it (nil outside a battle).
local function Engine()
  local screen = type(GUIScene) == "table" and GUIScene.TacticLevel or nil
  return type(screen) == "table" and screen.engine or nil
end

-- The live creatures of each of the hero's troops, by troop number, as far as the battle
-- tells: from the turn engine (QnLive), else from the dead the level counts
-- (TacticLevel.Scene:GetDeadTroops(), troop numbers from 0), else none lost.
local function Survivors(self, engine, heroCount)
  local survivors = {}
  if engine ~= nil and engine.QnLive ~= nil then
    for i = 1, heroCount do survivors[i] = math.max(0, math.floor(tonumber(engine:QnLive(i)) or 0)) end
    return survivors
  end
  local level = self.Scene
  local dead = level ~= nil and level.GetDeadTroops ~= nil and level:GetDeadTroops() or nil
  for _, entry in ipairs(type(dead) == "table" and dead or {}) do
    local i = type(entry) == "table" and tonumber(entry.liter) or nil
    local troop = i ~= nil and type(self.HeroArmyTroops) == "table" and self.HeroArmyTroops[math.floor(i) + 1] or nil
    if troop ~= nil then
      survivors[math.floor(i) + 1] = math.max(0, #troop.Units - math.floor(tonumber(entry.qn) or 0))
    end
  end
  return survivors
end

-- Records a won battle (once): the army is marked beaten (armyWhoAttack.Defeated = true),
-- leaves the map and its OnArmyDefeated entry runs; the hero's army keeps its survivors (the
-- dead leave HeroArmy.Troops from the end of each troop, troops left empty are dropped, the
-- hero's own troop stays). TacticLevel.result becomes "victory". The victory screen calls it
-- too, so that a victory counts even when the battle could not tell who won.
function TacticLevel:RecordVictory()
  if self.result == "victory" then return end
  self.result = "victory"
  local army = self.armyWhoAttack
  if type(army) == "table" then
    army.Defeated = true
    -- Off the map, or the hero, set down where the battle was, would meet it again.
    local onMap = type(WorldArmies) == "table" and WorldArmies[army.Name] or nil
    if onMap ~= nil then onMap:Disable() end
    local handler = self.OnArmyDefeated[army.Name]
    if type(handler) == "function" then handler() end
  end
  local troops = type(HeroArmy) == "table" and HeroArmy.Troops or nil
  if type(troops) ~= "table" then return end
  local heroCount = type(self.HeroArmyTroops) == "table" and #self.HeroArmyTroops or 0
  local survivors = Survivors(self, Engine(), heroCount)
  local kept = {}
  for i, troop in ipairs(troops) do
    if i == 1 then
      kept[#kept + 1] = troop
    elseif type(troop) == "table" and type(troop.Units) == "table" then
      local left = math.min(#troop.Units, survivors[i] or #troop.Units)
      local units = {}
      for k = 1, left do units[k] = troop.Units[k] end
      if left > 0 then kept[#kept + 1] = { Unit = troop.Unit, Units = units } end
    end
  end
  HeroArmy.Troops = kept
end

-- Called by the battle when it is over, before the end screen opens. The hero's side has won
-- when it has a living troop and no enemy troop has one (the turn engine's LifeTroop); then
-- the victory is recorded (RecordVictory). Otherwise TacticLevel.result is "defeat", or nil
-- when the battle cannot tell.
function TacticLevel:EndBattle()
  local engine = Engine()
  if engine == nil or engine.LifeTroop == nil then
    self.result = nil
    return
  end
  local heroCount = type(self.HeroArmyTroops) == "table" and #self.HeroArmyTroops or 0
  local total = heroCount + (type(self.EnemyArmyTroops) == "table" and #self.EnemyArmyTroops or 0)
  local enemyAlive, heroAlive = false, false
  for i = 1, total do
    local alive = engine:LifeTroop(i) == true
    if i > heroCount then enemyAlive = enemyAlive or alive else heroAlive = heroAlive or alive end
  end
  if heroAlive and not enemyAlive then
    self:RecordVictory()
  else
    self.result = "defeat"
  end
end

-- A saved game keeps the names of the beaten armies (Serialize.DefeatedArmies); loading marks
-- them beaten again, so that the world map leaves them off (WorldArmy.lua).
function TacticLevel.Save(s)
  s.DefeatedArmies = {}
  local armies = type(WorldLevel) == "table" and WorldLevel.Armys or nil
  for name, army in pairs(type(armies) == "table" and armies or {}) do
    if type(army) == "table" and army.Defeated == true then s.DefeatedArmies[#s.DefeatedArmies + 1] = name end
  end
end

-- The beaten armies are named by strings; a name the continent does not hold is left out by
-- Load (a mod may have taken the army away).
function TacticLevel.Check(s)
  if s.DefeatedArmies == nil then return end
  if type(s.DefeatedArmies) ~= "table" then error("Serialize.DefeatedArmies is not a table", 0) end
  for key, name in pairs(s.DefeatedArmies) do
    if type(name) ~= "string" then
      error("Serialize.DefeatedArmies[" .. tostring(key) .. "] is not an army's name", 0)
    end
  end
end

function TacticLevel.Load(s)
  local armies = type(WorldLevel) == "table" and WorldLevel.Armys or nil
  if type(s.DefeatedArmies) ~= "table" or type(armies) ~= "table" then return end
  for _, name in ipairs(s.DefeatedArmies) do
    if type(name) == "string" and type(armies[name]) == "table" then
      armies[name].Defeated = true
      local onMap = type(WorldArmies) == "table" and WorldArmies[name] or nil
      if onMap ~= nil then onMap:Disable() end
    end
  end
end

-- Called by the battle when it hands control back to the world map: forgets the battle's
-- tables. armyWhoAttack stays for the world map to read.
function TacticLevel:DeInit()
  -- The armies at rest come back to the map, but for one the battle has beaten.
  for name, army in pairs(type(self.armiesAtRest) == "table" and self.armiesAtRest or {}) do
    local beaten = type(WorldLevel) == "table" and type(WorldLevel.Armys) == "table" and
                   type(WorldLevel.Armys[name]) == "table" and WorldLevel.Armys[name].Defeated == true
    if not beaten and WorldArmies[name] == army then army:Enable() end
  end
  self.armiesAtRest = nil
  self.HeroArmyTroops = nil
  self.EnemyArmyTroops = nil
  self.CurrentTroop = {}
  self.SpellTargetTroop = nil
  if type(GUIScene) == "table" and type(GUIScene.TacticLevel) == "table" then
    GUIScene.TacticLevel.engine = nil
  end
end
