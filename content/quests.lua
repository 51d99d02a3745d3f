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

function QuestLog.Load(s)
  if type(s.Quests) ~= "table" then return end
  for name, kept in pairs(s.Quests) do
    local quest = Quest[name]
    if type(quest) == "table" and type(kept) == "table" then
      for key, value in pairs(kept) do quest[key] = value end
    end
  end
end
