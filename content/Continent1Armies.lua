-- The armies of continent 1, as the world editor lists them: the editor's window runs this
-- file when it fills its lists and offers every key of the table Army as an army to place.
-- The armies themselves are described in armys.lua (run at start-up); an army that exists
-- only on this continent may be added here the same way:
--   Army.Bandits = { troops = { { creature = "Wolf", qn = 3 } } }
if type(Army) ~= "table" then DoFile("armys") end
