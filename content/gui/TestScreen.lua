-- The interface test screen: one of every element the scripts can build, laid out in a
-- window in the middle of the screen. The title screen opens it with F2; Escape (or the
-- "Back" link) returns there. Pictures come from the generated interface art ("gui*.tga").
--
-- What the player does here is counted in TestScreenState, which other scripts and the
-- tests read: clicks on the push button, the round and the gem buttons and the troop, items
-- dropped into a slot and drags that no slot took.

-- The artefacts the inventory slots can hold: their pictures and the kind of slot that takes
-- them besides an "Any" slot.
Artefact = Artefact or {}
Artefact.Sword = { FileName = "guiItemSword.tga", Kind = "Weapon" }
Artefact.Shield = { FileName = "guiItemShield.tga", Kind = "Shield" }
Artefact.Ring = { FileName = "guiItemRing.tga", Kind = "Ring" }

-- The wolf as a unit the interface shows: its idle animation {model, first frame, key frame,
-- last frame, weight} and the cameras of the conversation window and of the army icons.
Unit = Unit or {}
Unit.Wolf = {
  Animation = { WaitWorld = { {"creatureWolf.skm;1;creatureWolf.ska", 0, 30, 60, 1} } },
  ConversationCamera = { ax = 10, ay = 200, az = 0, cx = 0, cy = 1.0, cz = 0, dist = 5, fov = 40 },
  IconCamera = { ax = 15, ay = 220, az = 0, cx = 0, cy = 1.0, cz = 0, dist = 6, fov = 35 },
}

TestScreenState = {
  clicks = 0, roundClicks = 0, gemClicks = 0, troopClicks = 0, drops = 0, refusals = 0, lastDrop = "",
}

local FONT = "fCenturyGothic"  -- a text stands on its position: y is the foot of its line
local WINDOW_W, WINDOW_H = 440, 330

-- The inventory slots: an item goes into an empty slot of its kind (or of the kind "Any");
-- anywhere else the drag is refused and the item stays where it was.
local Slots = {
  OnClick = function(self, element) end,
  _BeginDrag = function(self, source) end,
  _CheckDrop = function(self, target, source)
    local item = source:GetItem()
    if item == nil or target:GetItem() ~= nil then return false end
    local kind = target:InvType()
    return kind == "Any" or kind == Artefact[item].Kind
  end,
  _Drop = function(self, target, source)
    local item = source:GetItem()
    target:SetItem(item)
    source:SetItem("")
    TestScreenState.drops = TestScreenState.drops + 1
    TestScreenState.lastDrop = item
  end,
  _CancelDrag = function(self, source)
    TestScreenState.refusals = TestScreenState.refusals + 1
  end,
}

local SLOT = {
  back = "guiSlot.tga",
  size = { sx = 0, sy = 0 },
  select = "guiSelect.tga",
  sizeSelect = { dx = -2, dy = -2, sx = 52, sy = 52 },
  itemPlace = { dx = 4, dy = 4, dw = -8, dh = -8 },
}

local function PushButton(x, y, caption, self, onClick)
  local description = {
    Normal = {0, 0, 0, 0, "guiButton.tga"},
    Selected = {0, 0, 0, 0, "guiButtonHover.tga", nil, true},
    Disabled = {0, 0, 0, 0, "guiButtonDisabled.tga", nil, true},
  }
  -- Kept in the first layer (argument 7), under the caption the scene's text manager draws.
  local button = Button:new(x, y, "", description, self, onClick, true)
  Text:new(x + 60, y + 23, 16, caption, FONT, "|", "colorWhiteBlue.tga", 1, false)
  return button
end

GUIScene.TestScreen = {
  isChild = true,  -- Escape closes it

  Load = function(self)
    local W, H = Config.ScreenWidth, Config.ScreenHeight
    local ox, oy = math.floor((W - WINDOW_W) / 2), math.floor((H - WINDOW_H) / 2)
    -- Where things are on the screen, in pixels, for whoever drives the screen.
    self.Spots = {}
    local function Spot(name, x, y, w, h) self.Spots[name] = {x, y, w, h} end

    Image:new(ox, oy, WINDOW_W, WINDOW_H, "guiWindow.tga")
    Text:new(ox + 20, oy + 34, 20, "Interface test screen", FONT)
    Text:new(ox + 20, oy + 56, 16, "Interface elements check", FONT, "<", "colorYellow.tga")

    -- The push button counts its clicks; its tooltip tells so.
    self.button = PushButton(ox + 20, oy + 66, "Click me", self, function(self, element)
      TestScreenState.clicks = TestScreenState.clicks + 1
    end)
    Spot("Button", ox + 20, oy + 66, 120, 32)
    -- A tooltip draws its own text (self-drawn), so that the text stands over its background.
    self.tip = ToolTip:new(0, 0, 16, "Each click is counted", FONT, "<", "colorWhiteBlue.tga", 1, true,
                           nil, nil, "guiTooltip.tga", "Default2DAlpha", {-6, -2, 12, 4})
    self.button:SetToolTip(self.tip)

    self.disabled = PushButton(ox + 150, oy + 66, "Disabled", nil, nil)
    self.disabled:Disable()

    -- A round button that lights its rim under the cursor, and a gem hit only where it is opaque.
    self.round = ButtonContour:new(ox + 290, oy + 58, 0, 0, "guiRound.tga", "guiRoundContour.tga", self,
                                   function(self) TestScreenState.roundClicks = TestScreenState.roundClicks + 1 end)
    Spot("Round", ox + 290, oy + 58, 48, 48)
    self.gem = ButtonAlpha:new(ox + 350, oy + 58, 0, 0, "guiGem.tga", "guiGemGlow.tga", self,
                               function(self) TestScreenState.gemClicks = TestScreenState.gemClicks + 1 end)
    Spot("Gem", ox + 350, oy + 58, 48, 48)

    -- The inventory: a sword and a shield, an empty slot for anything, a slot for rings only.
    Rect:new(ox + 14, oy + 116, 228, 64, 0xFFE8B840)
    local slots = {
      {"SlotSword", "Sword", "Any", "Any"},
      {"SlotFree", "", "Any", "Any"},
      {"SlotRing", "", "Ring", "Rings"},
      {"SlotShield", "Shield", "Any", "Any"},
    }
    self.slots = {}
    for i, slot in ipairs(slots) do
      local x, y = ox + 20 + (i - 1) * 56, oy + 124
      self.slots[slot[1]] = ItemIcon:new(x, y, SLOT, slot[2], Slots, slot[3], 40, 40, "guiItemPlace.tga")
      Spot(slot[1], x, y, 48, 48)
      Text:new(x + 24, y + 64, 14, slot[4], FONT, "|", "colorWhiteBlue.tga", 0.8)
    end
    Text:new(ox + 20, oy + 214, 14, "Drag an item into a free slot", FONT)

    -- A wolf, twice: as a troop of the army screen and in a conversation window. These wait
    -- for the classes that draw units.
    if TroopIcon then
      local troop = {
        back = "guiUnitBack.tga",
        size = { sx = 0, sy = 0 },
        select = "guiSelect.tga",
        sizeSelect = { dx = -2, dy = -2, sx = 68, sy = 84 },
        viewPortD = { dx = 3, dy = 3, dw = -6, dh = -6 },
        numUnitText = {0, -18, 16, FONT, "|", "colorWhiteBlue.tga", 1, false},
        addedColorTex = "colorYellow.tga",
      }
      self.troop = TroopIcon:new(ox + 260, oy + 116, troop, { Unit = "Wolf", Qn = 7 }, self, function(self, element)
        TestScreenState.troopClicks = TestScreenState.troopClicks + 1
      end, "A")
      Spot("Troop", ox + 260, oy + 116, 64, 80)
    end
    if Viewport then
      self.viewport = Viewport:new(ox + 336, oy + 116, 90, 100, Unit.Wolf)
      Rect:new(ox + 336, oy + 116, 90, 100, 0xFF8A7A4A)
    end

    -- In the screen's bottom right corner, whatever the window: its tooltip has to stay on
    -- the screen however close to the edges the cursor is.
    self.corner = ButtonContour:new(W - 50, H - 50, 0, 0, "guiRound.tga", "guiRoundContour.tga")
    Spot("Corner", W - 50, H - 50, 48, 48)
    self.cornerTip = ToolTip:new(0, 0, 16, "A tooltip in the corner stays on the screen", FONT, "<",
                                 "colorWhiteBlue.tga", 1, true, nil, nil, "guiTooltip.tga", "Default2DAlpha",
                                 {-6, -2, 12, 4})
    self.corner:SetToolTip(self.cornerTip)

    -- A link back, glowing under the cursor.
    self.back = Text:new(ox + 20, oy + WINDOW_H - 16, 18, "Back", FONT, "<", "colorWhiteBlue.tga", 1, false, self,
                         function(self) self.scene:OnOk() end)
    self.back:NeedGlowOnEnter(true)
    Text:new(ox + 90, oy + WINDOW_H - 17, 14, "Esc: back to the title screen", FONT, "<", "colorWhiteBlue.tga", 0.7)

    Message:new("Welcome!", 22)
  end,

  _OnCancel = function(self)
    self.scene:OnCancel()
  end,
}
