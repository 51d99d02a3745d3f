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

-- The pack near the town ignores the hero; the forest pack south-east of the start attacks
-- whoever walks into its circle.
PlaceArmy("WolfPack", false, 3, "Wolves")
PlaceArmy("ForestWolves", true, 5, "Wolves")
