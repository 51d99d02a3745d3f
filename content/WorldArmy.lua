-- Places the enemy armies on the demo continent. The world level runs this script once,
-- when it creates its objects; WorldLevel.Armys (worldlevel.lua) says where each army
-- stands and Army (armys.lua) what it is made of.
--
-- An army is a circle of the ground holding world figures:
--   EnemyArmy:new(x, z, radius, name)  -- name: the army's key in WorldLevel.Armys
--   army:AddUnit(figure)               -- the army owns the figure from then on
--   army:SetAgressive(true)            -- the hero entering the circle starts a battle
-- Within 50 units of an aggressive army's circle its figures stop and face the hero.
--
-- Armies move and are drawn only while the camera is within the banners' visibility
-- distance, which the first banner fixes: give a figure its banner (SetStandart) BEFORE the
-- first AddUnit, or no army will ever wake up.

-- A figure of the kind (its key in Unit) at (x, z), ready to wander.
local function NewFigure(kind, x, z)
  local figure = WorldUnit:new(kind)
  local animation = Unit[kind].Animation
  figure:LoadAnim("MoveWorld", animation.MoveWorld)
  figure:LoadAnim("Stop", animation.Stop)
  figure:SetPos(x, z)
  figure:SetRotY(math.random(0, 359))
  figure:PlayAnim("MoveWorld", false, true)
  return figure
end

-- The armies on the map, by name.
WorldArmies = {}

-- The army of WorldLevel.Armys[name]: one figure per troop of Army[name] (at most
-- `figures`), spread over its circle; the first figure carries the banner.
local function PlaceArmy(name, aggressive, figures, banner)
  local where = WorldLevel.Armys[name].armyPos
  local x, z, radius = where[1], where[2], where[3]
  local army = EnemyArmy:new(x, z, radius, name)
  local troops = Army[name].troops
  for i = 1, math.min(#troops * 2, figures) do
    local troop = troops[(i - 1) % #troops + 1]
    local angle = i * 2.4
    local figure = NewFigure(troop.creature, x + math.cos(angle) * radius * 0.5, z + math.sin(angle) * radius * 0.5)
    if i == 1 and banner then figure:SetStandart(Standard[banner].WorldFileName) end
    army:AddUnit(figure)
  end
  army:SetAgressive(aggressive)
  -- Kept by name, so that a won battle can take the army off the map (TacticLevel:EndBattle);
  -- an army beaten before stays off it.
  WorldArmies[name] = army
  if WorldLevel.Armys[name].Defeated == true then army:Disable() end
  return army
end

-- The armies as the world editor shows them: one marker per entry of ArmyPos
-- (Continent<n>ArmyPos.lua, run by worldlevelEdit.lua). WorldArmy.new(name) makes the army
-- table the editor works with:
--   Name           the army's name (a key of ArmyPos and of Army)
--   armyPos        its ArmyPos entry {x = , z = , radius = } (the same table)
--   SetPos(x, z)   the editor moved the marker: the entry follows
--   SetRadius(r)   the editor's radius box: the entry follows
--   delete()       the editor deleted the marker (it has already taken the entry out of
--                  ArmyPos)
--   editorArmy     the marker itself (the program's class EditorArmy)
-- The editor calls WorldArmy.new when it places an army; a name without an ArmyPos entry
-- gives nil. A name that already has a marker gets a new one in place of the old.
WorldArmy = WorldArmy or {}
WorldArmy.armies = {}

function WorldArmy.new(name)
  local pos = type(ArmyPos) == "table" and ArmyPos[name]
  if type(pos) ~= "table" then return nil end
  local old = WorldArmy.armies[name]
  if old ~= nil then old.delete() end
  local army = { Name = name, armyPos = pos }
  -- The editor may call these as functions or as methods (army:SetPos(x, z)).
  army.SetPos = function(a, b, c)
    if type(a) == "table" then a, b = b, c end
    if type(a) == "number" and type(b) == "number" then
      army.armyPos.x = a
      army.armyPos.z = b
    end
  end
  army.SetRadius = function(a, b)
    if type(a) == "table" then a = b end
    if type(a) == "number" then army.armyPos.radius = a end
  end
  army.delete = function()
    local marker = army.editorArmy
    army.editorArmy = nil
    if WorldArmy.armies[name] == army then WorldArmy.armies[name] = nil end
    if marker ~= nil then marker:delete() end
  end
  -- Kept here, so that the marker lives as long as its army.
  WorldArmy.armies[name] = army
  if EditorArmy ~= nil then army.editorArmy = EditorArmy:new(army) end
  return army
end

if enableEditor then
  -- The editor shows markers in place of the armies' figures, which would wander off.
  local names = {}
  for name in pairs(type(ArmyPos) == "table" and ArmyPos or {}) do names[#names + 1] = name end
  table.sort(names, function(a, b) return tostring(a) < tostring(b) end)
  for _, name in ipairs(names) do WorldArmy.new(name) end
else
  -- The pack near the town ignores the hero; the forest pack south-east of the start attacks
  -- whoever walks into its circle.
  PlaceArmy("WolfPack", false, 3, "Wolves")
  PlaceArmy("ForestWolves", true, 5, "Wolves")
end
