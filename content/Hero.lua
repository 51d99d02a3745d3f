-- The hero classes the player can choose. Each class entry holds its current skin and, per
-- skin, the animations of its figure; the world map reads the rest of the entry when it
-- places the hero (see the fields below the skins). A figure is a skinned model named
-- "mesh.skm;levels;track.ska"; an animation is a range of frames of its track (the clip list
-- <mesh>.clips that the model converter writes gives the ranges: idle, walk, attack and
-- rankchange). RankChange is {model, first, loop start, loop end, last, weight}; each entry
-- of RankChangeGlow is a particle burst {delay in steps of 1/30 s, height above the hero,
-- weight, particle file}.
--
-- The world map's clip lists: each is a list of {model, first, last, weight} entries played
-- as an endless, randomly varied performance (a larger weight is chosen more often):
-- WaitWorld while the hero stands, MoveWorld while he walks, WalkBack while he steps back,
-- RotateLeft and RotateRight for turning on the spot. The demo figures step back with their
-- walk played backwards ("walkback") and have no clips of their own for turning: they stand.
local function Skin(model, rankChangeFirst, rankChangeLast)
  return {
    Animation = {
      Idle = {{model, 0, 60, 1}},
      Walk = {{model, 61, 91, 1}},
      Attack = {{model, 92, 122, 1}},
      RankChange = {model, rankChangeFirst, rankChangeFirst, rankChangeLast, rankChangeLast, 1},
      WaitWorld = {{model, 0, 60, 1}},
      MoveWorld = {{model, 61, 91, 1}},
      WalkBack = {{model, 163, 193, 1}},
      RotateLeft = {{model, 0, 60, 1}},
      RotateRight = {{model, 0, 60, 1}},
    },
    RankChangeGlow = {
      {0, 0.0, 1, "particles/RankGlow.psp"},
      {12, 3.0, 1, "particles/Sparks.psp"},
    },
  }
end

-- Where a new game puts the hero on the demo continent: on the grass above the western
-- beach. x, z: the place; rot: the yaw in degrees (90 faces west, toward the sea; 212 faces
-- Riverford, at -500, 170, north-east of the place, so the first view shows the town with
-- the camera behind the hero); preset: the camera preset (camera.lua) the game starts with,
-- to: the preset the camera then flies to (and takes at once when a saved game is loaded).
local START = { x = -570, z = 60, rot = 212, preset = "p2", to = "p1" }

-- One class entry. BaseSkin: the skin a new hero wears; AngleIncrLeft / AngleIncrRight:
-- turn steps in degrees kept for the turning clips; beginBattleExp / beginMagicExp: the
-- leader and mage experience a new hero starts with.
local function Class(model, battleExp, magicExp)
  return {
    CurSkin = "Base",
    BaseSkin = "Base",
    Skins = { Base = Skin(model, 123, 162) },
    Start = START,
    AngleIncrLeft = { 3, 6, 9 },
    AngleIncrRight = { 3, 6, 9 },
    beginBattleExp = battleExp,
    beginMagicExp = magicExp,
  }
end

Hero = {
  Warrior = Class("heroWarrior.skm;1;heroWarrior.ska", 150, 50),
  Mage = Class("heroMage.skm;1;heroMage.ska", 50, 150),
  Valkyr = Class("heroValkyrie.skm;1;heroValkyrie.ska", 100, 100),
  -- The hero's belongings. Init is called once when the world map sets the hero up.
  Inventory = {
    Items = {},
    Init = function()
      Hero.Inventory.Items = {}
    end,
  },
}

-- The class of the hero: the world level's (WorldLevel.heroClass, set when the level is
-- built and by a loaded game), else the one the hero choice set (heroType), else the warrior.
function HeroClass()
  local class = type(WorldLevel) == "table" and WorldLevel.heroClass or nil
  if type(class) ~= "string" then class = type(heroType) == "string" and heroType or "Warrior" end
  return class
end

-- What the battle and the scripts read of the hero as a unit (CWorldHero:GetTable()); the
-- world map's spell book shows its BattleParams.Magic and .Intelligence. UseHeroClass makes
-- these the numbers of the class's own battle unit (Unit[class], Units.lua), the ones the
-- hero goes into battle with, so that the book on the map and the book in battle agree.
Unit = Unit or {}
Unit.Hero = Unit.Hero or { BattleParams = {} }

-- Makes the class the hero's: the world level's class and the hero's numbers as a unit.
function UseHeroClass(class)
  if type(WorldLevel) == "table" then WorldLevel.heroClass = class end
  local unit = Unit[class]
  if type(unit) == "table" and type(unit.BattleParams) == "table" then Unit.Hero.BattleParams = unit.BattleParams end
end

-- Called when the hero's rank-change scene has ended: the hero has reached a new level.
function FuncLevel()
  HeroLevelsGained = (HeroLevelsGained or 0) + 1
end
