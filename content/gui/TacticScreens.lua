-- The screens of the battle:
--   GUIScene.TacticLevel         the battle's own bar: turn number, acting troop, buttons
--   GUIScene.UnitInfo            the panel describing the creature under the cursor
--   GUIScene.Defeat              a lost battle (or a story companion's death): one picture
--   GUIScene.TacticalEndVictory  a won battle: the hero's losses, then back to the world map
-- The spell book the battle opens is GUIScene.SpellBook (WorldScreens.lua).
-- Texts come from LocalTexts (LocalTexts.lua); unit names from LocalTexts.UnitNames.
local FONT = "fCenturyGothic"
local BAR_H = 44

-- The name a player reads for a unit key ("Archer" -> "Archers").
local UnitName = LocalTexts.UnitName

local function Txt(key, default)
  local text = type(LocalTexts) == "table" and LocalTexts[key] or nil
  return type(text) == "string" and text or default
end

-- A whole number of a value from the battle, or 0 for anything else (text, NaN, infinity).
local function Count(n)
  n = tonumber(n)
  if n == nil or n ~= n or n == math.huge or n == -math.huge then return 0 end
  return math.floor(n)
end

-- The battle's bar along the bottom of the screen. The battle sets self.scene to itself and
-- calls Load with its turn engine, then NextTroop(name, live creatures) whenever a troop
-- starts to act, SetNumTurn(n) when a new turn (cycle) begins and Update every frame. It
-- writes _IsWaitMove (the acting troop has already waited: it cannot wait again) and
-- isEnemyTurn (the enemy acts: the player's buttons rest). The buttons call the battle:
--   Wait    WaitMove         the troop acts again after the others (key Input.Wait)
--   Skip    NextTroop        the troop ends its turn (key Input.Skip)
--   Spells  OnOpenSpellBook  the spell book
--   Menu    OnOpenGameMenu   the game menu (also Escape)
GUIScene.TacticLevel = {
  _IsWaitMove = false,
  isEnemyTurn = false,
  numTurn = 1,

  Load = function(self, engine)
    local hud = GUIScene.TacticLevel
    hud.engine = engine
    hud._IsWaitMove = false
    hud.isEnemyTurn = false
    hud.numTurn = 1
    local W, H = Config.ScreenWidth, Config.ScreenHeight
    hud.back = Image:new(0, H - BAR_H, W, BAR_H, "guiWindow.tga")
    -- The turn at the left, the acting troop beside it: both clear of the four buttons on
    -- the right even on an 800 pixel wide screen.
    hud.turnText = Text:new(16, H - 14, 18, "", FONT, "<", "colorYellow.tga", 1, false)
    hud.troopText = Text:new(100, H - 14, 18, "", FONT, "<", "colorWhiteBlue.tga", 1, false)
    hud.buttons = {}
    local gap = 8
    local x = W - 4 * (WorldGui.BUTTON_W + gap)
    local function add(key, caption, method)
      local button, label = WorldGui.Button(self, x, H - BAR_H + 6, caption, function(self)
        local scene = GUIScene.TacticLevel.scene
        if scene ~= nil then scene[method](scene) end
      end)
      hud.buttons[key] = { button = button, label = label }
      x = x + WorldGui.BUTTON_W + gap
    end
    add("Wait", Txt("tWait", "Wait"), "WaitMove")
    add("Skip", Txt("tSkip", "Skip"), "NextTroop")
    add("Spells", Txt("tSpells", "Spells"), "OnOpenSpellBook")
    add("Menu", Txt("tMenu", "Menu"), "OnOpenGameMenu")
    hud.SetNumTurn(hud, 1)
  end,

  -- A troop starts to act: its unit name and its live creatures.
  NextTroop = function(self, name, n)
    self.troopName = tostring(name or "")
    self.troopCount = Count(n)
    if self.troopText ~= nil then
      self.troopText:SetText(UnitName(self.troopName) .. " (" .. self.troopCount .. ")")
    end
  end,

  -- A new turn of the battle begins.
  SetNumTurn = function(self, n)
    self.numTurn = Count(n)
    if self.turnText ~= nil then self.turnText:SetText(Txt("tTurnT", "Turn") .. " " .. self.numTurn) end
  end,

  -- Every frame: the buttons rest while the enemy acts; Wait also once the troop has waited.
  Update = function(self)
    if self.buttons == nil then return end
    for key, entry in pairs(self.buttons) do
      local rest = self.isEnemyTurn == true or (key == "Wait" and self._IsWaitMove == true)
      if rest then entry.button:Disable() else entry.button:Enable() end
    end
  end,
}

-- The panel of the creature under the cursor, in the top right corner. The battle loads it
-- once with an empty table, then calls SetUnit(unit name, battle values, full health) and
-- SetInfo({name, qn = live creatures of its troop, bp = battle values, spells = {{name,
-- qnturn, castValue}, ..}}) while the cursor rests on a creature, and Hide when it leaves.
local INFO_W, INFO_H = 240, 200
local INFO_LINES = 6

GUIScene.UnitInfo = {
  Load = function(self)
    local info = GUIScene.UnitInfo
    local x, y = Config.ScreenWidth - INFO_W - 8, 8
    info.elements = {}
    local function keep(element)
      info.elements[#info.elements + 1] = element
      return element
    end
    keep(Image:new(x, y, INFO_W, INFO_H, "guiWindow.tga"))
    info.title = keep(Text:new(x + INFO_W / 2, y + 28, 18, "", FONT, "|", "colorYellow.tga", 1, false))
    info.lines = {}
    for i = 1, INFO_LINES do
      info.lines[i] = keep(Text:new(x + 16, y + 32 + i * 24, 15, "", FONT, "<", "colorWhiteBlue.tga", 1, false))
    end
    info.Hide(info)
  end,

  SetUnit = function(self, name, bp, maxHealth)
    self.name = tostring(name or "")
    self.bp = type(bp) == "table" and bp or {}
    self.maxHealth = Count(maxHealth)
    if self.title == nil then return end
    self.title:SetText(UnitName(self.name))
    self:Fill()
    for _, element in ipairs(self.elements) do element:Show() end
    self.shown = true
  end,

  SetInfo = function(self, t)
    t = type(t) == "table" and t or {}
    if t.name ~= nil then self.name = tostring(t.name) end
    if type(t.bp) == "table" then self.bp = t.bp end
    self.qn = Count(t.qn)
    self.spells = type(t.spells) == "table" and t.spells or {}
    if self.title == nil then return end
    self.title:SetText(UnitName(self.name))
    self:Fill()
  end,

  -- The lines: creatures, health, blow, shot, walk and the spells on the troop.
  Fill = function(self)
    local bp = self.bp or {}
    local number = function(key) return Count(bp[key]) end
    local spells = {}
    for _, spell in ipairs(self.spells or {}) do
      if type(spell) == "table" and spell.name ~= nil then
        spells[#spells + 1] = tostring(spell.name) .. " (" .. Count(spell.qnturn) .. ")"
      end
    end
    local lines = {
      Txt("tInfoCount", "Creatures") .. ": " .. Count(self.qn),
      Txt("tInfoHealth", "Health") .. ": " .. number("Health") .. " / " .. Count(self.maxHealth),
      Txt("tInfoDamage", "Blow") .. ": " .. number("Damage"),
      Txt("tInfoShot", "Shot") .. ": " .. (bp.RangeAttackAbility == true and number("RangeAttackDamage") or "-"),
      Txt("tInfoSpeed", "Walk") .. ": " .. number("Speed"),
      #spells > 0 and (Txt("tInfoSpells", "Spells") .. ": " .. table.concat(spells, ", ")) or "",
    }
    for i, text in ipairs(lines) do self.lines[i]:SetText(text) end
  end,

  Hide = function(self)
    for _, element in ipairs(self.elements or {}) do element:Hide() end
    self.shown = false
  end,
}

-- A lost battle: the picture bgnd ("scrYouAreDead.tga", or the picture of a fallen
-- companion) over the whole screen. A click or Escape goes on: the world map then opens the
-- game menu of a fallen hero.
GUIScene.Defeat = {
  isChild = true,

  Load = function(self, args)
    local picture = type(args) == "table" and args.bgnd or nil
    if type(picture) ~= "string" or picture == "" then picture = "scrYouAreDead.tga" end
    local W, H = Config.ScreenWidth, Config.ScreenHeight
    GUIScene.Defeat.picture = picture
    local description = {
      Normal = {0, 0, W, H, picture},
      Selected = {0, 0, W, H, picture, nil, true},
    }
    Button:new(0, 0, "", description, self, function(self) self.scene:OnOk() end, true)
    Text:new(W / 2, H - 40, 18, Txt("tDefeatGoOn", "Click to go on"), FONT, "|", "colorWhiteBlue.tga", 1, false)
  end,

  _OnCancel = function(self) self.scene:OnOk() end,
}

-- A won battle: a window with the hero's losses (TacticLevel.Scene:GetDeadTroops()) and
-- "Continue", which (like Escape) returns to the world map. Opening it records the victory
-- (TacticLevel:RecordVictory).
GUIScene.TacticalEndVictory = {
  isChild = true,

  Load = function(self)
    -- The battle opens this screen only for a won battle: make sure it counts.
    if type(TacticLevel) == "table" and type(TacticLevel.RecordVictory) == "function" then TacticLevel:RecordVictory() end
    local x, y = WorldGui.Window(self, 360, 300, Txt("tVictory", "Victory!"))
    local lost = {}
    local level = type(TacticLevel) == "table" and TacticLevel.Scene or nil
    if level ~= nil then
      local dead = level:GetDeadTroops()
      for _, entry in ipairs(type(dead) == "table" and dead or {}) do
        if type(entry) == "table" then lost[#lost + 1] = UnitName(entry.name) .. ": " .. Count(entry.qn) end
      end
    end
    local lines = { #lost > 0 and Txt("tVictoryLosses", "Fallen in battle:") or Txt("tVictoryNoLosses", "Your army is whole.") }
    for i = 1, math.min(#lost, 6) do lines[#lines + 1] = lost[i] end
    for i, line in ipairs(lines) do
      Text:new(x + 30, y + 76 + (i - 1) * 22, 16, line, FONT, "<", "colorWhiteBlue.tga", 1, false)
    end
    GUIScene.TacticalEndVictory.lines = lines
    WorldGui.Button(self, x + 120, y + 250, Txt("tContinue", "Continue"), function(self) self.scene:OnOk() end)
    -- "Results": the battle's full account (experience, gold, both sides' losses), built in code.
    WorldGui.Doors(self, x + 270, y + 280, { { Txt("tResults", "Results"), "BattleResult" } })
  end,

  _OnCancel = function(self) self.scene:OnOk() end,
}
