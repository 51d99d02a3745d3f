-- The options screen. GUIScene.Options (made in MainInit.lua) holds the choices: the
-- switches in Param, the screen size index in Resolution (0 800x600, 1 1024x768,
-- 2 1280x960, 3 1280x1024, 4 1600x1200) and TexQuality (mip levels dropped, 0 sharpest).
-- "Apply" calls ChangeSettings(), which writes "graphic.cfg" (a running world map also
-- applies the switches at once; the screen size and full screen take effect at the next
-- start). Escape or "Back" leaves without applying.
local SWITCHES = {
  -- {field of Param, caption}
  {"Grass", "Grass"},
  {"Shadow", "Shadows"},
  {"Shadow_Units", "Unit shadows"},
  {"Reflection", "Water reflection"},
  {"Grid", "Battle grid"},
  {"AutoCamera", "Automatic camera"},
  {"IsFullScreen", "Full screen"},
}
local SIZES = {"800 x 600", "1024 x 768", "1280 x 960", "1280 x 1024", "1600 x 1200"}
local QUALITIES = {"High", "Medium", "Low", "Lowest"}

local options = GUIScene.Options
options.Param = options.Param or {}
options.Resolution = options.Resolution or 0

local function OnOff(value) return value and "on" or "off" end

options.isChild = true

options.Load = function(self)
  local x, y = WorldGui.Window(self, 360, 420, "Options")
  local param = GUIScene.Options.Param
  local line = y + 80
  for _, switch in ipairs(SWITCHES) do
    local field, caption = switch[1], switch[2]
    local link
    link = WorldGui.Link(self, x + 30, line, caption .. ": " .. OnOff(param[field]), function(self)
      param[field] = not param[field]
      link:SetText(caption .. ": " .. OnOff(param[field]))
    end)
    line = line + 26
  end
  local size
  size = WorldGui.Link(self, x + 30, line, "Screen: " .. (SIZES[GUIScene.Options.Resolution + 1] or SIZES[1]),
                       function(self)
    GUIScene.Options.Resolution = (GUIScene.Options.Resolution + 1) % #SIZES
    size:SetText("Screen: " .. SIZES[GUIScene.Options.Resolution + 1])
  end)
  line = line + 26
  local quality
  local function QualityText()
    return "Textures: " .. (QUALITIES[math.floor(GUIScene.Options.TexQuality or 0) + 1] or QUALITIES[1])
  end
  quality = WorldGui.Link(self, x + 30, line, QualityText(), function(self)
    GUIScene.Options.TexQuality = (math.floor(GUIScene.Options.TexQuality or 0) + 1) % #QUALITIES
    quality:SetText(QualityText())
  end)

  WorldGui.Button(self, x + 120, y + 360, "Apply", function(self)
    ChangeSettings()
    self.scene:OnOk()
  end)
  WorldGui.Link(self, x + 20, y + 404, "Back", function(self) self.scene:OnOk() end)
end

options._OnCancel = function(self) self.scene:OnOk() end
