-- The table a saved game is written from and read back into.
Serialize = {}

-- Hooks through which scripts add their own tables to a save.
SerializeTables = {
  Save = function(self, s) end,
  Load = function(self, s) end,
}
