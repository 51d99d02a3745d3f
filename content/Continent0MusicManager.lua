-- The music of the first continent, which the menus use too. Each state lists the tracks
-- the music manager picks from at random; a new state cross-fades into one of its tracks.
Music = {
  States = {
    MainMenu = { RandomMusic = { { FileName = "MusicMenu.wav" } } },
    World = { RandomMusic = { { FileName = "MusicWorld.wav" } } },
    InTown = { RandomMusic = { { FileName = "MusicMenu.wav" } } },
    Battle = { RandomMusic = { { FileName = "MusicBattle.wav" } } },
  },
}
