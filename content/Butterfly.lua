-- The butterflies over the grass of the world map: read once when the world's grass is
-- made. Distances in world units, times in seconds, speeds in units per second, angles in
-- degrees. On every update while the hero stands on grass by day a lottery of
-- MaxRandomEmitRange numbers is drawn; RandomEmitKeyValue releases a butterfly.
Butterfly = {
  GDLList = {"Butterfly1", "Butterfly2"},
  Effect = "Butterfly",
  IdleNearEmitRadius = 3, IdleFarEmitRadius = 9,    -- around a standing hero
  RunNearEmitRadius = 6, RunFarEmitRadius = 14,     -- around a walking one, fleeing from him
  MinVel = 1.5, MaxVel = 3.0,
  MaxRandomEmitRange = 100, RandomEmitKeyValue = 50,
  MinVelChangeTime = 0.5, MaxVelChangeTime = 1.5,
  VelDisperseAngle = 60,
  MinFlyUpTime = 1.0, MaxFlyUpTime = 2.0,
  MinFlyHeight = 0.8, MaxFlyHeight = 2.5,
  MinFlyTime = 6, MaxFlyTime = 12,
  MinFlyAwayTime = 2, MaxFlyAwayTime = 4,
  MinDisappearHeight = 6, MaxDisappearHeight = 10,
}
