-- The scenes that stand in for the world level until it exists: "-nologo" starts on them,
-- and so does a new game chosen in the hero choice. The engine starts on the scene that
-- First names. Each scene is a table:
--   Color    ARGB colour of a rectangle drawn over the cleared screen
--   Rect     {x, y, width, height} of that rectangle on an 800 x 600 screen (default: all)
--   Update   function(self, elapsedMs), called once per update
--   OnKey    function(self, keyCode, isDown), called for each key event
--   Activate function(self) and Resume function(self), when the scene becomes current
--   FPS      {x, y, size [, intervalSeconds, font, texture]}: a frame-rate counter at (x, y)
--            on an 800 x 600 screen (defaults: every second, "fCenturyGothic", "checkers.tga")
--   Camera   {Target = {x, y, z}, Rotation = {pitch, yaw, roll}, Distance = d}
--   Models   {{model, effect, {x, y, z}, yaw, scale}, ...}: models standing in the scene;
--            animated ones play all their frames over and over
--   World    {"sky", "sun", "clouds", "continent", "grass", "forest", "water", "flares"}: the
--            demo continent's sky, ground, grass, forests (when WorldLevel.Forest has any)
--            and water, made in this order under the time of day of the continent's day
--            script; the continent is refined around the camera once made
--   Walker   {model, effect, speed, {{x, z}, ...}, scale}: a figure walking the path on the
--            ground at `speed` units a second, there and back; the camera follows it
--   GUI      "Name": instead of a plain scene, the interface screen GUIScene.Name; opening
--            it always keeps the way back, and closing the screen returns to its opener
-- While a scene is current, objects made by scripts (ParticleSystem:new()) join it.
-- A scene switches by setting, during Update or OnKey:
--   self.Next = "Name" (with self.Return = true to be able to come back), self.Back = true
--   to go back to the scene that opened it, or self.Quit = true to end the game.
TestScenes = {
  First = "Title",

  Title = {
    Color = 0xFF3A6EA5,
    Rect = {200, 150, 400, 300},
    Update = function(self, elapsedMs)
      self.Frames = (self.Frames or 0) + 1
    end,
    OnKey = function(self, key, isDown)
      if isDown then
        self.LastKey = key
        if key == 1 then self.Quit = true end  -- Esc ends the game
        if key == 28 then                       -- Enter shows the heroes
          self.Next = "Heroes"
          self.Return = true
        end
        if key == 60 then                       -- F2 opens the interface test screen
          self.Next = "Interface"
        end
        if key == 61 then                       -- F3 shows the world map's ground and water
          self.Next = "World"
          self.Return = true
        end
        if key == 62 then                       -- F4 lays a battle field with two armies
          self.Next = "Battle"
          self.Return = true
        end
      end
    end,
  },

  -- Every kind of interface element on one screen (content/gui/TestScreen.lua).
  Interface = { GUI = "TestScreen" },

  -- The three heroes, a wolf and some scenery, animating, with a glow rising behind them.
  Heroes = {
    Camera = { Target = {0, 2.2, 0}, Rotation = {10, 0, 0}, Distance = 10 },
    Models = {
      {"heroWarrior.skm;1;heroWarrior.ska", "Creature", {-4, 0, 0}, 180, 2},
      {"heroMage.skm;1;heroMage.ska", "Creature", {0, 0, 0}, 180, 2},
      {"heroValkyrie.skm;1;heroValkyrie.ska", "Creature", {4, 0, 0}, 180, 2},
      {"creatureWolf.skm;1;creatureWolf.ska", "Creature", {-2, 0, -1.5}, 130, 2},
      {"Tree", "Creature", {8, 0, 6}, 0, 2},
      {"House", "Creature", {-9, 0, 9}, 200, 2},
    },
    Activate = function(self)
      if not self.Glow then
        self.Glow = ParticleSystem:new(true)
        self.Glow:LoadFromFile("particles/RankGlow.psp")
        self.Glow:SetPos(0, 0, 2)
        self.Glow:Start(1000)
      end
    end,
    OnKey = function(self, key, isDown)
      if isDown and key == 1 then self.Back = true end  -- Esc goes back
    end,
  },

  -- The demo continent from above its western shallows, and a warrior wading along the
  -- coast and back.
  World = {
    World = {"sky", "sun", "clouds", "continent", "grass", "forest", "water", "flares"},
    Camera = { Target = {-605, 0, 0}, Rotation = {-35, 60, 0}, Distance = 30 },
    -- Down the beach, knee-deep along the shore (the ground a unit under the water) and
    -- back up the beach.
    Walker = {"heroWarrior.skm;1;heroWarrior.ska", "Creature", 30,
              {{-612, -62}, {-626.7, -60}, {-582.2, 60}, {-570, 60}}, 2},
    OnKey = function(self, key, isDown)
      if isDown and key == 1 then self.Back = true end  -- Esc goes back
    end,
  },

  -- A battle field laid on the meadow where the forest's wolves roam, the hero's army (the
  -- warrior and two troops of archers) south of the centre and two packs of wolves north,
  -- placed by TacticLevel's placing tables. The cell outlines are shown.
  Battle = {
    World = {"sky", "sun", "continent"},
    Camera = { Target = {-440, 0, -40}, Rotation = {-40, 0, 0}, Distance = 45 },
    FPS = {10, 10, 16},  -- its text manager also draws the numbers rising from hits
    Battle = {
      Centre = {-440, -40},
      Radius = 60,
      Grid = true,
      Hero = {},   -- filled below
      Enemy = {},
    },
    OnKey = function(self, key, isDown)
      if isDown and key == 1 then self.Back = true end  -- Esc goes back
    end,
  },
}

-- A troop of the test battle: `count` creatures of the unit, each with its own copy of the
-- unit's battle numbers, as an army's troop hands them to the battle.
local function TestTroop(unit, count)
  local function Copy(t)
    local c = {}
    for k, v in pairs(t) do c[k] = type(v) == "table" and Copy(v) or v end
    return c
  end
  local troop = { Unit = unit, BattleParams = Copy(Unit[unit].BattleParams), Units = {} }
  for i = 1, count do troop.Units[i] = { BattleParams = Copy(Unit[unit].BattleParams) } end
  return troop
end

TestScenes.Battle.Battle.Hero = { TestTroop("Warrior", 1), TestTroop("Archer", 3), TestTroop("Archer", 2) }
TestScenes.Battle.Battle.Enemy = { TestTroop("Wolf", 5), TestTroop("Wolf", 4) }

