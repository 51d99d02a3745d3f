-- The background sounds of the demo continent. The zone map (made at build time with the
-- continent's terrain) lies over the continent's square: green is meadow and hills (wind,
-- now and then a bird), blue is the lake and the sea (water). Around the camera a circle
-- of CheckedZoneRadius world units is weighed, so the sounds blend along the shores.
AmbientSound = {
  ColorMapFileName = "Continent1Zones.bmp",
  CheckedZoneRadius = 120,
  Zones = {
    {
      MainSound = "AmbientWind.wav",
      Color = "FF00FF00",
      -- A bird on about one roll in 300 while the meadow is heard.
      RandomSounds = {
        { FileName = "BirdChirp.wav", MaxRandomEmitRange = 300, RandomEmitKeyValue = 0 },
      },
    },
    {
      MainSound = "AmbientWater.wav",
      Color = "FF0000FF",
    },
  },
}
