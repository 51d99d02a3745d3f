-- The table a saved game is written from and read back into.
DoFile("utils")

Serialize = {}

-- Hooks through which scripts add their own tables to a save. Each global named in Parts
-- that exists when the game is saved or loaded writes its state into Serialize with its
-- Save(s) and reads it back with its Load(s), in this order.
SerializeTables = {
  Parts = { "QuestLog", "Journal", "HeroArmy", "TacticLevel" },
  Save = function(self, s)
    for _, name in ipairs(self.Parts) do
      local part = _G[name]
      if type(part) == "table" and type(part.Save) == "function" then part.Save(s) end
    end
  end,
  Load = function(self, s)
    for _, name in ipairs(self.Parts) do
      local part = _G[name]
      if type(part) == "table" and type(part.Load) == "function" then part.Load(s) end
    end
  end,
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
