-- Camera flights of the world map and of the battle. The program fills the from/to fields of
-- a flight table, calls its Init once and then its Do every frame with the elapsed
-- milliseconds; Do answers where the camera is now and whether the flight goes on. A flight
-- that ends answers its goal exactly.
--
-- Preset fields: dist (camera distance), angleX (pitch), angleY (yaw offset), targetY
-- (height of the looked-at point, world map), offsX/offsZ (shift of the looked-at point,
-- battle), and the speed profile speed/tb/te, whose meaning each flight table gives below.

Camera = {
  -- The camera of the world map. The lens: vertical field of view (degrees), near and far
  -- clipping planes and the width-to-height ratio. The free camera: how near to and how far
  -- from the looked-at point the player may bring it (the keys CameraUp/CameraDown of
  -- Input.lua and the mouse wheel).
  WorldLevel = { FOV = 60, MinCliping = 1, MaxCliping = 5000, Aspect = 1.3333333, MinDistanse = 8, MaxDistanse = 60 },

  -- The camera of the battle, the same fields. The orbit distance stays between MinDistanse
  -- and MaxDistanse whether the player zooms with the wheel or holds the right mouse button
  -- with CameraForward/CameraBack of Input.lua; at MaxDistanse CameraBack backs the camera
  -- away over the field instead. From MaxDistanse, looking down as a turn's flight does,
  -- every troop of both armies shows at once.
  TacticLevel = { FOV = 55, MinCliping = 1, MaxCliping = 3000, Aspect = 1.3333333, MinDistanse = 10, MaxDistanse = 160 },

  -- The keys 1, 2 and 3 of the world map fly the camera to the presets p1, p2 and p3.
  Presets = {
    -- World map, behind the hero. speed: the largest share of the remaining way covered per
    -- second; tb: how fast that share grows per second; te: the gap (units or degrees)
    -- under which the camera snaps onto its goal.
    p1 = { dist = 26, angleX = -32, angleY = 0, targetY = 2.5, speed = 2.5, tb = 5, te = 0.05 },
    p2 = { dist = 40, angleX = -48, angleY = 0, targetY = 3, speed = 2.0, tb = 4, te = 0.05 },
    p3 = { dist = 14, angleX = -16, angleY = 8, targetY = 2, speed = 3.0, tb = 6, te = 0.05 },

    -- Battle. speed: flights per second; tb, te: the shares of the flight spent speeding
    -- up and slowing down. The hero's army stands south of the enemy (TacticLevel.lua).
    -- ToCurrentMoveTroopHero opens each of the hero's turns and its angles are the camera's
    -- own: it looks north, over the acting troop toward the enemy, from that far and that
    -- steep that the troop and every cell it may walk to (four cells of 8.4 units around it)
    -- show above the battle's bar; its look-at point lies south of the troop, on the
    -- camera's side, so that the near cells clear the bar. The other presets turn with the
    -- line between two troops: the camera looks from the side of the troop acted on (the
    -- target, or the cell an enemy walks to) toward the acting one, angleY turning it
    -- further, and offsZ moves the look-at point from the troop acted on toward the acting
    -- one. An enemy's turn is seen from that far and that steep too, the look-at point
    -- about halfway between the two, so that its troop and its reach show; the blows and
    -- shots of the hero's troops are seen closer.
    ToCurrentCastTroopEnemy   = { dist = 66, angleX = -48, angleY = 20, offsX = 0, offsZ = 12,
      speed = 0.8, tb = 0.3, te = 0.4 },
    ToCurrentShootTroopEnemy  = { dist = 66, angleX = -48, angleY = 15, offsX = 0, offsZ = 12,
      speed = 0.8, tb = 0.3, te = 0.4 },
    ToCurrentAttackTroopEnemy = { dist = 66, angleX = -48, angleY = 10, offsX = 0, offsZ = 12,
      speed = 1.0, tb = 0.25, te = 0.35 },
    ToCurrentMoveTroopEnemy   = { dist = 66, angleX = -48, angleY = 0, offsX = 0, offsZ = 16,
      speed = 1.0, tb = 0.25, te = 0.35 },
    ToCurrentCastTroopHero    = { dist = 30, angleX = -38, angleY = -20, offsX = 0, offsZ = 4,
      speed = 0.8, tb = 0.3, te = 0.4 },
    ToCurrentShootTroopHero   = { dist = 34, angleX = -34, angleY = -15, offsX = 0, offsZ = 6,
      speed = 0.8, tb = 0.3, te = 0.4 },
    ToCurrentAttackTroopHero  = { dist = 24, angleX = -30, angleY = -10, offsX = 0, offsZ = 3,
      speed = 1.0, tb = 0.25, te = 0.35 },
    ToCurrentMoveTroopHero    = { dist = 64, angleX = -50, angleY = 0, offsX = 0, offsZ = -12,
      speed = 1.0, tb = 0.25, te = 0.35 },
    -- The end of a won battle: close in on the hero's troop from the front, slowly, while
    -- the victors play their Victory clips.
    ToHeroVictory             = { dist = 16, angleX = -20, angleY = 180, offsX = 0, offsZ = 0,
      speed = 0.5, tb = 0.3, te = 0.5 },
  },
}

-- The turn from one heading to another the short way round, in -180..180.
local function ShortTurn(from, to)
  local d = math.fmod(to - from, 360)
  if d > 180 then d = d - 360 elseif d < -180 then d = d + 360 end
  return d
end

-- Share of the way covered at the share u of the time, speeding up over the first tb and
-- slowing down over the last te (a trapezoid of speed).
local function Trapezoid(u, tb, te)
  tb = math.max(0, math.min(tb or 0, 1))
  te = math.max(0, math.min(te or 0, 1 - tb))
  local top = 2 / (2 - tb - te)
  if u <= 0 then return 0 end
  if u >= 1 then return 1 end
  if u < tb then return top * u * u / (2 * tb) end
  if u <= 1 - te then return top * (tb / 2 + (u - tb)) end
  local rest = 1 - u
  return 1 - top * rest * rest / (2 * te)
end

local function Lerp(a, b, k) return a + (b - a) * k end

-- World map: the camera chases the goal behind the hero. The program starts this flight
-- again every frame from where the camera stands, handing back curSpeed, so the flight
-- keeps no state but its speed.
LinearInterpolTarget = {
  fromAng = { x = 0, y = 0 }, toAng = { x = 0, y = 0 },
  fromDst = 0, toDst = 0, fromHeight = 0, toHeight = 0,
  speed = 2.5, tb = 5, te = 0.05, curSpeed = 0,

  Init = function(self)
    self.curSpeed = 0
    self.turn = ShortTurn(self.fromAng.y, self.toAng.y)
  end,

  Do = function(self, dt)
    local s = dt / 1000
    self.curSpeed = math.min(self.speed, self.curSpeed + self.tb * s)
    local k = math.min(1, self.curSpeed * s)
    local left = (1 - k) * math.max(math.abs(self.toDst - self.fromDst), math.abs(self.toHeight - self.fromHeight),
                                    math.abs(self.toAng.x - self.fromAng.x), math.abs(self.turn))
    if left < self.te then
      return self.toDst, self.toHeight, self.toAng.x, self.fromAng.y + self.turn, false
    end
    return Lerp(self.fromDst, self.toDst, k), Lerp(self.fromHeight, self.toHeight, k),
           Lerp(self.fromAng.x, self.toAng.x, k), self.fromAng.y + self.turn * k, true
  end,
}

-- Battle: a timed flight of distance, looked-at point and angles. Large troops are seen
-- from a little further away.
LiearInterpolFull = {
  fromPos = { x = 0, z = 0 }, toPos = { x = 0, z = 0 },
  fromAng = { x = 0, y = 0 }, toAng = { x = 0, y = 0 },
  fromDst = 0, toDst = 0, speed = 1, tb = 0.25, te = 0.35, qnUnitInTroop = 1,

  Init = function(self)
    self.time = 0
    self.duration = self.speed > 0 and 1000 / self.speed or 0
    self.turn = ShortTurn(self.fromAng.y, self.toAng.y)
    self.goalDst = self.toDst + math.min(math.max((self.qnUnitInTroop or 1) - 1, 0), 12) * 0.25
  end,

  Do = function(self, dt)
    self.time = self.time + dt
    if self.time >= self.duration then
      return self.goalDst, self.toPos.x, self.toPos.z, self.toAng.x, self.fromAng.y + self.turn, false
    end
    local k = Trapezoid(self.time / self.duration, self.tb, self.te)
    return Lerp(self.fromDst, self.goalDst, k), Lerp(self.fromPos.x, self.toPos.x, k),
           Lerp(self.fromPos.z, self.toPos.z, k), Lerp(self.fromAng.x, self.toAng.x, k),
           self.fromAng.y + self.turn * k, true
  end,
}
