-- The background sounds of the first continent. The colour map lies over the continent's
-- rectangle: green is meadow (wind, now and then a bird), blue is the lake (water). Around
-- the camera a circle of CheckedZoneRadius world units is weighed, so the sounds blend
-- near the shore.
AmbientSound = {
  ColorMapFileName = "sound/Continent0Zones.bmp",
  CheckedZoneRadius = 100,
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
