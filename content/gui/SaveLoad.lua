-- Saving and loading. Three slots, "game1" to "game3"; F5 saves to "game0" and F8 loads it
-- (the world level calls GUIScene.Save:AddTriggerMessage("game0") and
-- GUIScene.Load:AddTrigger("game0")); the save before a battle is "game00".
local SLOTS = {"game1", "game2", "game3"}
local FONT = "fCenturyGothic"

-- Runs f once on the next step of the world map (a trigger), or at once without one.
local function Later(f)
  local ok = pcall(function() LuaTrigger:new(function() f() return true end) end)
  if not ok then f() end
end

-- Saves under the name and answers what to tell the player: a save that cannot be written
-- (a full disk, a game too large to load back) keeps the previous one and the game goes on.
local function SaveAndSay(name)
  if pcall(function() Serializator:Save(name) end) then return "Game saved" end
  return "The game could not be saved"
end

-- A message about saving, large and yellow so that it reads over any part of the map.
function GUIScene.SaveMessage(text)
  Message:new(text, 24, FONT, "colorYellow.tga")
end

GUIScene.Save = {
  isChild = true,

  -- Where the lines on a save's picture go: {x, y, text size, font}. The first line is the
  -- date and time, the second the continent, the third (F5 and the battle's save) the kind.
  paramTimeStr = {12, 28, 18, FONT},
  paramContStr = {12, 52, 18, FONT},
  paramAddStr = {12, 76, 18, FONT},

  -- Saves to the slot on the next step and tells the player.
  AddTriggerMessage = function(self, name)
    Later(function() GUIScene.SaveMessage(SaveAndSay(name)) end)
  end,

  -- What the last save from this screen came to; the screen that opened it (the game menu)
  -- shows it once this screen has closed, since a message belongs to the screen it is made
  -- on and this one closes at once.
  told = nil,

  Load = function(self)
    GUIScene.Save.told = nil
    local x, y = WorldGui.Window(self, 300, 300, "Save game")
    for i, slot in ipairs(SLOTS) do
      WorldGui.Button(self, x + 90, y + 40 + i * 48, "Slot " .. i, function(self)
        GUIScene.Save.told = SaveAndSay(slot)
        self.scene:OnOk()
      end)
    end
    WorldGui.Link(self, x + 20, y + 284, "Back", function(self) self.scene:OnOk() end)
  end,

  _OnCancel = function(self) self.scene:OnOk() end,
}

-- What the Load screen offers, in its order: the save's name and its caption.
local LOADS = {{"game0", "Quick save"}, {"game00", "Before the battle"}}
for i, slot in ipairs(SLOTS) do LOADS[#LOADS + 1] = {slot, "Slot " .. i} end

-- Whether a save of that name lies in the game's "Saves" folder.
local function IsSaved(name)
  local file = io.open(Config.GamePath .. "Saves/" .. name .. ".sav", "rb")
  if file == nil then return false end
  file:close()
  return true
end

GUIScene.Load = {
  isChild = true,

  -- Loads the save on the next step. A damaged save is refused with a message and the
  -- game goes on as it was; a missing one changes nothing.
  AddTrigger = function(self, name)
    Later(function()
      local ok = pcall(function() Serializator:Load(name) end)
      if not ok then Message:new("This save is damaged and cannot be loaded") end
    end)
  end,

  -- The save chosen on this screen, which the screen that opened it loads (the game menu
  -- closes for it); nil when the screen was left without a choice.
  chosen = nil,

  Load = function(self)
    self.chosen = nil
    local x, y = WorldGui.Window(self, 300, 330, "Load game")
    for i, entry in ipairs(LOADS) do
      local name, caption = entry[1], entry[2]
      WorldGui.Button(self, x + 90, y + 16 + i * 48, caption, function(self)
        if not IsSaved(name) then
          Message:new("Nothing is saved there")
          return
        end
        self.chosen = name
        self.scene:OnOk()
      end)
    end
    WorldGui.Link(self, x + 20, y + 314, "Back", function(self) self.scene:OnOk() end)
  end,

  _OnCancel = function(self) self.scene:OnOk() end,
}
