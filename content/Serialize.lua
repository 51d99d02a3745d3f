-- The table a saved game is written from and read back into.
DoFile("utils")

Serialize = {}

-- Hooks through which scripts add their own tables to a save.
SerializeTables = {
  Save = function(self, s) end,
  Load = function(self, s) end,
}

-- Whether the loaded game lies on another continent than the running one. The demo world
-- has a single continent, so a save always loads where it is.
function NeedChangeContinent()
  return false
end

-- The world's actions. A loaded game that was saved as a battle began starts that battle
-- again through DoAction("Fight With Army", army name, hero attacks, true); the world's
-- scripts replace this table with their own.
Actions = Actions or {
  selfHero = false,
  DoAction = function(self, action, ...) end,
}
