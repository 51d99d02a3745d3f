-- The quests of the demo continent, by name. A quest keeps its own state in its table: the
-- story's scripts write what has happened there, and the world map calls
-- CheckFinish(self) to let the quest test itself and then reads self.finish (a boolean).
-- Accepted is set when the hero takes the quest (QuestLog.Accept below).
Quest = {
  -- Captain Brenna asks the hero to break the pack of the old forest.
  WolvesOfTheForest = {
    finish = false,
    Accepted = false,
    Reported = false,          -- the hero has told Brenna that the pack is broken
    Title = "Wolves of the Old Forest",
    PackDefeated = false,      -- set when the army ForestWolves has lost its battle
    CheckFinish = function(self)
      self.finish = self.PackDefeated == true
    end,
  },
  -- The miller lost his sheep to the wolves; bringing three back ends the quest.
  LostSheep = {
    finish = false,
    Accepted = false,
    Title = "The Miller's Sheep",
    SheepFound = 0,
    Needed = 3,
    CheckFinish = function(self)
      self.finish = self.SheepFound >= self.Needed
    end,
  },
}

-- The quests' progress as the conversations ask for it, and its place in saved games. Each
-- function takes the quest's name; a name that Quest does not hold is an error naming it.
QuestLog = {}

local function Find(name)
  local quest = Quest[name]
  if type(quest) ~= "table" then error("QuestLog: no quest named " .. tostring(name), 3) end
  return quest
end

-- The hero takes the quest.
function QuestLog.Accept(name)
  Find(name).Accepted = true
end

function QuestLog.IsAccepted(name)
  return Find(name).Accepted == true
end

-- Whether a taken quest is done: it tests itself (CheckFinish) until it is.
function QuestLog.IsFinished(name)
  local quest = Find(name)
  if quest.Accepted == true and quest.finish ~= true then quest:CheckFinish() end
  return quest.Accepted == true and quest.finish == true
end

-- A saved game keeps every field of every quest that is not a function, under
-- Serialize.Quests[name]; loading writes them back into the quests of the same names.
function QuestLog.Save(s)
  s.Quests = {}
  for name, quest in pairs(Quest) do
    if type(quest) == "table" then
      local kept = {}
      for key, value in pairs(quest) do
        if type(value) ~= "function" then kept[key] = value end
      end
      s.Quests[name] = kept
    end
  end
end

-- A saved field takes the place of the quest's own, so it must be of the same kind: a field
-- the quest has keeps its type (a flag stays a boolean, a count a number), one it has not is
-- a number, a string or a boolean, and a number is finite. A quest the content no longer
-- has is left out by Load. Anything else is a damaged save, refused naming the field.
function QuestLog.Check(s)
  if s.Quests == nil then return end
  if type(s.Quests) ~= "table" then error("Serialize.Quests is not a table", 0) end
  local plain = { number = true, string = true, boolean = true }
  for name, kept in pairs(s.Quests) do
    local field = "Serialize.Quests." .. tostring(name)
    if type(name) ~= "string" then error(field .. " is not named by a string", 0) end
    if type(kept) ~= "table" then error(field .. " is not a table", 0) end
    local quest = Quest[name]
    for key, value in pairs(kept) do
      local at = field .. "." .. tostring(key)
      if type(key) ~= "string" then error(at .. " is not named by a string", 0) end
      local own = nil
      if type(quest) == "table" then own = rawget(quest, key) end
      if own ~= nil and type(value) ~= type(own) then
        error(at .. " is a " .. type(value) .. " where the quest keeps a " .. type(own), 0)
      end
      if not plain[type(value)] then error(at .. " is a " .. type(value) .. ", not a quest's value", 0) end
      if type(value) == "number" and not (value > -math.huge and value < math.huge) then
        error(at .. " is not a finite number", 0)
      end
    end
  end
end

function QuestLog.Load(s)
  if type(s.Quests) ~= "table" then return end
  for name, kept in pairs(s.Quests) do
    local quest = Quest[name]
    if type(quest) == "table" and type(kept) == "table" then
      for key, value in pairs(kept) do quest[key] = value end
    end
  end
end
