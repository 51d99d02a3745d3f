-- Camera zooms: the mouse wheel, and the zoom-in the collision check asks for when something
-- stands between the camera and what it looks at. Each moves the camera distance from
-- fromDst to toDst, speeding up by accel per second up to speed (units per second), and
-- ends exactly on toDst. scrollDist is the distance of one wheel step.

local function Zoom(self, dt)
  local s = dt / 1000
  self.curSpeed = math.min(self.maxSpeed, self.curSpeed + self.accel * s)
  local step = self.curSpeed * s
  local gap = self.toDst - self.dst
  if math.abs(gap) <= step then
    self.dst = self.toDst
    return self.toDst, false
  end
  if gap > 0 then self.dst = self.dst + step else self.dst = self.dst - step end
  return self.dst, true
end

LinearInterpolWhell = {
  scrollDist = 6, fromDst = 0, toDst = 0, maxSpeed = 90, accel = 180, curSpeed = 0,

  -- The program keeps curSpeed across wheel steps that come while the zoom still runs.
  Init = function(self)
    self.dst = self.fromDst
    self.curSpeed = 0
  end,

  Do = Zoom,
}

LinearInterpolCamCollide = {
  scrollDist = 1, fromDst = 0, toDst = 0, maxSpeed = 30, accel = 240, curSpeed = 0,
  -- A collide zoom that follows one still running goes on at this speed.
  speed = 30,

  Init = function(self)
    self.dst = self.fromDst
    self.curSpeed = self.speed * 0.25
  end,

  Do = Zoom,
}
