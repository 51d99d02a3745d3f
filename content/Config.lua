-- Settings the scripts share. The engine writes ScreenWidth, ScreenHeight, GamePath and the
-- display's size (DisplayWidth, DisplayHeight) into this table after it has run.
Config = {
  -- Size of the thumbnail stored with a saved game.
  SaveWidth = 256,
  SaveHeight = 192,
  -- The continents' names, by WorldLevel.curContinent; the second line of a save's picture.
  ContinentName = { "Emberfold Vale" },
  -- The third line of a save's picture, by the kind of save: 1 quick save (F5), 2 the save
  -- before a battle. The game menu's save (kind 0) has no third line.
  SaveType = { "Quick save", "Before the battle" },
}

-- The world editor stays off in the game.
enableEditor = false
