-- The options screen. GUIScene.Options (made in MainInit.lua) holds the choices in force:
-- the switches in Param, the screen size index in Resolution (0 800x600, 1 1024x768,
-- 2 1280x960, 3 1280x1024, 4 1600x1200) and TexQuality (mip levels dropped, 0 sharpest).
-- The screen works on a copy of them and of the three sound volumes: "Apply" puts the copy
-- into GUIScene.Options, gives the volumes to the sound managers (SetVolume) and calls
-- ChangeSettings(), which writes "graphic.cfg" with them; Escape or "Back" drops the copy,
-- so every setting stays as it was. A running world map applies the switches at once; the
-- screen size, full screen and the textures take effect at the next start, which the screen
-- says when one of them was applied. Sizes larger than the display are not offered.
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
local SIZES = {{800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200}}
local QUALITIES = {"High", "Medium", "Low", "Lowest"}
local VOLUMES = {
  -- {the sound manager's global, caption}
  {"MusicManager", "Music"},
  {"UnitSoundManager", "Sounds"},
  {"AmbientSoundManager", "Ambience"},
}
local NOTICE = "takes effect at the next start"
local NOTICE_MANY = "take effect at the next start"

local options = GUIScene.Options
options.Param = options.Param or {}
options.Resolution = options.Resolution or 0

local function OnOff(value) return value and "on" or "off" end

-- Whether the size of index i (0 based) fits on the display (Config.DisplayWidth and
-- Config.DisplayHeight, given by the engine; unknown sizes are taken as fitting).
local function Fits(i)
  local size = SIZES[i + 1]
  local w, h = tonumber(Config.DisplayWidth) or 0, tonumber(Config.DisplayHeight) or 0
  return size ~= nil and (w <= 0 or h <= 0 or (size[1] <= w and size[2] <= h))
end

local function SizeText(i)
  local size = SIZES[i + 1] or SIZES[1]
  local text = "Screen: " .. size[1] .. " x " .. size[2]
  if not Fits(i) then text = text .. " (larger than the display)" end
  return text
end

-- The next size after index i that fits the display; 800 x 600 is always offered.
local function NextSize(i)
  for step = 1, #SIZES do
    local next = (i + step) % #SIZES
    if next == 0 or Fits(next) then return next end
  end
  return 0
end

-- A volume (0 to 1) as the screen shows it, and the next one a click gives: a tenth more,
-- and silence after the loudest.
local function VolumeText(caption, volume)
  local percent = math.floor(volume * 100 + 0.5)
  return caption .. ": " .. (percent == 0 and "off" or percent .. "%")
end

local function NextVolume(volume)
  local tenths = math.floor(volume * 10 + 0.001) + 1
  return tenths > 10 and 0 or tenths / 10
end

-- The settings in force, copied: the screen changes only this copy until "Apply".
local function Choices()
  local choice = {Param = {}, Volumes = {}}
  for _, switch in ipairs(SWITCHES) do choice.Param[switch[1]] = options.Param[switch[1]] and true or false end
  choice.Resolution = math.floor(tonumber(options.Resolution) or 0)
  if GetTexQuality ~= nil then options.TexQuality = GetTexQuality() end
  choice.TexQuality = math.floor(tonumber(options.TexQuality) or 0)
  for _, volume in ipairs(VOLUMES) do
    local manager = _G[volume[1]]
    if manager ~= nil then choice.Volumes[volume[1]] = manager:GetVolume() end
  end
  return choice
end

-- Puts the choices into GUIScene.Options and the sound managers and writes the settings
-- file; answers what of the applied choices takes effect only at the next start.
local function Commit(choice)
  local later = {}
  if choice.Resolution ~= math.floor(tonumber(options.Resolution) or 0) then table.insert(later, "the screen size") end
  if choice.Param.IsFullScreen ~= (options.Param.IsFullScreen and true or false) then
    table.insert(later, "full screen")
  end
  if choice.TexQuality ~= math.floor(tonumber(options.TexQuality) or 0) then table.insert(later, "the textures") end
  for field, value in pairs(choice.Param) do options.Param[field] = value end
  options.Resolution = choice.Resolution
  options.TexQuality = choice.TexQuality
  for name, volume in pairs(choice.Volumes) do
    local manager = _G[name]
    if manager ~= nil then manager:SetVolume(volume) end
  end
  ChangeSettings()
  return later
end

-- "The screen size and the textures take effect at the next start."
local function Notice(later)
  local names = table.concat(later, ", ", 1, #later - 1)
  names = (#later > 1 and names .. " and " or "") .. later[#later]
  return string.upper(string.sub(names, 1, 1)) .. string.sub(names, 2) .. " " .. (#later > 1 and NOTICE_MANY or NOTICE)
         .. "."
end

options.isChild = true

options.Load = function(self)
  local W, H = 520, 440
  local x, y = WorldGui.Window(self, W, H, "Options")
  local choice = Choices()
  local line = y + 70
  for _, switch in ipairs(SWITCHES) do
    local field, caption = switch[1], switch[2]
    local link
    link = WorldGui.Link(self, x + 30, line, caption .. ": " .. OnOff(choice.Param[field]), function(self)
      choice.Param[field] = not choice.Param[field]
      link:SetText(caption .. ": " .. OnOff(choice.Param[field]))
    end)
    line = line + 26
  end

  line = y + 70
  for _, volume in ipairs(VOLUMES) do
    local name, caption = volume[1], volume[2]
    if choice.Volumes[name] ~= nil then
      local link
      link = WorldGui.Link(self, x + 300, line, VolumeText(caption, choice.Volumes[name]), function(self)
        choice.Volumes[name] = NextVolume(choice.Volumes[name])
        link:SetText(VolumeText(caption, choice.Volumes[name]))
      end)
      line = line + 26
    end
  end

  line = y + 270
  local size
  size = WorldGui.Link(self, x + 30, line, SizeText(choice.Resolution), function(self)
    choice.Resolution = NextSize(choice.Resolution)
    size:SetText(SizeText(choice.Resolution))
  end)
  line = line + 26
  local quality
  local function QualityText()
    return "Textures: " .. (QUALITIES[choice.TexQuality + 1] or QUALITIES[1])
  end
  quality = WorldGui.Link(self, x + 30, line, QualityText(), function(self)
    choice.TexQuality = (choice.TexQuality + 1) % #QUALITIES
    quality:SetText(QualityText())
  end)

  -- Empty until an applied choice waits for the next start.
  local notice = Text:new(x + W / 2, y + 326, 16, "", WorldGui.FONT, "|", "colorYellow.tga", 1, false)

  WorldGui.Button(self, x + (W - WorldGui.BUTTON_W) / 2, y + 368, "Apply", function(self)
    local later = Commit(choice)
    choice = Choices()
    if #later == 0 then
      self.scene:OnOk()
    else
      -- The screen stays so that the player reads what waits for the next start.
      notice:SetText((notice:Widthing(Notice(later), W - 60)))
    end
  end)
  WorldGui.Link(self, x + 20, y + H - 16, "Back", function(self) self.scene:OnOk() end)
end

options._OnCancel = function(self) self.scene:OnOk() end
