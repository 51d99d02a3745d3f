-- The credits: a window over the main menu whose lines rise a little, step by step. The
-- menu's "Credits" button opens it, and so does ExitGame(true) on the way back to the menu.
-- Escape or the "Back" link returns to the menu.
local FONT = "fCenturyGothic"
local WINDOW_W, WINDOW_H = 360, 260
local LINE_H = 20  -- from one credits line to the next

local LINES = {
  "Programming, art and sound:",
  "the Corvanex team",
  "Made with Lua, SDL, OpenGL and OpenAL",
}

GUIScene.Credits = {
  isChild = true,  -- Escape closes it

  Load = function(self)
    local W, H = Config.ScreenWidth, Config.ScreenHeight
    local ox, oy = math.floor((W - WINDOW_W) / 2), math.floor((H - WINDOW_H) / 2)
    self.Window = {ox, oy, WINDOW_W, WINDOW_H}
    Image:new(ox, oy, WINDOW_W, WINDOW_H, "guiWindow.tga")
    Text:new(ox + WINDOW_W / 2, oy + 34, 22, "Credits", FONT, "|", "colorYellow.tga", 1, false)

    -- The lines rise together to just below the title, one pixel a step. Each line is a
    -- text of its own, so that each one is centred in the window.
    local lines = {}
    for i, line in ipairs(LINES) do lines[i] = line end
    lines[#lines + 1] = "Thank you for playing!"
    self.rolls = {}
    for i, line in ipairs(lines) do
      local y = oy + 120 + (i - 1) * LINE_H
      local text = Text:new(ox + WINDOW_W / 2, y, 16, line, FONT, "|", "colorWhiteBlue.tga", 1, false)
      text:AnimCredits(y, y - 30, 1)
      self.rolls[i] = text
    end

    self.back = Text:new(ox + 20, oy + WINDOW_H - 16, 18, "Back", FONT, "<", "colorWhiteBlue.tga", 1, false, self,
                         function(self) self.scene:OnOk() end)
    self.back:NeedGlowOnEnter(true)
  end,

  Update = function(self)
    for _, text in ipairs(self.rolls) do
      if text:NeedAnimCredits() then text:AnimNext() end
    end
  end,

  _OnCancel = function(self)
    self.scene:OnCancel()
  end,
}
