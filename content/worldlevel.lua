-- The configuration of the world map, read when a world level is built. One small
-- continent (number 1); lists indexed by continent hold one entry per continent.
WorldLevel = {
  curContinent = 1,
  Load = {},                           -- further scripts to load with the world
  CameraSpeed = {1.0, 2.0, 4.0},       -- camera speed steps
  HeroSpeed = {1.0, 1.5, 2.0},         -- hero speed steps
  Water = {                            -- {model, x, y, z, yaw, reflection size} per continent
    {"Water", 0, 0, 0, 0, 512},
  },
  Grass = { [1] = {} },                -- grass fields of each continent
  Forest = { [1] = {} },               -- forests of each continent
  TreesProperties = {},                -- tree kinds by name
  Icons = {},                          -- {name, x, y, width, height}
  Flares = {                           -- sun flares of each continent:
    [1] = {                            -- {texture, place along the sun's line, size}
      {"Flare1.tga", 1.0, 0.3},
      {"Flare2.tga", 0.6, 0.15},
      {"Flare3.tga", 0.2, 0.22},
      {"Flare2.tga", -0.4, 0.1},
      {"Flare1.tga", -0.8, 0.25},
    },
  },
  HeroPos = {0, 0, 0, 0, 0},           -- x, (y unused), z, then two start values
}
