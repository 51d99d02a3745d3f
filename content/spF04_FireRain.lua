-- Fire Rain (a spell that acts once, aimed at a place on the ground): fire falls around the
-- place and burns every creature standing near it, friend or foe; the nearer the centre, the
-- more it burns. The battle writes the place into SpellGroundInfo {x, y, z} (y is the
-- ground's height there) before it calls Begin. Functions are called with the table
-- SpellAct.spF04_FireRain as their only argument.
SpellAct = SpellAct or {}
SpellAct.spF04_FireRain = {
  Type = 4,
  Radius = 15,     -- world units around the place (a cell is about 8 wide)
  Damage = 25,     -- at the centre; half of it at the edge
  Delay = 20,      -- steps (1/30 s) from the cast to the moment the fire lands

  Begin = function(self)
    local place = SpellGroundInfo
    if type(place) ~= "table" then return end
    local x, z = tonumber(place.x), tonumber(place.z)
    if x == nil or z == nil then return end
    for _, hit in ipairs(SpellFx.CreaturesNear(x, z, self.Radius)) do
      local damage = math.floor(self.Damage * (1 - 0.5 * hit.distance / self.Radius))
      SpellFx.Strike(hit.creature, damage, x, z, self.Delay)
      local p = hit.creature:GetPos()
      SpellFx.Burst("particles/FireRain.psp", p[1], p[2], p[3])
    end
    SpellFx.Burst("particles/FireRain.psp", x, tonumber(place.y) or 0, z)
    SpellFx.Sound("FireStrike.wav")
  end,
}
