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
  -- Its shaman stands behind the wolves and casts Fire Strike (Units.lua, Unit.Shaman).
  -- Eight wolves in three troops: the wolves make for the hero, the troop of fewest
  -- creatures, and bite him down in two rounds once they reach him (in the third round
  -- from his place behind the lines). The archers' shots and the swordsmen's blows break
  -- eight of them by then; a player who only passes loses the hero.
  ForestWolves = {
    troops = {
      { creature = "Wolf", qn = 3 },
      { creature = "Wolf", qn = 3 },
      { creature = "Wolf", qn = 2 },
      { creature = "Shaman", qn = 1 },
    },
  },
}

-- The wolf as a figure of the world map. The clip sets a world figure plays: MoveWorld while
-- it wanders inside its army's circle, Stop while it faces an approaching hero, Death when it
-- falls (played once; the figure then lies on its last frame). Each entry is
--   {figure, first frame, loop start, loop end, last frame, weight}   (a looping clip) or
--   {figure, first frame, last frame, weight}                         (played once)
-- on the frames of the wolf's track (idle 0-60, walk 61-91, attack 92-122, death 123-153).
-- The entries of one set are drawn at random by weight.
-- A figure told to stop keeps the clip it walks in until that clip reaches its loop's end,
-- and changes over only to a clip of another name (the track's name after the last ';').
-- The standing clips therefore name the same track under a second name, creatureWolfStand
-- (the build copies it): the wolf finishes its stride and stands, rather than walking on
-- towards the hero for as long as he stays near.
local wolf = "creatureWolf.skm;1;creatureWolf.ska"
local wolfStand = "creatureWolf.skm;1;creatureWolfStand.ska"
Unit = Unit or {}
Unit.Wolf = Unit.Wolf or {}
Unit.Wolf.Animation = Unit.Wolf.Animation or {}
Unit.Wolf.Animation.MoveWorld = { {wolf, 61, 61, 91, 91, 1} }
Unit.Wolf.Animation.Stop = {
  {wolfStand, 0, 10, 50, 60, 3},   -- stands and watches
  {wolfStand, 92, 95, 118, 122, 1}, -- snaps at the air
}
Unit.Wolf.Animation.Death = { {wolf, 123, 153, 1} }

-- The banners armies carry, by name. WorldFileName is the model drawn above a figure on the
-- world map. The first banner the game makes also fixes how near the camera must be for
-- armies to move and be drawn at all (about 230 units for this one).
-- TacticalFileName is the skinned flag that walks beside every troop in battle
-- ("file.skm;levels;track.ska"). A battle flag needs at least 110 frames: it waves over
-- frames 0-60 (looping 1-60) and falls over frames 61-108 when its troop is wiped out; a
-- shorter model, or a banner name without an entry here, stops the battle with an error.
-- The hero's army names its banner in HeroArmy.Standard (HeroArmy.lua), an enemy army in the Standard of
-- its entry in WorldLevel.Armys.
Standard = {
  Hero = { WorldFileName = "Banner", TacticalFileName = "standardHero.skm;1;standardHero.ska" },
  Wolves = { WorldFileName = "Banner", TacticalFileName = "standardWolves.skm;1;standardWolves.ska" },
}
