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

-- Whether a save of that name lies in the game's "Saves" folder: io.open opens a regular
-- file only, at once, so a pipe or a folder under the name is no save.
local function IsSaved(name)
  local file = io.open(Config.GamePath .. "Saves/" .. name .. ".sav", "rb")
  if file == nil then return false end
  file:close()
  return true
end

-- Each slot of the two screens is a picture with its button under it: the picture kept with
-- the slot's save (the map as it was saved, with the date and time, the continent and, for
-- F5 and the battle's save, the kind of save written on it), or the slot's place marked
-- "Empty" when nothing is saved there ("No picture" for a save whose picture is missing).
local PICTURE_W, PICTURE_H = 160, 120
local SLOT_W, SLOT_H = 180, 180  -- a slot's room: the picture, the button under it, a gap

-- The saves that have their picture beside them (FindSaveFiles lists only those), by name.
local function Pictured()
  local found = {}
  for _, name in ipairs(FindSaveFiles(false)) do found[name] = true end
  return found
end

-- The slot at (x, y): its picture, or its place marked, and its button with the caption.
-- Where each picture stands goes into self.pictures[name] = {x, y, w, h}, for whoever drives
-- the screen. A picture that cannot be read (damaged, or larger than the 256 x 192 pixels the
-- game writes: SavePictureFits reads its header, before anything is decoded) is treated as
-- missing.
local function Slot(self, x, y, name, caption, pictured, onClick)
  local path = Config.GamePath .. "Saves/" .. name .. ".bmp"
  local px = x + (SLOT_W - PICTURE_W) / 2
  local shown = pictured[name] and SavePictureFits(path) and
                pcall(function() Image:new(px, y, PICTURE_W, PICTURE_H, path) end)
  if shown then
    self.pictures[name] = {px, y, PICTURE_W, PICTURE_H}
  else
    Image:new(px, y, PICTURE_W, PICTURE_H, "guiSlot.tga")
    Text:new(px + PICTURE_W / 2, y + PICTURE_H / 2 + 8, 18, IsSaved(name) and "No picture" or "Empty",
             FONT, "|", "colorWhiteBlue.tga", 0.8, false)
  end
  WorldGui.Button(self, x + (SLOT_W - WorldGui.BUTTON_W) / 2, y + PICTURE_H + 8, caption, onClick)
end

-- A window for rows of slots, three to a row, each row centred: slots is a list of
-- {name, caption}; onClick(self, name) runs when a slot's button is pressed. "Back" and
-- Escape close the screen.
local function SlotsWindow(self, title, slots, onClick)
  self.pictures = {}
  local rows = math.ceil(#slots / 3)
  local w, h = 3 * SLOT_W + 40, 64 + rows * SLOT_H + 40
  local x, y = WorldGui.Window(self, w, h, title)
  local pictured = Pictured()
  for i, entry in ipairs(slots) do
    local row, column = math.floor((i - 1) / 3), (i - 1) % 3
    local inRow = math.min(3, #slots - row * 3)
    local left = x + (w - inRow * SLOT_W) / 2
    local name = entry[1]
    Slot(self, left + column * SLOT_W, y + 64 + row * SLOT_H, name, entry[2], pictured,
         function(self) onClick(self, name) end)
  end
  WorldGui.Link(self, x + 20, y + h - 16, "Back", function(self) self.scene:OnOk() end)
end

-- A message about saving, large and yellow so that it reads over any part of the map.
function GUIScene.SaveMessage(text)
  Message:new(text, 24, FONT, "colorYellow.tga")
end

GUIScene.Save = {
  isChild = true,

  -- Where the lines on a save's picture go: {x, y, text size, font}, each line centred on x
  -- with its foot at y, in the 800 x 600 of the screen that the picture shrinks to a fifth
  -- on a slot: written large, they are read there. The first line is the date and time, the
  -- second the continent, the third (F5 and the battle's save) the kind.
  paramTimeStr = {400, 90, 64, FONT},
  paramContStr = {400, 158, 52, FONT},
  paramAddStr = {400, 222, 52, FONT},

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
    local slots = {}
    for i, slot in ipairs(SLOTS) do slots[i] = {slot, "Slot " .. i} end
    SlotsWindow(self, "Save game", slots, function(self, name)
      GUIScene.Save.told = SaveAndSay(name)
      self.scene:OnOk()
    end)
  end,

  _OnCancel = function(self) self.scene:OnOk() end,
}

-- What the Load screen offers, in its order: the save's name and its caption.
local LOADS = {}
for i, slot in ipairs(SLOTS) do LOADS[i] = {slot, "Slot " .. i} end
LOADS[#LOADS + 1] = {"game0", "Quick save"}
LOADS[#LOADS + 1] = {"game00", "Before the battle"}

GUIScene.Load = {
  isChild = true,

  -- Loads the save on the next step. A damaged save is refused with a message and the
  -- game goes on as it was (the load writes why to standard error and the error log); a
  -- missing one changes nothing.
  AddTrigger = function(self, name)
    Later(function()
      local ok = pcall(function() Serializator:Load(name) end)
      if not ok then Message:new("This save is damaged and cannot be loaded") end
    end)
  end,

  -- Loads the save from the main menu, where no world runs: the world the save lies in is
  -- built for it, and the save loads into that world as it starts, as in a new process
  -- (NeedChangeContinent answers so while SavedWorld.intoNewWorld is set). A damaged save
  -- is refused with a message and the menu stays.
  FromMainMenu = function(self, name)
    SavedWorld.intoNewWorld = true
    local ok = pcall(function() Serializator:Load(name) end)
    SavedWorld.intoNewWorld = nil
    if not ok then Message:new("This save is damaged and cannot be loaded") end
  end,

  -- The save chosen on this screen, which the screen that opened it loads (the game menu
  -- closes for it); nil when the screen was left without a choice.
  chosen = nil,

  Load = function(self)
    self.chosen = nil
    SlotsWindow(self, "Load game", LOADS, function(self, name)
      if not IsSaved(name) then
        Message:new("Nothing is saved there")
        return
      end
      self.chosen = name
      self.scene:OnOk()
    end)
  end,

  _OnCancel = function(self) self.scene:OnOk() end,
}
