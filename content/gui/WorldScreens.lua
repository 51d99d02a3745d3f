-- The short screens of the world map's keys and bar: B spell book, J notes, U army,
-- I inventory, M the map of the continent ("MapContinent" .. WorldLevel.curContinent).
-- Each shows a few lines and returns to the map with "Back" or Escape.

GUIScene.SpellBook = {}

-- The spell book: the spells the hero's army has learned (Spell[school][level][number] with
-- Learned = true, content/Spells.lua), each with its caption, its price in Intelligence and
-- what it does. The battle opens it with {Magic, Scene = "Tactic", CurIntelligence, UnitName}
-- (the acting troop's first creature), the world map with the hero's numbers as a unit
-- (Unit.Hero, Hero.lua) and the UnitName "Hero"; the name shows as the player reads it
-- (LocalTexts.UnitName). A click on a spell the troop can pay for chooses it
-- (GUIScene.SpellBook.SelectedSpell = its name) and closes the book, and the battle then aims
-- it. Escape or "Back" closes the book with no spell. Opened from the world map the book
-- only lists the spells: they are cast in battle.
local SCHOOLS = { "Fire", "Water", "Air", "Earth" }
local BOOK_W, BOOK_H = 520, 440   -- smaller on a smaller screen
local LINE_H = 30                 -- a spell's caption and its line of text
local MAX_LINES = 10              -- the most spells a page shows

-- A text of the book's data: strings as they are, a rich text (a table of pieces) joined,
-- anything else empty.
local function BookText(value)
  if type(value) == "string" then return value end
  if type(value) ~= "table" then return "" end
  local pieces = {}
  for _, piece in ipairs(value) do
    if type(piece) == "string" then pieces[#pieces + 1] = piece end
  end
  return table.concat(pieces)
end

-- A whole number shown for a value of the battle: 0 for what is no finite number.
local function BookNumber(n)
  n = tonumber(n)
  if n == nil or n ~= n or n == math.huge or n == -math.huge then return 0 end
  return math.floor(n)
end

-- The learned spells in book order (school, level, number): {name, caption, text, cost}.
-- Entries of a wrong shape are skipped: a spell needs a NameFile string and Learned = true.
function GUIScene.SpellBook.LearnedSpells()
  local list = {}
  if type(Spell) ~= "table" then return list end
  for school = 1, 4 do
    local levels = Spell[school]
    for level = 1, 4 do
      local numbers = type(levels) == "table" and levels[level] or nil
      for number = 1, 4 do
        local entry = type(numbers) == "table" and numbers[number] or nil
        if type(entry) == "table" and entry.Learned == true and type(entry.NameFile) == "string"
           and entry.NameFile ~= "" then
          local byName = Spell[entry.NameFile]
          local cost = level
          if type(GetSpellIntelligence) == "function" then
            local ok, answer = pcall(GetSpellIntelligence, type(byName) == "table" and byName.Level or level)
            cost = ok and BookNumber(answer) or level
          end
          local caption = BookText(entry.Caption)
          list[#list + 1] = {
            name = entry.NameFile,
            caption = caption ~= "" and caption or entry.NameFile,
            text = BookText(entry.Text),
            school = SCHOOLS[school],
            cost = cost,
          }
        end
      end
    end
  end
  return list
end

GUIScene.SpellBook.isChild = true

function GUIScene.SpellBook:Load(args)
  args = type(args) == "table" and args or {}
  local book = GUIScene.SpellBook
  book.SelectedSpell = nil
  local inBattle = args.Scene == "Tactic"
  local intelligence = BookNumber(args.CurIntelligence)
  local w = math.min(BOOK_W, BookNumber(Config.ScreenWidth) - 16)
  local h = math.min(BOOK_H, BookNumber(Config.ScreenHeight) - 16)
  local lines = math.max(1, math.min(MAX_LINES, math.floor((h - 130) / LINE_H)))
  local x, y = WorldGui.Window(self, w, h, "Spell book")
  local who = type(args.UnitName) == "string" and args.UnitName ~= "" and (LocalTexts.UnitName(args.UnitName) .. " - ") or ""
  Text:new(x + 30, y + 70, 16, who .. "Magic: " .. BookNumber(args.Magic) .. "   Intelligence: " .. intelligence,
           WorldGui.FONT, "<", "colorYellow.tga", 1, false)
  local spells = book.LearnedSpells()
  book.links = {}
  if #spells == 0 then
    Text:new(x + 30, y + 110, 16, "No spells learned yet.", WorldGui.FONT, "<", "colorWhiteBlue.tga", 1, false)
  end
  for i, spell in ipairs(spells) do
    if i > lines then break end
    local line = y + 100 + (i - 1) * LINE_H
    local caption = spell.caption .. " (" .. spell.school .. ", " .. spell.cost .. ")"
    local affordable = spell.cost <= intelligence
    if inBattle and affordable then
      local name = spell.name
      book.links[name] = WorldGui.Link(self, x + 30, line, caption, function(self)
        GUIScene.SpellBook.SelectedSpell = name
        self.scene:OnOk()
      end)
    else
      Text:new(x + 30, line, 18, caption, WorldGui.FONT, "<", inBattle and "mdlRed.tga" or "colorWhiteBlue.tga", 1,
               false)
    end
    Text:new(x + 46, line + 14, 12, spell.text, WorldGui.FONT, "<", "colorWhiteBlue.tga", 1, false)
  end
  if not inBattle then
    Text:new(x + 30, y + h - 40, 14, "Spells are cast in battle.", WorldGui.FONT, "<", "colorWhiteBlue.tga", 1,
             false)
  end
  self.back = WorldGui.Link(self, x + 20, y + h - 16, "Back", function(self) self.scene:OnOk() end)
  -- "Book" opens the illustrated book of the same spells (built in code) over this one.
  book.inBattle = inBattle
  WorldGui.Doors(self, x + w - 80, y + h - 16, { { "Book", "Spell book" } })
end

-- Back from the illustrated book: in battle, a spell accepted there that this page offers
-- (one the troop can pay for) is chosen as if clicked here.
function GUIScene.SpellBook:Return(name)
  local book = GUIScene.SpellBook
  if name ~= "Spell book" or not book.inBattle or type(SpellBook_GetChosen) ~= "function" then return end
  local chosen = SpellBook_GetChosen()
  if type(chosen) == "string" and type(book.links) == "table" and book.links[chosen] ~= nil then
    book.SelectedSpell = chosen
    self.scene:OnOk()
  end
end

-- Escape closes the book with no spell.
function GUIScene.SpellBook:_OnCancel()
  GUIScene.SpellBook.SelectedSpell = nil
  self.scene:OnOk()
end

-- The notes: the journal's entries (Journal.lua), oldest first, so the newest stays in view.
GUIScene.Notes = WorldGui.ShortScreen("Notes", function()
  local notes = {}
  local entries = type(Journal) == "table" and Journal.Entries or nil
  for _, note in ipairs(type(entries) == "table" and entries or {}) do
    if type(note) == "string" and note ~= "" then notes[#notes + 1] = note end
  end
  if #notes == 0 then return { "Nothing written down yet." } end
  return notes
end, { { "Book", "NotesBook" } })

-- The army: the hero and each troop that follows him (HeroArmy.lua) with its number of
-- creatures.
GUIScene.ArmyScreen = WorldGui.ShortScreen("Army", function()
  local troops = type(HeroArmy) == "table" and type(HeroArmy.Troops) == "table" and HeroArmy.Troops or {}
  local hero = type(TacticLevel) == "table" and type(TacticLevel.HeroUnit) == "function" and TacticLevel.HeroUnit()
  local lines = { "The hero" .. (type(hero) == "string" and (": " .. LocalTexts.UnitName(hero)) or "") }
  for _, troop in ipairs(troops) do
    if type(troop) == "table" and type(troop.Unit) == "string" and troop.Unit ~= "Hero"
       and type(troop.Units) == "table" and #troop.Units > 0 then
      lines[#lines + 1] = troop.Unit .. ": " .. #troop.Units
    end
  end
  if #lines == 1 then return { "The hero travels alone." } end
  return lines
end, { { "Places", "ArmyPlaces" }, { "Statistics", "Statistics" } })

GUIScene.Inventory = WorldGui.ShortScreen("Inventory", function()
  return { "The bag is empty." }
end)

-- The map (M): the picture of the continent ("mapContinent<n>.tga", drawn at build time
-- from its height map and its forests, north up) and on it the towns (gold squares), the
-- enemy armies still on the map (red discs) and the hero (a white disc) where they stand
-- when the map opens (WorldMapMarks, answered by the world level). A line under the picture
-- says where the hero is; "Legend" explains the marks.
local MAP_W, MAP_H = 460, 556     -- the window, smaller on a smaller screen
local MAP_SIZE = 400              -- the picture, square, smaller in a smaller window
local MAP_ROOM = 124              -- the window's height besides the picture: title, line, links
local MARK = 14                   -- a mark's side
local DIRECTIONS = { "north", "north-east", "east", "south-east", "south", "south-west", "west", "north-west" }

WorldGui.Map = {}

-- The point of the picture of that size at (left, top) that shows the world's (x, z), kept
-- on the picture.
function WorldGui.Map.Place(extent, left, top, size, x, z)
  local w, d = extent[2] - extent[1], extent[4] - extent[3]
  if not (w > 0 and d > 0) then return left + size / 2, top + size / 2 end
  local px = left + (x - extent[1]) / w * size
  local py = top + (extent[4] - z) / d * size
  return math.max(left, math.min(left + size, px)), math.max(top, math.min(top + size, py))
end

-- Where the hero stands, said from the nearest town: "You are in X." within its walls,
-- "You are N paces <direction> of X." further out.
function WorldGui.Map.WhereLine(marks)
  local hero = marks.hero
  if type(hero) ~= "table" then return "" end
  local nearest, best
  for _, town in ipairs(marks.towns or {}) do
    local d = (hero[1] - town[2]) ^ 2 + (hero[2] - town[3]) ^ 2
    if best == nil or d < best then nearest, best = town, d end
  end
  if nearest == nil then return "" end
  local distance = math.sqrt(best)
  if distance < 60 then return "You are in " .. nearest[1] .. "." end
  local degrees = math.deg(math.atan2(hero[1] - nearest[2], hero[2] - nearest[3]))
  local direction = DIRECTIONS[math.floor((degrees + 22.5) / 45) % 8 + 1]
  return "You are " .. math.floor(distance / 10 + 0.5) * 10 .. " paces " .. direction .. " of " .. nearest[1] .. "."
end

function WorldGui.Map.Screen(continent)
  return {
    isChild = true,
    Load = function(self, args)
      -- A window keeps 8 pixels of the screen free on every side.
      local w = math.min(MAP_W, Config.ScreenWidth - 16)
      local h = math.min(MAP_H, Config.ScreenHeight - 16)
      local size = math.max(32, math.min(MAP_SIZE, w - 60, h - MAP_ROOM))
      local x, y = WorldGui.Window(self, w, h, Config.ContinentName[continent] or "Map")
      local left, top = x + math.floor((w - size) / 2), y + 52
      self.picture = Image:new(left, top, size, size, "mapContinent" .. continent .. ".tga")
      local marks = type(WorldMapMarks) == "function" and WorldMapMarks() or nil
      self.marks = {}
      if type(marks) == "table" then
        local function Mark(texture, x, z)
          local px, py = WorldGui.Map.Place(marks.extent, left, top, size, x, z)
          local mark = Image:new(px - MARK / 2, py - MARK / 2, MARK, MARK, texture)
          self.marks[#self.marks + 1] = mark
          return px, py
        end
        for _, town in ipairs(marks.towns or {}) do
          local px, py = Mark("mapMarkTown.tga", town[2], town[3])
          -- The name stands just above the mark, clear of the marks beside it.
          Text:new(px - MARK / 2, py - MARK / 2 - 2, 14, town[1], WorldGui.FONT, "<", "colorYellow.tga", 1, false)
        end
        for _, army in ipairs(marks.armies or {}) do Mark("mapMarkArmy.tga", army[2], army[3]) end
        if type(marks.hero) == "table" then Mark("mapMarkHero.tga", marks.hero[1], marks.hero[2]) end
        WorldGui.Lines(x + 30, top + size + 14, w - 60, 40, { WorldGui.Map.WhereLine(marks) })
      end
      self.back = WorldGui.Link(self, x + 20, y + h - 16, "Back", function(self) self.scene:OnOk() end)
      WorldGui.Doors(self, x + w - 100, y + h - 16, { { "Legend", "Layout:MapLegend" } })
    end,
    _OnCancel = function(self) self.scene:OnOk() end,
  }
end

GUIScene.MapContinent1 = WorldGui.Map.Screen(1)
