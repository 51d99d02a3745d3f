-- The hero choice: the three heroes stand on a turning stage over a ground that takes their
-- shadow. The arrow buttons turn the stage, "Choose" starts a new game with the hero in
-- front, "Back" (or Escape) returns to the main menu. The main menu opens this screen for its
-- "NewGame" choice.
--
-- Each class shows by the name the player reads for it everywhere (LocalTexts.UnitName).
-- The chosen class goes into the global heroType ("Warrior", "Mage" or "Valkyr"), where the
-- world level of the new game looks for it; ChooseHeroState counts what the player did, for
-- the tests.
ChooseHeroState = { turns = 0, chosen = "" }

local FONT = "fCenturyGothic"
local BUTTON_W = 120  -- the width of the button art

-- A figure of the stage: the hero's idle clip while it stands in front, the walk clip while
-- it waits at the back (clip ranges from the model's clip list).
local function Figure(model)
  local name = model .. ".skm;1;" .. model .. ".ska"
  return { Active = { {name, 0, 60, 1} }, Inactive = { {name, 61, 91, 1} } }
end

local function PushButton(x, y, caption, self, onClick)
  local description = {
    Normal = {0, 0, 0, 0, "guiButton.tga"},
    Selected = {0, 0, 0, 0, "guiButtonHover.tga", nil, true},
    Disabled = {0, 0, 0, 0, "guiButtonDisabled.tga", nil, true},
  }
  local button = Button:new(x, y, "", description, self, onClick, true)
  Text:new(x + BUTTON_W / 2, y + 23, 16, caption, FONT, "|", "colorWhiteBlue.tga", 1, false)
  return button
end

GUIScene.ChooseHeroScene = {
  isChild = true,  -- Escape goes back to the main menu
  clearColor = {22, 26, 38},
  -- Looking over the front place (-3.5, 0, -2) at the stage centre, slightly from above.
  cameraInfo = { ax = -10, ay = -60, az = 0, cx = 0, cy = 1.8, cz = 0, dist = 12 },

  Stage = {
    unitEffect = "Creature",
    unitShadowEffect = "ChooseUnitShadow",
    shadowEffect = "ChooseShadowPlane",
    ligthDir = {0.35, 1.0, 0.55},
    addAngle = -60,  -- every figure faces out of the stage: the one in front faces the camera
    Warrior = Figure("heroWarrior"),
    Mage = Figure("heroMage"),
    Valkyr = Figure("heroValkyrie"),
  },

  Load = function(self)
    local W, H = Config.ScreenWidth, Config.ScreenHeight
    self.rotator = ChooseHeroRotator:new(self.Stage)
    self.rotator:SubscribeOnEndRotate(self, self.OnEndRotate)
    Text:new(W / 2, 48, 24, "Choose your hero", FONT, "|", "colorYellow.tga")
    self.name = Text:new(W / 2, 80, 20, LocalTexts.UnitName(self.rotator:GetChoosed()), FONT, "|", "colorWhiteBlue.tga")
    -- "Choose" in the middle with the turning arrows close beside it, "Back" apart at the
    -- left edge: at 800 x 600 a gap of 60 pixels keeps it clear of "<<".
    local y = H - 60
    local gap = 20
    self.accept = PushButton(W / 2 - BUTTON_W / 2, y, "Choose", self, self.Accept)
    self.left = PushButton(W / 2 - BUTTON_W / 2 - gap - BUTTON_W, y, "<<", self,
                           function(self) self.rotator:ChooseLeft() end)
    self.right = PushButton(W / 2 + BUTTON_W / 2 + gap, y, ">>", self, function(self) self.rotator:ChooseRight() end)
    self.back = PushButton(20, y, "Back", self, function(self) self.scene:OnCancel() end)
  end,

  OnEndRotate = function(self)
    ChooseHeroState.turns = ChooseHeroState.turns + 1
    self.name:SetText(LocalTexts.UnitName(self.rotator:GetChoosed()))
  end,

  -- The hero in front starts the new game.
  Accept = function(self)
    heroType = self.rotator:GetChoosed()
    ChooseHeroState.chosen = heroType
    self.scene:ChooseScene("WorldLevel")
  end,

  _OnCancel = function(self)
    self.scene:OnCancel()
  end,
}
