-- The configuration of the world map, read when a world level is built. One small
-- continent (number 1); lists indexed by continent hold one entry per continent.
WorldLevel = {
  curContinent = 1,
  -- What the world level builds, in this order (which is also the order it draws them in):
  -- the sky, the sun and the clouds of the time of day, the ground, the shadows, the hero,
  -- the towns with their houses, grass with its butterflies, the forests, the water, the
  -- sun's flares, the heads-up icons and the enemy armies. Leave a kind out to go without
  -- it; an unknown kind is an error. "showbeginhero" first: a new game of the warrior starts
  -- with the hero's appearance (a body and a burst of light, then his appearance clip).
  Load = {"showbeginhero", "sky", "sun", "clouds", "continent", "shadows", "hero", "houses", "grass", "forest",
          "water", "flares", "icons", "enemies"},
  CameraSpeed = {1.0, 2.0, 4.0},       -- camera speed steps
  HeroSpeed = {1.0, 1.5, 2.0},         -- hero speed steps
  Water = {                            -- {model, x, y, z, yaw, reflection size} per continent
    {"Water", 0, 0, 0, 0, 512},
  },
  Grass = {                            -- grass fields of each continent: {name, texture,
    [1] = {                            --   effect, grid count, second count, colour map,
      {"NodeGrass1", "NodeGrass1.dds", "NodeGrass", 10, 0, "Continent1GrassColor.bmp", 0.6},  -- radius factor}
      {"NodeGrass2", "NodeGrass2.dds", "NodeGrass", 8, 0, "Continent1GrassColor.bmp", 0.6},
      -- The tufts around the hero: {tuft model base name, texture, effect, 0, 0, "", fade distance}
      {"Grass1Tuft", "Grass1Tuft.dds", "GrassTuft", 0, 0, "", 70},
      {"Grass2Tuft", "Grass2Tuft.dds", "GrassTuft", 0, 0, "", 90},
    },
  },
  Forest = { [1] = {                  -- forests of each continent: {file (outline name + ".dat",
    -- forest name + ".fst"), tree set, scale, start x, start z, {tree, share %, ...}}
    {"ForestNorth", "mixed", 1.0, -260, 760, {"Fir1", 70, "Birch1", 30, "Fir2", 60, "Birch2", 40, "Fir3", 50, "Birch3", 50}},
    {"ForestEast", "mixed", 1.0, 820, 200, {"Fir1", 40, "Birch1", 60, "Fir2", 40, "Birch2", 60, "Fir3", 30, "Birch3", 70}},
    {"ForestSouth", "mixed", 1.1, -200, -780, {"Fir1", 90, "Birch1", 10, "Fir2", 80, "Birch2", 20, "Fir3", 60, "Birch3", 40}},
  } },
  TreesProperties = {                  -- tree sets: {tree, s0, s1, s2, s3, radius} per tree;
    -- s0-s1 spaces the trees of one cluster, s2-s3 neighbouring clusters; the last
    -- character of a tree's name is its size class (1 large, 2 middle, 3 small)
    mixed = {
      {"Fir1", 2.5, 3.5, 3.5, 5.0, 3.0},
      {"Fir2", 2.0, 3.0, 3.0, 4.2, 2.2},
      {"Fir3", 1.2, 2.0, 2.0, 3.0, 1.4},
      {"Birch1", 2.2, 3.2, 3.2, 4.6, 2.6},
      {"Birch2", 1.8, 2.6, 2.6, 3.8, 2.0},
      {"Birch3", 1.0, 1.8, 1.8, 2.6, 1.2},
    },
  },
  Icons = {                            -- {picture, x, y, width, height} in 800 x 600 units
    -- The heads-up icons; a click on each opens, in this order: the spell book, the map,
    -- the army, the inventory, the notes. The picture's name also names the icon for
    -- IconBlinker.
    {"hudSpellBook.tga", 8, 544, 48, 48},
    {"hudMap.tga", 60, 544, 48, 48},
    {"hudArmy.tga", 112, 544, 48, 48},
    {"hudInventory.tga", 164, 544, 48, 48},
    {"hudNotes.tga", 216, 544, 48, 48},
    -- The last two are the compass: the dial, which turns with the camera, and its needle.
    {"compassDial.tga", 712, 8, 80, 80},
    {"compassNeedle.tga", 747, 8, 10, 80},
  },
  Armys = {                            -- the enemy armies (WorldArmy.lua places them):
    -- armyPos = {x, z, radius} of the army's circle on the continent, on dry meadow
    -- Standard: the banner its troops carry in battle (a key of the table Standard, armys.lua)
    WolfPack = { Name = "WolfPack", armyPos = {-200, 150, 40}, Standard = "Wolves" },         -- passive
    ForestWolves = { Name = "ForestWolves", armyPos = {-440, -40, 40}, Standard = "Wolves" },  -- aggressive, a short walk from the hero's start
  },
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

-- Functions of the world level. Init runs once while a world level is being built, before the
-- continent's objects exist, with the class name of the hero ("Warrior", "Mage" or "Valkyr");
-- Update runs every frame while the level is current (not while a screen or the battle is
-- over it). Modders may extend both; keep them quick: the loading screen waits for Init and
-- every frame for Update.
WorldLevel.Triggers = {}               -- functions run by _UpdateAllTriggers, in order

function WorldLevel.Init(className)
  -- The hero of this continent: the level places and shows him after this function.
  WorldHero = CWorldHero()
  WorldLevel.heroClass = className
  -- The hero's numbers as a unit are those of his class (Hero.lua).
  if type(UseHeroClass) == "function" then UseHeroClass(className) end
  WorldLevel.frame = 0
end

function WorldLevel.Update()
  WorldLevel.frame = (WorldLevel.frame or 0) + 1
end

-- Runs every function of WorldLevel.Triggers once; the level calls it when a screen that
-- held the triggers back has closed.
function WorldLevel._UpdateAllTriggers()
  for _, trigger in ipairs(WorldLevel.Triggers) do
    trigger()
  end
end
