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

function Journal.Load(s)
  if type(s.Journal) == "table" then Journal.Entries = s.Journal end
end
