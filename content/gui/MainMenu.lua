-- The main menu: the first screen of the game after the start-up videos, and the screen a
-- running game returns to (ExitGame). Four buttons, each with its caption on it:
--   New game  opens the hero choice (the scene's next scene "NewGame")
--   Load      opens the "Load" screen over the menu; the save chosen there is loaded into
--             the world built for it (GUIScene.Load:FromMainMenu)
--   Credits   opens the "Credits" screen over the menu
--   Exit      leaves the menu with nowhere to go, which ends the game
-- The menu's music (the music manager's state "MainMenu") starts with the menu and goes on
-- in the screens opened over it.
local FONT = "fCenturyGothic"  -- a text stands on its position: y is the foot of its line
local BUTTON_W, BUTTON_H = 120, 32
local BUTTON_GAP = 48

-- Where the menu's buttons and captions are, in pixels, for whoever drives the menu.
MainMenuLayout = {}

local function MenuButton(self, name, x, y, caption, onClick)
  local description = {
    Normal = {0, 0, 0, 0, "guiButton.tga"},
    Selected = {0, 0, 0, 0, "guiButtonHover.tga", nil, true},
    Disabled = {0, 0, 0, 0, "guiButtonDisabled.tga", nil, true},
  }
  -- Kept in the first layer (argument 7), under the captions the scene's text manager draws.
  local button = Button:new(x, y, "", description, self, onClick, true)
  Text:new(x + BUTTON_W / 2, y + 23, 16, caption, FONT, "|", "colorWhiteBlue.tga", 1, false)
  MainMenuLayout[name] = {x, y, BUTTON_W, BUTTON_H}
  return button
end

GUIScene.MainMenu = {
  Load = function(self)
    local W, H = Config.ScreenWidth, Config.ScreenHeight
    Image:new(0, 0, W, H, "guiWindow.tga")

    local cx = math.floor(W / 2)
    Text:new(cx, math.floor(H * 0.2), 32, "Corvanex", FONT, "|", "colorYellow.tga", 1, false)
    Text:new(cx, math.floor(H * 0.2) + 26, 16, "A small fantasy strategy game", FONT, "|", "colorWhiteBlue.tga", 0.9, false)

    local x = cx - BUTTON_W / 2
    local y = math.floor(H / 2) - BUTTON_GAP
    self.newGame = MenuButton(self, "NewGame", x, y, "New game", function(self)
      self.scene:ChooseScene("NewGame")
    end)
    -- The load and the credits stand over the menu: its picture, shaded, is their background.
    self.load = MenuButton(self, "Load", x, y + BUTTON_GAP, "Load", function(self)
      self.scene:SaveBackBuffer()
      self.scene:ChooseScene("Load")
    end)
    self.credits = MenuButton(self, "Credits", x, y + 2 * BUTTON_GAP, "Credits", function(self)
      self.scene:SaveBackBuffer()
      self.scene:ChooseScene("Credits")
    end)
    -- Cancelling forgets any pending choice, so the menu has no next scene and the game ends.
    self.exit = MenuButton(self, "Exit", x, y + 3 * BUTTON_GAP, "Exit", function(self)
      self.scene:OnCancel()
    end)

    PlayMenuMusic()
  end,

  -- Back from the Load screen with a save chosen: it is loaded.
  Return = function(self, name)
    local chosen = GUIScene.Load.chosen
    GUIScene.Load.chosen = nil
    if name == "Load" and chosen ~= nil then GUIScene.Load:FromMainMenu(chosen) end
  end,
}
