-- Building blocks shared by the world map's screens: a centred window with a title, a
-- push button with its caption, and a clickable line of text. Every screen below is a
-- table GUIScene[name] whose Load(self, args) builds it; self.scene is the screen itself.
WorldGui = {
  FONT = "fCenturyGothic",
  BUTTON_W = 120,
  BUTTON_H = 32,
}

-- A window of w x h in the middle of the screen with its title; answers its left and top.
function WorldGui.Window(self, w, h, title)
  local W, H = Config.ScreenWidth, Config.ScreenHeight
  local x, y = math.floor((W - w) / 2), math.floor((H - h) / 2)
  self.Window = {x, y, w, h}  -- a click outside it dismisses a child screen
  Image:new(x, y, w, h, "guiWindow.tga")
  Text:new(x + w / 2, y + 34, 22, title, WorldGui.FONT, "|", "colorYellow.tga", 1, false)
  return x, y
end

-- A button at (x, y) with its caption; onClick(self) runs on a click.
function WorldGui.Button(self, x, y, caption, onClick)
  local description = {
    Normal = {0, 0, 0, 0, "guiButton.tga"},
    Selected = {0, 0, 0, 0, "guiButtonHover.tga", nil, true},
    Disabled = {0, 0, 0, 0, "guiButtonDisabled.tga", nil, true},
  }
  local button = Button:new(x, y, "", description, self, onClick, true)
  local label = Text:new(x + WorldGui.BUTTON_W / 2, y + 23, 16, caption, WorldGui.FONT, "|", "colorWhiteBlue.tga", 1,
                         false)
  return button, label
end

-- A line of text that glows under the cursor and runs onClick(self) when clicked.
function WorldGui.Link(self, x, y, caption, onClick, align)
  local link = Text:new(x, y, 18, caption, WorldGui.FONT, align or "<", "colorWhiteBlue.tga", 1, false, self, onClick)
  link:NeedGlowOnEnter(true)
  return link
end

-- Lines of text from (x, y) down, each wrapped to width and 8 pixels below the one before;
-- the last lines whose height fits in room are shown.
local LINE_SIZE, LINE_GAP = 16, 8

function WorldGui.Lines(x, y, width, room, lines)
  local texts = {}
  for i, line in ipairs(lines) do texts[i] = tostring(line) end
  if #texts == 0 then return end
  -- One text measures the wrapped lines and then shows the first of those kept.
  local first = Text:new(x, y, LINE_SIZE, "", WorldGui.FONT, "<", "colorWhiteBlue.tga", 1, false)
  local wrapped, heights = {}, {}
  for i, text in ipairs(texts) do
    local count
    wrapped[i], count = first:Widthing(text, width)
    heights[i] = (tonumber(count) or 1) * LINE_SIZE
  end
  local from, used = #texts, heights[#texts]
  while from > 1 and used + LINE_GAP + heights[from - 1] <= room do
    from = from - 1
    used = used + LINE_GAP + heights[from]
  end
  first:SetText(wrapped[from])
  local top = y + heights[from] + LINE_GAP
  for i = from + 1, #texts do
    Text:new(x, top, LINE_SIZE, wrapped[i], WorldGui.FONT, "<", "colorWhiteBlue.tga", 1, false)
    top = top + heights[i] + LINE_GAP
  end
end

-- A short screen over the world map: a window with a title, some lines and "Back".
-- Each line is wrapped to the window's width; when they do not all fit above "Back", the
-- last ones that fit are shown (a list whose newest entry comes last keeps it).
-- Escape or "Back" returns to the world map. doors (optional) lists {caption, scene}: links
-- along the bottom that open another screen over this one (ChooseScene), for instance
-- one of the screens built in code ("ArmyPlaces", "Statistics", "NotesBook", "Spell book",
-- "BattleResult", or "Layout:" followed by a record of Interface.dat); closing it comes back.
-- Links at (x, y) and on to the right, 110 pixels apart, one per {caption, scene} of doors.
function WorldGui.Doors(self, x, y, doors)
  self.doors = {}
  for i, door in ipairs(type(doors) == "table" and doors or {}) do
    local scene = door[2]
    self.doors[door[1]] = WorldGui.Link(self, x + (i - 1) * 110, y, door[1], function(self)
      self.scene:ChooseScene(scene)
    end)
  end
end

function WorldGui.ShortScreen(title, lines, doors)
  return {
    isChild = true,
    Load = function(self, args)
      local x, y = WorldGui.Window(self, 400, 280, title)
      WorldGui.Lines(x + 30, y + 80, 340, 170, lines(args or {}))
      self.back = WorldGui.Link(self, x + 20, y + 264, "Back", function(self) self.scene:OnOk() end)
      WorldGui.Doors(self, x + 170, y + 264, doors)
    end,
    _OnCancel = function(self) self.scene:OnOk() end,
  }
end
