-- The hero's journal: the notes that conversations and quests add. The notes screen (J)
-- lists Journal.Entries, newest last.
Journal = { Entries = {} }

-- Adds a note once: a conversation held again does not repeat it.
function Journal:Add(id, text)
  if self.Entries[id] then return end
  self.Entries[id] = true
  table.insert(self.Entries, text)
end

-- Called by the world level when it goes: the notes belong to the game, not to one level,
-- so there is nothing to let go of yet.
function Journal.DeInitInScene()
end

-- A saved game keeps the notes as Serialize.Journal.
function Journal.Save(s)
  s.Journal = Journal.Entries
end

-- The notes are texts in order, and the ids of the notes added (Journal:Add) marked true.
-- Anything else is a damaged journal, which refuses the save.
function Journal.Check(s)
  if s.Journal == nil then return end
  if type(s.Journal) ~= "table" then error("Serialize.Journal is not a table", 0) end
  for key, value in pairs(s.Journal) do
    local note = type(key) == "number" and type(value) == "string"
    local id = type(key) == "string" and value == true
    if not note and not id then error("Serialize.Journal holds an entry that is not a note", 0) end
  end
end

function Journal.Load(s)
  if type(s.Journal) == "table" then Journal.Entries = s.Journal end
end
