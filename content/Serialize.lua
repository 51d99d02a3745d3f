-- The table a saved game is written from and read back into.
DoFile("utils")

Serialize = {}

-- Hooks through which scripts add their own tables to a save. Each global named in Parts
-- that exists when the game is saved or loaded writes its state into Serialize with its
-- Save(s) and reads it back with its Load(s), in this order. Before anything of a loaded
-- game is applied, Check(s) of each part that has one raises an error when its part of the
-- table is damaged; the whole save is then refused and the game stays as it was.
--
-- EachPart calls method(s) of each part named in parts that has it, in order.
local function EachPart(parts, method, s)
  for _, name in ipairs(parts) do
    local part = _G[name]
    if type(part) == "table" and type(part[method]) == "function" then part[method](s) end
  end
end

SerializeTables = {
  Parts = { "QuestLog", "Journal", "HeroArmy", "TacticLevel" },
  Save = function(self, s) EachPart(self.Parts, "Save", s) end,
  Load = function(self, s) EachPart(self.Parts, "Load", s) end,
  Check = function(self, s) EachPart(self.Parts, "Check", s) end,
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
