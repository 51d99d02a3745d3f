-- Lightning (a spell that acts once): a stroke from the sky hits every creature of one enemy
-- troop. It stands in the air page's slot 6 of the code-built spell book (air, level 2,
-- number 3), the one spell that book lets the hero accept on the world map. The battle runs
-- this script when the spell is chosen and calls the functions of SpellAct.spA07_Lightning,
-- each with the table as its only argument:
--   Type          1: the spell is aimed at a creature of an enemy troop
--   SetHealthBar  while the player aims: shows the damage on the aimed troop's health bars
--   Begin         the cast: the aimed troop is TacticLevel.SpellTargetTroop (its creatures
--                 in Unit), the casting troop TacticLevel.CurrentTroop
SpellAct = SpellAct or {}
SpellAct.spA07_Lightning = {
  Type = 1,
  -- Damage to every creature of the struck troop for each creature of the casting troop, and
  -- the most a creature can take from one stroke (a level 2 spell: more than Fire Strike).
  DamagePerCaster = 10,
  MaxDamage = 50,
  -- Steps (1/30 s) from the cast to the moment the stroke lands.
  Delay = 10,

  Damage = function(self)
    local casters = math.max(1, #SpellFx.Casters())
    return math.min(self.MaxDamage, self.DamagePerCaster * casters)
  end,

  SetHealthBar = function(self)
    local damage = self:Damage()
    for _, creature in ipairs(SpellFx.TargetCreatures()) do creature:SetHealthBar(damage) end
  end,

  Begin = function(self)
    local damage = self:Damage()
    local x, z = SpellFx.CasterPlace()
    for _, creature in ipairs(SpellFx.TargetCreatures()) do
      if SpellFx.Alive(creature) then
        SpellFx.Strike(creature, damage, x, z, self.Delay)
        local p = creature:GetPos()
        SpellFx.Burst("particles/Sparks.psp", p[1], p[2], p[3])
      end
    end
    SpellFx.Sound("FireStrike.wav")
  end,
}
