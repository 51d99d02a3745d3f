-- The game menu over the world map (Escape). Continue returns to the map; Save, Load and
-- Options open their screens over the menu; "Exit to menu" ends the game and goes back to
-- the main menu. A save chosen on the Load screen closes the menu and is loaded on the
-- map's next step. After a lost battle the world level opens it with isDeadHero = true: the
-- hero cannot go on, so Continue and Save are not offered. In a battle (isTactic = true)
-- the game is neither saved nor loaded: a save keeps the world map, not the battle.
GUIScene.GameMenu = {
  isChild = true,

  Load = function(self, args)
    local dead = args ~= nil and args.isDeadHero
    local tactic = args ~= nil and args.isTactic
    local x, y = WorldGui.Window(self, 300, 330, dead and "The hero has fallen" or "Game menu")
    local bx = x + (300 - WorldGui.BUTTON_W) / 2
    local by = y + 60
    local function add(caption, onClick)
      WorldGui.Button(self, bx, by, caption, onClick)
      by = by + 48
    end
    local function open(scene)
      return function(self)
        if tactic then
          Message:new("Save and load on the world map, after the battle")
        else
          self.scene:ChooseScene(scene)
        end
      end
    end
    if not dead then
      add("Continue", function(self) self.scene:OnOk() end)
      add("Save", open("Save"))
    end
    add("Load", open("Load"))
    add("Options", function(self) self.scene:ChooseScene("Options") end)
    add("Exit to menu", function(self) ExitGame() end)
    self.dead = dead
  end,

  -- Back from a screen opened over the menu: after a save the menu says how it went; a save
  -- chosen on the Load screen is loaded on the map, which the menu gives way to.
  Return = function(self, name)
    local told = GUIScene.Save.told
    GUIScene.Save.told = nil
    if name == "Save" and told ~= nil then GUIScene.SaveMessage(told) end
    local chosen = GUIScene.Load.chosen
    GUIScene.Load.chosen = nil
    if name ~= "Load" or chosen == nil then return end
    GUIScene.Load:AddTrigger(chosen)
    self.scene:OnOk()
  end,

  -- Escape closes the menu, unless the hero has fallen: then only a choice leaves it.
  _OnCancel = function(self)
    if not self.dead then self.scene:OnOk() end
  end,
}
