-- The people of the demo continent who stand in houses and talk with the hero, by name
-- (the name in a house's Npcs list; every person of one name is reached by scripts through
-- WorldNPC[name], for example WorldNPC.Brenna:Disable(30) fades her out over 30 steps).
--   ViewDistance  how near the hero must come before the figure reacts to the mouse (it
--                 reacts within ViewDistance + 50) and where the hero stops to talk
--   Enabled       whether the person stands there from the start (false: until Enable)
--   Animation     Action: the idle clips, drawn at random by weight; Talk: the clips while
--                 the person talks with the hero
-- A "!" shows over the head while Dialog:IsActive(name) answers true. Each clip is
--   {figure, first frame, loop start, loop end, last frame, weight}
-- on the frames of the figure's track (idle 0-60, walk 61-91, attack 92-122). The idle
-- actions are drawn at random by weight; their weights together stay within 100.
local function Figure(name)
  return name .. ".skm;1;" .. name .. ".ska"
end

-- The captain of the town's guard wears her own figure, not one a player's hero wears.
local captain = Figure("npcCaptain")
local miller = Figure("heroMage")

NPC = {
  Brenna = {
    ViewDistance = 30,
    Enabled = true,
    Animation = {
      Action = {
        {captain, 0, 10, 50, 60, 6},     -- stands at ease
        {captain, 92, 95, 118, 122, 1},  -- tries her sword
      },
      Talk = {
        {captain, 0, 5, 55, 60, 1},
      },
      MoveWorld = {
        {captain, 61, 61, 91, 91, 1},
      },
    },
  },
  Miller = {
    ViewDistance = 30,
    Enabled = true,
    Animation = {
      Action = {
        {miller, 0, 10, 50, 60, 1},
      },
      Talk = {
        {miller, 0, 5, 55, 60, 1},
      },
      MoveWorld = {
        {miller, 61, 61, 91, 91, 1},
      },
    },
  },
}
