-- The scripted animated objects of continent 1, as the world editor lists them: the
-- editor's window runs this file when it fills its lists and offers every key of the table
-- SAO. They are described in SAO.lua (run at start-up); one that exists only on this
-- continent may be added here the same way (SAO.name = { ... }).
if type(SAO) ~= "table" then DoFile("SAO") end
