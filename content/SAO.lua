-- Scripted animated objects: scenery the scripts switch between an active and an inactive
-- state (gates, bridges, lift cabins, ships). A house's Saos entry
--   { "saoTownGate", {x, y, z}, degrees about y, "Creature", {sx, sy, sz} }
-- names its entry here. Each has
--   Animation = { Active = clips, Talk = clips, Inactive = clips }
--     Active: looped while active; Talk: played once when the scripts make it inactive
--     (WorldNPC.name:Inactive()); Inactive: looped afterwards. Clips as in TownFigures.lua.
--   ViewDistance: the hero must stand within this distance + 50 for the mouse to reach it.
--   Enabled: whether it starts visible.
-- WorldNPC.name:Active() brings it back to the active state; WorldNPC.name:Actived() tells
-- which state it is in.
--
-- Some names have a meaning of their own: "saoMagicBarrier" (drawn over the scenery),
-- the castle gates and bridges of the world editor ("saoCastle01GateDoors", ...: no
-- collision), the ships "saoHeroShip2" and "saoCont2Ship1".."3" (mirrored in the water) and
-- the lift cabins "saoLiftCabinUp"/"saoLiftCabinDown" (no shadow). Any other name, like
-- the town gate below, blocks the hero where it stands.
SAO = SAO or {}

-- The town gate: closed 0-30, opening 31-61, open 62-92.
local gate = "townGate.skm;1;townGate.ska"
SAO.saoTownGate = {
  Animation = {
    Active = { {gate, 0, 30, 1} },     -- closed
    Talk = { {gate, 31, 61, 1} },      -- the wings swing open, once
    Inactive = { {gate, 62, 92, 1} },  -- open
  },
  ViewDistance = 150,
  Enabled = true,
}
