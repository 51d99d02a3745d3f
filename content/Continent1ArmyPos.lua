-- Where the enemy armies of continent 1 stand, as the world editor shows and edits them:
--   ArmyPos[army name] = { x = , z = , radius = }   (world units; the army's circle)
-- The names are keys of the table Army (armys.lua). The editor runs this file
-- (worldlevelEdit.lua) and draws one marker per entry; moving a marker or typing its radius
-- changes the entry here in the running game, and placing an army from the editor's window
-- adds one. The game itself places its armies by WorldLevel.Armys (worldlevel.lua): copy
-- edited values there to move an army in the game.
ArmyPos = {
  WolfPack = { x = -200, z = 150, radius = 40 },
  ForestWolves = { x = -440, z = -40, radius = 40 },
}
