-- The quests of the demo continent, by name. A quest keeps its own state in its table: the
-- story's scripts write what has happened there, and the world map calls
-- CheckFinish(self) to let the quest test itself and then reads self.finish.
Quest = {
  -- Captain Brenna asks the hero to break the pack of the old forest.
  WolvesOfTheForest = {
    finish = false,
    Title = "Wolves of the Old Forest",
    PackDefeated = false,      -- set when the army ForestWolves has lost its battle
    CheckFinish = function(self)
      self.finish = self.PackDefeated == true
    end,
  },
  -- The miller lost his sheep to the wolves; bringing three back ends the quest.
  LostSheep = {
    finish = false,
    Title = "The Miller's Sheep",
    SheepFound = 0,
    Needed = 3,
    CheckFinish = function(self)
      self.finish = self.SheepFound >= self.Needed
    end,
  },
}
