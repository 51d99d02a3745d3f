-- Fire Strike (a spell that acts once): a bolt of flame burns every creature of one enemy
-- troop. The battle runs this script when the spell is chosen and calls the functions of
-- SpellAct.spF01_FireStrike, each with the table as its only argument:
--   Type          1: the spell is aimed at a creature of an enemy troop
--   SetHealthBar  while the player aims: shows the damage on the aimed troop's health bars
--   Begin         the cast: the aimed troop is TacticLevel.SpellTargetTroop (its creatures
--                 in Unit), the casting troop TacticLevel.CurrentTroop
-- The enemy's shaman casts it too (its battle values name it: Spell = "spF01_FireStrike");
-- it then burns a troop of the hero.
SpellAct = SpellAct or {}
SpellAct.spF01_FireStrike = {
  Type = 1,
  -- Damage to every creature of the struck troop for each creature of the casting troop, and
  -- the most a creature can take from one strike.
  DamagePerCaster = 8,
  MaxDamage = 40,
  -- Steps (1/30 s) from the cast to the moment the flame lands.
  Delay = 15,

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
        SpellFx.Burst("particles/FireStrike.psp", p[1], p[2], p[3])
      end
    end
    SpellFx.Sound("FireStrike.wav")
  end,
}
