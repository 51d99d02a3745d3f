-- The people of continent 1, as the world editor lists them: the editor's window runs this
-- file when it fills its lists and offers every key of the table NPC as a person to place
-- in a house. The people themselves are described in NPC.lua (run at start-up); a person
-- who lives only on this continent may be added here the same way (NPC.name = { ... }).
if type(NPC) ~= "table" then DoFile("NPC") end
