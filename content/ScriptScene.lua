-- Scripted scenes of the world map. ScriptScene holds one table per scene:
--   NeedStart  function(): a true result starts the scene (asked on every update until then;
--              a scene plays once)
--   Script     the steps, in order: {InitTime = "m:s:f", Do = function() ... end}; InitTime
--              counts minutes, seconds and frames of 1/30 s from the scene's start (colons
--              or blanks between them), and Do runs once that time has come
--   Camera     (optional) the camera's flight while the scene plays: keys
--              {pos = {x, y, z}, rot = {pitch, yaw, roll}, {seconds, frames}}, the time
--              being that of the flight from the previous key (from the camera's own place
--              for the first)
-- While a scene plays the camera closes in on the hero.

-- The river ford: set ScriptSceneDemoStart to true (a quest or a talk would) and the camera
-- sweeps over the ford while two lines appear.
ScriptSceneDemoSteps = 0

ScriptScene = {
  RiverFord = {
    NeedStart = function()
      return ScriptSceneDemoStart == true
    end,

    Script = {
      {
        InitTime = "0:0:15",
        Do = function()
          ScriptSceneDemoSteps = ScriptSceneDemoSteps + 1
          print("The river runs shallow here: the ford is open.")
        end,
      },
      {
        InitTime = "0 2 0",
        Do = function()
          ScriptSceneDemoSteps = ScriptSceneDemoSteps + 1
          ScriptSceneDemoStart = false
          print("Beyond the water, smoke rises from a camp.")
        end,
      },
    },

    Camera = {
      { pos = {40, 18, -30}, rot = {-25, 20, 0}, {1, 0} },
      { pos = {55, 14, -12}, rot = {-18, 55, 0}, {1, 15} },
      { pos = {48, 22, 5}, rot = {-30, 110, 0}, {0, 20} },
    },
  },
}
