-- The world map's configuration for the world editor. The game runs this script in place of
-- a second run of worldlevel.lua when the editor is on (EditorUtils.lua, enableEditor).
-- It takes everything worldlevel.lua sets and changes only what the editor needs.
DoFile("worldlevel")

-- No hero's appearance at the start of an editing session: the hero simply stands.
do
  local load = {}
  for _, kind in ipairs(WorldLevel.Load) do
    if kind ~= "showbeginhero" then load[#load + 1] = kind end
  end
  WorldLevel.Load = load
end

-- The colours of the editor's boxes, {red, green, blue} from 0 to 255, by kind of object:
-- scenery, animated decorations and trees (object), houses (house), towns (town), particle
-- systems and army markers (psp); the *SelectColor entries colour the selected box.
Editor = {
  objectColor = {0, 200, 0},
  houseColor = {0, 120, 255},
  townColor = {255, 140, 0},
  pspColor = {220, 0, 220},
  objectSelectColor = {160, 255, 160},
  houseSelectColor = {150, 210, 255},
  townSelectColor = {255, 220, 120},

  -- The editor's camera. Start: the view the editor opens with: it looks at the ground at
  -- at = {x, z} from distance units away, pitch degrees down (negative), turned yaw degrees
  -- from looking north (90 looks west). Here Riverford's square (Town.Riverford.Pos, Continent1Towns.lua),
  -- the town nearest the hero's start, seen from the south and above: the whole town in
  -- view and near enough that its boxes are drawn. Without Start the editor opens where the
  -- world map's camera stands.
  -- MaxHeight: backing the camera away (PgUp, the wheel) stops with its eye over the
  -- continent and at most this high above the ground under it, so that the ground it looks
  -- down on stays well inside the far plane (MaxCliping, camera.lua) and the boxes of what
  -- it looks at within the distance they are drawn at (500 across the ground). Without
  -- MaxHeight the camera backs away freely.
  Camera = {
    Start = { at = {-500, 170}, pitch = -45, yaw = 0, distance = 130 },
    MaxHeight = 300,
  },
}

-- The names of the scenery distances the editor offers (the view range and the gizmo range
-- of a scenery object).
DoFile("GizmoRanges")

-- The army markers of the continent: ArmyPos[army name] = {x = , z = , radius = }.
-- WorldArmy.lua makes one marker per entry when the world map is built.
DoFile(string.format("Continent%dArmyPos", WorldLevel.curContinent))
