-- The music of continent 1. The world level loads it when it starts (the file name is
-- "Continent" .. WorldLevel.curContinent .. "MusicManager") and switches to "World"; the
-- towns use "InTown" and the battle "Battle". Each state lists the tracks the music
-- manager picks from at random; a new state cross-fades into one of its tracks.
Music = {
  States = {
    World = { RandomMusic = { { FileName = "MusicWorld.wav" } } },
    InTown = { RandomMusic = { { FileName = "MusicMenu.wav" } } },
    Battle = { RandomMusic = { { FileName = "MusicBattle.wav" } } },
  },
}
