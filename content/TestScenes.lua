-- The screens the game starts with until the menus exist. The engine starts on the scene
-- that First names. Each scene is a table:
--   Color    ARGB colour of a rectangle drawn over the cleared screen
--   Rect     {x, y, width, height} of that rectangle on an 800 x 600 screen (default: all)
--   Update   function(self, elapsedMs), called once per update
--   OnKey    function(self, keyCode, isDown), called for each key event
--   Activate function(self) and Resume function(self), when the scene becomes current
--   FPS      {x, y, size [, intervalSeconds, font, texture]}: a frame-rate counter at (x, y)
--            on an 800 x 600 screen (defaults: every second, "fCenturyGothic", "checkers.tga")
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
      end
    end,
  },
}
