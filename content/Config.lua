-- Settings the scripts share. The engine writes ScreenWidth, ScreenHeight and GamePath
-- into this table after it has run.
Config = {
  -- Size of the thumbnail stored with a saved game.
  SaveWidth = 256,
  SaveHeight = 192,
}

-- The world editor stays off in the game.
enableEditor = false
