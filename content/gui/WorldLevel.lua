-- The heads-up display of the world map: a bar along the bottom of the screen with a
-- button for each screen that the world map opens. The world level sets
-- GUIScene.WorldLevel.scene to itself and calls Load once while it builds its objects; it
-- calls HideAll before it opens another screen or the battle and ShowAll when it is back.
-- The keys of the bar's buttons: B, J, U, I and M (see Input.lua for the other keys).
local BAR_H = 44
local ICONS = {
  -- {caption, method of the world level}
  {"Spells", "OnOpenSpellBook"},
  {"Notes", "OnNotes"},
  {"Army", "OnArmyIcon"},
  {"Inventory", "OnInventoryIcon"},
  {"Map", "OnMapIcon"},
}

GUIScene.WorldLevel = {
  Load = function(self)
    local W, H = Config.ScreenWidth, Config.ScreenHeight
    local hud = GUIScene.WorldLevel
    hud.elements = {}
    local function keep(...)
      for _, element in ipairs({...}) do hud.elements[#hud.elements + 1] = element end
    end
    keep(Image:new(0, H - BAR_H, W, BAR_H, "guiWindow.tga"))
    local gap = 8
    local x = math.floor((W - #ICONS * (WorldGui.BUTTON_W + gap)) / 2)
    for _, icon in ipairs(ICONS) do
      local method = icon[2]
      keep(WorldGui.Button(self, x, H - BAR_H + 6, icon[1], function(self) self.scene[method](self.scene) end))
      x = x + WorldGui.BUTTON_W + gap
    end
  end,

  HideAll = function()
    for _, element in ipairs(GUIScene.WorldLevel.elements or {}) do element:Hide() end
  end,

  ShowAll = function()
    for _, element in ipairs(GUIScene.WorldLevel.elements or {}) do element:Show() end
  end,
}
