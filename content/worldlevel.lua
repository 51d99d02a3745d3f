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
  Grass = {                            -- grass fields of each continent: {name, texture,
    [1] = {                            --   effect, grid count, second count, colour map,
      {"NodeGrass1", "NodeGrass1.tga", "NodeGrass", 10, 0, "Continent1GrassColor.bmp", 0.6},  -- radius factor}
      {"NodeGrass2", "NodeGrass2.tga", "NodeGrass", 8, 0, "Continent1GrassColor.bmp", 0.6},
    },
  },
  Forest = { [1] = {} },               -- forests of each continent
  TreesProperties = {},                -- tree kinds by name
  Icons = {},                          -- {name, x, y, width, height}
  Flares = { [1] = {} },               -- sun flares of each continent
  HeroPos = {0, 0, 0, 0, 0},           -- x, (y unused), z, then two start values
}
