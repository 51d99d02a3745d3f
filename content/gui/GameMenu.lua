-- The game menu over the world map (Escape). Continue returns to the map; Save, Load and
-- Options open their screens over the menu; "Exit to menu" ends the game and goes back to
-- the main menu. After a lost battle the world level opens it with isDeadHero = true: the
-- hero cannot go on, so Continue and Save are not offered.
GUIScene.GameMenu = {
  isChild = true,

  Load = function(self, args)
    local dead = args ~= nil and args.isDeadHero
    local x, y = WorldGui.Window(self, 300, 330, dead and "The hero has fallen" or "Game menu")
    local bx = x + (300 - WorldGui.BUTTON_W) / 2
    local by = y + 60
    local function add(caption, onClick)
      WorldGui.Button(self, bx, by, caption, onClick)
      by = by + 48
    end
    if not dead then
      add("Continue", function(self) self.scene:OnOk() end)
      add("Save", function(self) self.scene:ChooseScene("Save") end)
    end
    add("Load", function(self) self.scene:ChooseScene("Load") end)
    add("Options", function(self) self.scene:ChooseScene("Options") end)
    add("Exit to menu", function(self) ExitGame() end)
    self.dead = dead
  end,

  -- Escape closes the menu, unless the hero has fallen: then only a choice leaves it.
  _OnCancel = function(self)
    if not self.dead then self.scene:OnOk() end
  end,
}
