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
