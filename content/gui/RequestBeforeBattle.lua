-- The question before a battle: an army reached the hero and the player chooses to fight
-- (select = true) or to step back (select = false, the hero is set beside the army). The
-- world level reads GUIScene.RequestBeforeBattle.select when the screen closes; the army
-- is TacticLevel.armyWhoAttack, shown by its name in LocalTexts.ArmyNames (an army without
-- one is shown without a name: its key is no text for the player).
GUIScene.RequestBeforeBattle = {
  isChild = true,
  select = false,

  Load = function(self)
    GUIScene.RequestBeforeBattle.select = false
    local x, y = WorldGui.Window(self, 360, 200, "An army blocks your way")
    local army = TacticLevel ~= nil and TacticLevel.armyWhoAttack or nil
    local names = type(LocalTexts) == "table" and LocalTexts.ArmyNames or nil
    local name = army ~= nil and type(names) == "table" and names[army.Name] or nil
    if type(name) ~= "string" then name = "" end
    if name ~= "" then
      Text:new(x + 180, y + 70, 16, name, WorldGui.FONT, "|", "colorWhiteBlue.tga", 1, false)
    end
    local function answer(fight)
      return function(self)
        GUIScene.RequestBeforeBattle.select = fight
        self.scene:OnOk()
      end
    end
    WorldGui.Button(self, x + 40, y + 120, "Fight", answer(true))
    WorldGui.Button(self, x + 200, y + 120, "Retreat", answer(false))
  end,

  -- Escape steps back.
  _OnCancel = function(self)
    GUIScene.RequestBeforeBattle.select = false
    self.scene:OnOk()
  end,
}
