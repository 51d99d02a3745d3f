-- The enemy armies of the demo continent, by name. Each troop names a creature kind and how
-- many creatures (qn) stand in it. Where an army stands is the world map's business.
Army = {
  -- A small pack that roams near the town.
  WolfPack = {
    troops = {
      { creature = "Wolf", qn = 5 },
    },
  },
  -- The pack of the old forest: the quest "WolvesOfTheForest" asks the hero to break it.
  ForestWolves = {
    troops = {
      { creature = "Wolf", qn = 8 },
      { creature = "Wolf", qn = 6 },
      { creature = "Wolf", qn = 4 },
    },
  },
}
